// The install report and the attribution cipher:
//
//   BuildInstallReport: the report call's envelope made from a ticket, as the client's worker
//     makes it: the device information of form B and its JSON, both texts enciphered, the head,
//     the body and the signed form (target: under 20 ms).
//   CipherRoutine/<n>: routine n over 1 MB, enciphering, with its key schedule built each call
//     as in use; the throughput is the bytes/second column.

#include "src/stats/attribution/ClientCpaHead.h"
#include "src/stats/attribution/ClientCpaInfo.h"
#include "src/stats/attribution/ClientRequestModel.h"
#include "src/stats/attribution/QVCPACryptManager.h"
#include "src/stats/attribution/QVCPARoutines.h"
#include "src/stats/attribution/QVCPAScheme.h"
#include "src/stats/attribution/QVCPAUtil.h"
#include "src/stats/attribution/QVCPAUtilManager.h"

#include <benchmark/benchmark.h>

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <cstdio>

namespace attribution {

namespace {

constexpr int kMegabyte = 1 << 20;

void BuildInstallReport(benchmark::State& state) {
    for (auto _ : state) {
        const ClientCpaInfo info(QVCPAScheme::shared().affiliateId(), "iPhone", "apple",
                                 "0123456789abcdef0123456789abcdef", "DEVICE-1", "");
        const QString json = info.toJSON().value_or(QString());
        const QString information = QVCPACryptManager::cryptWithPartion(7, 3, json, true);
        const QString head = QVCPACryptManager::cryptWithPartion(
            0, 0, ClientCpaHead(7, 3, json.toUtf8().size()).toJSON().value_or(QString()), true);
        const auto body = QVCPAUtil::jsonFromDictionary(
            QVariantMap{{QStringLiteral("head"), head}, {QStringLiteral("info"), information}});
        ClientRequestModel envelope =
            ClientRequestModel::formB("newCpa", "apple", body.value_or(QString()), "DEVICE-1", "");
        benchmark::DoNotOptimize(envelope.toDictionary());
    }
}
BENCHMARK(BuildInstallReport)->Unit(benchmark::kMillisecond);

void CipherRoutine(benchmark::State& state) {
    const int routine = static_cast<int>(state.range(0));
    const QByteArray key = QVCPACryptManager::keyFromIndex(routine);
    QByteArray buffer(kMegabyte, '\0');
    for (int i = 0; i < buffer.size(); ++i) {
        buffer[i] = static_cast<char>(i * 31 + 7);
    }
    for (auto _ : state) {
        QVCPARoutines::run(routine, key.constData(), 1,
                           reinterpret_cast<std::uint8_t*>(buffer.data()), kMegabyte);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kMegabyte);
}
BENCHMARK(CipherRoutine)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace attribution

int main(int argc, char** argv) {
    QTemporaryDir home;
    if (!home.isValid()) {
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ZOZURU_HOME", home.path().toUtf8());
    qputenv("ZOZURU_KEYCHAIN", "file");
    QApplication app(argc, argv);
    if (!QVCPAScheme::shared().isValid()) {
        std::fprintf(stderr, "bench_attribution: the package's scheme file is missing\n");
        return 1;
    }
    // The main-thread values are read once before a report, as the client does.
    QVCPAUtilManager::sharedManager().takeSnapshot();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
