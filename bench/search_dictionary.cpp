// Dictionary packages at the size of a real one: a generated package of 100,000 entries,
// installed from its downloaded archive (unpacked with the download's rules, checked, opened)
// and from its unpacked folder, and offline lookups in it, bare and through the completion on
// the main thread. Targets: the install under 1 s, a lookup under 2 ms.

#include "download/AsyUnzipEpubOperation.h"
#include "platform/sdk/dictionary/DictionaryEngine.h"
#include "platform/sdk/dictionary/DictionaryPackage.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using platform::DictionaryEngine;
using platform::DictionaryPackage;

constexpr int kEntryCount = 100000;
constexpr char kFileName[] = "ec_xiaobai";

QString randomWord(QRandomGenerator& random, int index) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz";
    QString word;
    const int length = 3 + int(random.bounded(9));
    for (int i = 0; i < length; ++i) {
        word += QLatin1Char(letters[random.bounded(26)]);
    }
    // The index keeps every headword distinct.
    return word + QString::number(index, 36);
}

QJsonObject entryBody(const QString& word) {
    QJsonArray parts;
    for (const char* part : {"n.", "v."}) {
        parts.append(QJsonObject{
            {QStringLiteral("part"), QLatin1String(part)},
            {QStringLiteral("means"),
             QJsonArray{QString(word + QStringLiteral("的意思")), QStringLiteral("第二个意思"),
                        QStringLiteral("第三个较长一些的意思")}}});
    }
    return {{QStringLiteral("baseInfo"),
             QJsonObject{{QStringLiteral("symbols"),
                          QJsonArray{QJsonObject{{QStringLiteral("ph_en"), word},
                                                 {QStringLiteral("ph_am"), word},
                                                 {QStringLiteral("parts"), parts}}}}}}};
}

// The generated package, its unpacked folder and its words, made once per process.
struct GeneratedPackage {
    QTemporaryDir dir;
    QString archive;
    QString folder;
    std::vector<QString> words;
    bool ok = false;

    GeneratedPackage() {
        QRandomGenerator random(25);
        std::vector<DictionaryPackage::Entry> entries;
        entries.reserve(kEntryCount);
        for (int i = 0; i < kEntryCount; ++i) {
            QString word = randomWord(random, i);
            entries.emplace_back(word, entryBody(word));
            words.push_back(std::move(word));
        }
        archive = dir.filePath(QLatin1String(kFileName) + QLatin1String(".dic"));
        folder = dir.filePath(QStringLiteral("unpacked/") + QLatin1String(kFileName));
        ok = DictionaryPackage::writeArchive(entries, QStringLiteral("ec"),
                                             QLatin1String(kFileName), archive) &&
             DictionaryPackage::writeFolder(entries, QStringLiteral("ec"), QLatin1String(kFileName),
                                            folder);
    }
};

const GeneratedPackage& generated() {
    static const GeneratedPackage package;
    return package;
}

// From the archive a download leaves: unpacked into a fresh folder under the download rules,
// the install check, and the engine's install (which checks again and opens the database).
void BM_DictionaryInstallFromArchive(benchmark::State& state) {
    const GeneratedPackage& package = generated();
    if (!package.ok) {
        state.SkipWithError("cannot write the generated package");
        return;
    }
    for (auto _ : state) {
        const QTemporaryDir work;
        const QString folder = work.filePath(QLatin1String(kFileName));
        const bool unpacked = AsyUnzipEpubOperation::unzipArchive(package.archive, folder);
        const bool checked = unpacked && DictionaryPackage::checkFolder(folder).has_value();
        DictionaryEngine engine;
        if (!checked || !engine.installDictionary(folder)) {
            state.SkipWithError("the generated package did not install");
            return;
        }
    }
    state.counters["entries"] = kEntryCount;
}
BENCHMARK(BM_DictionaryInstallFromArchive)->Unit(benchmark::kMillisecond);

// The engine's install of a folder already in place (the refresh at start-up).
void BM_DictionaryInstallFolder(benchmark::State& state) {
    const GeneratedPackage& package = generated();
    for (auto _ : state) {
        DictionaryEngine engine;
        if (!engine.installDictionary(package.folder)) {
            state.SkipWithError("the generated package did not install");
            return;
        }
    }
}
BENCHMARK(BM_DictionaryInstallFolder)->Unit(benchmark::kMillisecond);

// One offline lookup of a word of the package, answered synchronously.
void BM_DictionaryOfflineLookup(benchmark::State& state) {
    const GeneratedPackage& package = generated();
    DictionaryEngine engine;
    if (!engine.installDictionary(package.folder)) {
        state.SkipWithError("the generated package did not install");
        return;
    }
    QRandomGenerator random(140);
    for (auto _ : state) {
        const QString& word = package.words[random.bounded(kEntryCount)];
        benchmark::DoNotOptimize(engine.lookupOfflineNow(word));
    }
}
BENCHMARK(BM_DictionaryOfflineLookup)->Unit(benchmark::kMicrosecond);

// The same through the completion the popup gets, until it ran on the main thread.
void BM_DictionaryOfflineLookupToCompletion(benchmark::State& state) {
    const GeneratedPackage& package = generated();
    DictionaryEngine engine;
    if (!engine.installDictionary(package.folder)) {
        state.SkipWithError("the generated package did not install");
        return;
    }
    QRandomGenerator random(141);
    for (auto _ : state) {
        bool answered = false;
        engine.lookupOffline(package.words[random.bounded(kEntryCount)],
                             [&](const QJsonValue&, const QString&) { answered = true; });
        while (!answered) {
            QCoreApplication::processEvents();
        }
    }
}
BENCHMARK(BM_DictionaryOfflineLookupToCompletion)->Unit(benchmark::kMicrosecond);

} // namespace
