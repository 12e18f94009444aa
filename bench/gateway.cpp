// Gateway round trips against the local store server: plain channel calls, enciphered POSTs
// and bare HTTP client POSTs of the same form, one at a time; prints milliseconds per call and
// what the channel adds over the bare request.

#include "src/app/AppManager.h"
#include "src/controller/bookshelf/read/ReaderManager.h"
#include "src/net/QVHttpRequest.h"
#include "src/net/QVSecurityManager.h"
#include "src/net/ServerAddresses.h"
#include "src/net/ZODOdevAPIClient.h"

#include "src/util/ZODOdevUtils.h"

#include "platform/net/HttpClient.h"

#include "bench/server_bench.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <functional>

namespace {

constexpr int kCalls = 1000;
const QString kFunction = QStringLiteral("now");
// The enciphered function; without a signed-in user the server answers "3" after deciphering.
const QString kSecureFunction = QStringLiteral("receiveGiftPacks");

// Runs `call` (which must call its argument once done) kCalls times; ms per call.
double perCall(const std::function<void(std::function<void()>)>& call) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kCalls; ++i) {
        QEventLoop loop;
        bool done = false;
        call([&] {
            done = true;
            loop.quit();
        });
        if (!done) {
            loop.exec();
        }
    }
    return double(timer.nsecsElapsed()) / 1e6 / kCalls;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    benchsupport::useHome(home);
    QApplication app(argc, argv);
    // The base folders read the app manager and the reader settings hub, as in the app.
    AppManager::installIntoApp();
    ReaderManager::installIntoApp();

    testsupport::StoreServer server;
    if (!benchsupport::serverStarted(server)) {
        return 1;
    }

    // The channel: a plain gateway function, start to callback.
    const auto channel = QVHttpRequest::create();
    const auto channelCall = [&](std::function<void()> done) {
        channel->startRequestWithFunctionId(
            kFunction, QVariantMap{}, [done](const QVariantMap&) { done(); },
            [done](const QVariant&, const NetError&) { done(); }, nullptr);
    };

    // The same POST straight through the HTTP client.
    const QUrl address(ServerAddresses::gateway() + kFunction);
    const QVariantMap device = ZODOdevUtils::specialParams();
    const auto bareCall = [&](std::function<void()> done) {
        platform::HttpRequest request(address, platform::HttpMethod::Post);
        request.addFormField(QStringLiteral("body"), QStringLiteral("{}"));
        for (auto it = device.cbegin(); it != device.cend(); ++it) {
            request.addFormField(it.key(), it.value().toString());
        }
        platform::HttpClient::shared().send(std::move(request),
                                            [done](const platform::HttpResponse&) { done(); });
    };

    bool keyed = false;
    bool negotiated = false;
    QEventLoop negotiation;
    QVSecurityManager::sharedManager().requestSessionKey([&](bool ok) {
        keyed = ok;
        negotiated = true;
        negotiation.quit();
    });
    // The answer may come before the loop runs (a key already held).
    if (!negotiated) {
        negotiation.exec();
    }
    if (!keyed) {
        std::fprintf(stderr, "no session key\n");
        return 1;
    }
    const auto secureCall = [&](std::function<void()> done) {
        ZODOdevAPIClient::defaultClient().SecurePOST(
            kSecureFunction, ServerAddresses::gateway(),
            QVariantMap{{QStringLiteral("giftPacksId"), QStringLiteral("welcome")},
                        {QStringLiteral("uuid"), ZODOdevUtils::uuid()},
                        {QStringLiteral("unionId"), QStringLiteral("store")},
                        {QStringLiteral("subunionId"), QStringLiteral("app")}},
            [done](const QVariant&) { done(); },
            [done](const NetError&, const QVariant&) { done(); });
    };

    // Warm the connections and caches once.
    perCall(channelCall);
    const double bare = perCall(bareCall);
    const double plain = perCall(channelCall);
    const double secure = perCall(secureCall);
    std::printf("bare HttpClient POST   %.3f ms/call\n", bare);
    std::printf("channel call           %.3f ms/call (adds %.3f ms)\n", plain, plain - bare);
    std::printf("SecurePOST             %.3f ms/call (adds %.3f ms)\n", secure, secure - bare);
    return 0;
}
