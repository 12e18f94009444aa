// The shared client's connections and the authorities it trusts: a connection made while one
// authority was configured is never used for a request made under another. A store server
// that stops and a new one (with an authority of its own) that comes up on the same port must
// be reached with a new connection checked against the new authority.

#include "platform/net/FileDownload.h"
#include "platform/net/HttpClient.h"

#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace httpclienttrusttest {

using platform::FileDownload;
using platform::HttpClient;
using platform::HttpMethod;
using platform::HttpRequest;
using platform::HttpResponse;
using testsupport::StoreServer;

namespace {

HttpResponse signIn(const StoreServer& server) {
    HttpRequest request(QUrl(server.httpsUrl().toString() + QStringLiteral("/__test/sign-in")),
                        HttpMethod::Post);
    request.addFormField(QStringLiteral("user_name"), QStringLiteral("reader"));
    return HttpClient::shared().sendAndWait(std::move(request));
}

// A server reached over HTTPS through the shared client, stopped, and a new one with its own
// authority on the same HTTPS port; null when another program took the port meanwhile.
std::unique_ptr<StoreServer> successorOnTheSamePort() {
    int port = 0;
    {
        const StoreServer first;
        EXPECT_TRUE(first.isRunning()) << qPrintable(first.startError());
        const HttpResponse answer = signIn(first);
        EXPECT_EQ(answer.statusCode, 200) << qPrintable(answer.error.message);
        port = first.httpsUrl().port();
    }
    StoreServer::Options options;
    options.tlsPort = port;
    auto second = std::make_unique<StoreServer>(options);
    if (!second->isRunning()) {
        return nullptr;
    }
    return second;
}

TEST(HttpClientTrust, ARequestToANewServerOnAPortUsedBeforeChecksTheNewAuthority) {
    const std::unique_ptr<StoreServer> server = successorOnTheSamePort();
    if (!server) {
        GTEST_SKIP() << "another program took the port between the two servers";
    }
    const HttpResponse answer = signIn(*server);
    EXPECT_EQ(answer.statusCode, 200) << qPrintable(answer.error.message);
    EXPECT_FALSE(answer.error.isError()) << qPrintable(answer.error.message);
}

TEST(HttpClientTrust, ADownloadFromANewServerOnAPortUsedBeforeChecksTheNewAuthority) {
    const std::unique_ptr<StoreServer> server = successorOnTheSamePort();
    if (!server) {
        GTEST_SKIP() << "another program took the port between the two servers";
    }
    const QTemporaryDir dir;
    FileDownload download(QUrl(server->httpsUrl().toString() + QStringLiteral("/dic/cc.dic")),
                          dir.filePath(QStringLiteral("cc.dic")));
    std::optional<FileDownload::Result> result;
    download.setFinishedCallback([&](const FileDownload::Result& r) { result = r; });
    download.start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return result.has_value(); }, 10000));
    EXPECT_TRUE(result->ok()) << qPrintable(result->message);
    EXPECT_EQ(result->statusCode, 200);
}

} // namespace

} // namespace httpclienttrusttest
