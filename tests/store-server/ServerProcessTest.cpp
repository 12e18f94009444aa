// The server as a process: HTTPS under its own test CA, stopping on SIGTERM or when its
// standard input closes, keeping its data across restarts, and the EPUBs of --books.

#include "tests/store-server/StoreServerFixture.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include "platform/core/Json.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QSslConfiguration>

#include <httplib.h>

#include <memory>

namespace storeservertest {
namespace {

// Makes one gateway call through httplib with the certificate checked against the given CA file.
// "reached" tells a failed connection from an answer, which the returned map cannot do: it is
// empty after a failure, but also when the body does not parse.
QVariantMap getOverTls(const testsupport::StoreServer& server, const QString& caPath,
                       bool& reached) {
    httplib::SSLClient client(server.httpsUrl().host().toStdString(), server.httpsUrl().port());
    client.enable_server_certificate_verification(true);
    // With an empty path no CA file is set, and the choice is left to httplib.
    if (!caPath.isEmpty()) {
        client.set_ca_cert_path(QFile::encodeName(caPath).constData());
    }
    const auto result =
        client.Get(QByteArray("/client.action?functionId=switchInfos&" + encodeForm(deviceFields()))
                       .toStdString());
    // True once an HTTP response has arrived, whatever its status; a failed TLS handshake gives
    // false.
    reached = bool(result);
    return result ? platform::Json::parseObject(QByteArray::fromStdString(result->body)).value
                  : QVariantMap();
}

TEST(ServerProcessTest, ServesHttpsVerifiedByItsOwnCa) {
    testsupport::StoreServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    // A running server publishes its address and its CA file in these variables of the test's own
    // process.
    EXPECT_EQ(qgetenv("ZOZURU_SERVER"), server.httpsUrl().toString().toUtf8());
    EXPECT_EQ(qgetenv("ZOZURU_CA_CERT"), server.caCertificatePath().toLocal8Bit());
    EXPECT_EQ(server.httpsUrl().host(), QStringLiteral("127.0.0.1"));

    bool reached = false;
    const QVariantMap reply = getOverTls(server, server.caCertificatePath(), reached);
    EXPECT_TRUE(reached);
    EXPECT_EQ(reply.value(QStringLiteral("code")).toString(), QStringLiteral("0"));

    // Without the test CA the certificate is not trusted.
    const QTemporaryDir empty;
    // Names a file that does not exist in a new, empty folder, so no CA can be loaded from it and
    // the handshake must fail.
    const QString otherCa = QDir(empty.path()).filePath(QStringLiteral("none.pem"));
    getOverTls(server, otherCa, reached);
    EXPECT_FALSE(reached);
}

TEST(ServerProcessTest, QtTrustsItsCertificateUnderTheTestCa) {
    testsupport::StoreServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    for (const QString& host : {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}) {
        SCOPED_TRACE(host.toStdString());
        QUrl url = server.httpsUrl();
        url.setHost(host);
        url.setPath(QStringLiteral("/client.action"));
        url.setQuery(QStringLiteral("functionId=now&") +
                     QString::fromLatin1(encodeForm(deviceFields())));
        QNetworkRequest request(url);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // Adds the test CA to Qt's default ones for this request alone; the default configuration
        // stays unchanged.
        tls.addCaCertificates(server.caCertificatePath());
        request.setSslConfiguration(tls);
        // Declared before the reply so that it is destroyed after it. The manager is the reply's
        // parent and would otherwise delete it first, leaving the unique_ptr to delete it again.
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        // get() only starts the request, so the body must not be read before the reply has
        // finished.
        ASSERT_TRUE(testsupport::waitUntil([&] { return reply->isFinished(); }, 20000));
        EXPECT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
        EXPECT_EQ(platform::Json::parseObject(reply->readAll()).value.value(QStringLiteral("code")),
                  QStringLiteral("0"));
    }
}

TEST(ServerProcessTest, KeyFilesAreTheOwnersOnly) {
    testsupport::StoreServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    const QStringList keys =
        QDir(server.dataFolder()).entryList({QStringLiteral("*.pem")}, QDir::Files);
    // Keeps the loop from passing on a folder in which no key files were found.
    EXPECT_GE(keys.size(), 4);
    for (const QString& name : keys) {
        const QFileInfo file(QDir(server.dataFolder()).filePath(name));
        // Masks out all but the read and write bits of group and others, and nothing may remain:
        // mode 0600 passes, 0644 leaves two read bits and fails.
        EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                        QFileDevice::WriteGroup | QFileDevice::WriteOther),
                  QFileDevice::Permissions())
            << name.toStdString();
    }
}

TEST(ServerProcessTest, StopsCleanlyOnSigtermAndWhenInputCloses) {
    testsupport::StoreServer bySignal;
    ASSERT_TRUE(bySignal.isRunning()) << bySignal.startError().toStdString();
    EXPECT_TRUE(bySignal.stop());
    EXPECT_FALSE(bySignal.isRunning());

    testsupport::StoreServer byInput;
    ASSERT_TRUE(byInput.isRunning()) << byInput.startError().toStdString();
    // No signal is sent here: the end of its standard input alone must make the process exit.
    EXPECT_TRUE(byInput.closeInput());
    EXPECT_FALSE(byInput.isRunning());
}

// Starts with one variable set and the other unset, so both kinds of earlier state have to come
// back.
TEST(ServerProcessTest, EnvironmentIsRestoredWhenItStops) {
    qputenv("ZOZURU_SERVER", "https://example.invalid");
    qunsetenv("ZOZURU_CA_CERT");
    {
        // Lives in a block of its own because the checks below need its destructor to have run.
        testsupport::StoreServer server;
        ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    }
    EXPECT_EQ(qgetenv("ZOZURU_SERVER"), QByteArray("https://example.invalid"));
    // Asks whether the variable exists, since qgetenv gives an empty value for an unset variable
    // and for an empty one alike.
    EXPECT_FALSE(qEnvironmentVariableIsSet("ZOZURU_CA_CERT"));
    // Leaves nothing behind for later tests in the same process.
    qunsetenv("ZOZURU_SERVER");
}

TEST(ServerProcessTest, RestartKeepsUsersAndSeedsOnce) {
    const QTemporaryDir data;
    // The folder belongs to the test and not to a server, so it outlives the first server and is
    // handed to the second.
    const testsupport::StoreServer::Options options{{}, data.path(), false};
    QByteArray caBefore;
    {
        // The block ends this server before the next one opens the same folder.
        testsupport::StoreServer first(options);
        ASSERT_TRUE(first.isRunning()) << first.startError().toStdString();
        QFile ca(first.caCertificatePath());
        ASSERT_TRUE(ca.open(QIODevice::ReadOnly));
        caBefore = ca.readAll();
    }
    testsupport::StoreServer second(options);
    ASSERT_TRUE(second.isRunning()) << second.startError().toStdString();
    QFile ca(second.caCertificatePath());
    ASSERT_TRUE(ca.open(QIODevice::ReadOnly));
    // Equal bytes mean that the CA was kept and not made anew, so a client that trusts it can
    // still connect after a restart.
    EXPECT_EQ(ca.readAll(), caBefore);
    // Four seed books, each with one cover, however often it starts.
    EXPECT_EQ(QDir(data.path() + QStringLiteral("/covers")).entryList(QDir::Files).size(), 4);
}

TEST(ServerProcessTest, EpubsOfTheBooksFolderJoinTheCatalogueOnce) {
    const QTemporaryDir data;
    const QTemporaryDir books;
    {
        // Runs only to fill the data folder, from which a seeded EPUB is then copied.
        testsupport::StoreServer seeding({{}, data.path(), false});
        ASSERT_TRUE(seeding.isRunning()) << seeding.startError().toStdString();
    }
    ASSERT_TRUE(QFile::copy(data.path() + QStringLiteral("/epubs/3.epub"),
                            books.path() + QStringLiteral("/alice.epub")));
    // The first start adds the book and the second finds it already there: 4 seeded covers and 1
    // new one make 5, where adding it twice would make 6.
    for (int start = 0; start < 2; ++start) {
        testsupport::StoreServer server({books.path(), data.path(), false});
        ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    }
    EXPECT_EQ(QDir(data.path() + QStringLiteral("/covers")).entryList(QDir::Files).size(), 5);
}

TEST(ServerProcessTest, RefusesBadCommandLines) {
    const QTemporaryDir data;
    // In turn: a port above 65535, no data folder, an option without its value, and an unknown
    // option.
    const QStringList cases[] = {
        {QStringLiteral("--port"), QStringLiteral("70000"), QStringLiteral("--data"), data.path()},
        {QStringLiteral("--port"), QStringLiteral("0")},
        {QStringLiteral("--data")},
        {QStringLiteral("--what"), QStringLiteral("1"), QStringLiteral("--data"), data.path()},
    };
    for (const QStringList& arguments : cases) {
        QProcess process;
        process.start(testsupport::StoreServer::executablePath(), arguments);
        // A server that accepted its arguments would keep running, so the wait would fail after 30
        // seconds.
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 2) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    }
}

} // namespace
} // namespace storeservertest
