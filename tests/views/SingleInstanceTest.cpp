/*
 * Checks how a second start of the program passes its URLs, files and quick actions to the
 * instance already running. The message format and the command-line parsing are tested as plain
 * functions first, then whole hand-overs run over a local socket. There an instance must listen
 * before another can send to it, and the sender learns from the reply whether the messages were
 * accepted. The remaining tests cover bad input, an absent server, a leftover socket file and a
 * sender that blocks its thread.
 */
#include "platform/views/SingleInstance.h"

#include "platform/views/Application.h"
#include "platform/views/EventInjector.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtNetwork/QLocalSocket>

#include <gtest/gtest.h>

#include <atomic>

namespace singleinstancetest {

namespace {

using platform::Application;
using platform::SingleInstance;
using Message = SingleInstance::Message;
using Kind = SingleInstance::Message::Kind;

// Records what reaches the application as text, with URLs and quick actions in one list so that
// their relative order can be compared too.
class UrlDelegate : public platform::ApplicationDelegate {
public:
    bool applicationOpenURL(Application&, const QUrl& url, const QString& source,
                            const QVariant&) override {
        opened << url.toString() + QLatin1Char('|') + source;
        return true;
    }
    void applicationPerformActionForShortcutItem(Application&, const platform::ShortcutItem& item,
                                                 std::function<void(bool)> done) override {
        opened << QStringLiteral("action|") + item.type;
        done(true);
    }
    QStringList opened;
};

TEST(SingleInstanceTest, EncodeAndDecodeRoundTrip) {
    // The three entries cover a percent-escaped URL with a source, a path with a non-ASCII
    // character, and empty sources.
    const std::vector<Message> messages{
        {Kind::Url, QStringLiteral("zozuru://books/12?x=%E4%B8%AD"), QStringLiteral("browser")},
        {Kind::File, QStringLiteral("/home/u/书.epub"), {}},
        {Kind::QuickAction, QStringLiteral("vav.ivoduz.bookStore"), {}},
    };
    EXPECT_EQ(SingleInstance::decode(SingleInstance::encode(messages)), messages);
}

TEST(SingleInstanceTest, DecodeRefusesAnythingMalformed) {
    const QByteArray longValue = "{\"version\":1,\"messages\":[{\"kind\":\"url\",\"value\":\"a://" +
                                 QByteArray(9000, 'x') + "\"}]}";
    // Builds 33 entries, with a comma before each one but the first, to go past the number of
    // messages a payload may hold.
    QByteArray tooMany = "{\"version\":1,\"messages\":[";
    for (int i = 0; i < 33; ++i) {
        tooMany += QByteArray(i ? "," : "") + "{\"kind\":\"url\",\"value\":\"a://b\"}";
    }
    tooMany += "]}";
    // Decoding has one way to refuse, an empty result for the whole payload. The rows vary one
    // thing at a time: the outer JSON type, the version, the type or content of a field, and
    // finally the size, where the last row is one byte over kMaxPayload.
    const QByteArray cases[] = {
        "",
        "not json",
        "[]",
        "{\"version\":2,\"messages\":[{\"kind\":\"url\",\"value\":\"a://b\"}]}",
        "{\"version\":1,\"messages\":[]}",
        "{\"version\":1,\"messages\":{}}",
        "{\"version\":1,\"messages\":[{\"kind\":\"shell\",\"value\":\"rm\"}]}",
        "{\"version\":1,\"messages\":[{\"kind\":\"url\",\"value\":\"\"}]}",
        "{\"version\":1,\"messages\":[{\"kind\":\"url\",\"value\":\"no scheme\"}]}",
        "{\"version\":1,\"messages\":[{\"kind\":\"url\",\"value\":\"c:/x\"}]}",
        "{\"version\":1,\"messages\":[{\"kind\":\"file\",\"value\":\"relative/path.epub\"}]}",
        "{\"version\":1,\"messages\":[{\"kind\":\"url\",\"value\":\"a://b\\nc\"}]}",
        "{\"version\":1,\"messages\":[{\"kind\":\"url\",\"value\":7}]}",
        "{\"version\":1,\"messages\":[{\"kind\":\"url\",\"value\":\"a://b\",\"source\":1}]}",
        // One bad entry spoils the batch.
        "{\"version\":1,\"messages\":[{\"kind\":\"url\",\"value\":\"a://b\"},3]}",
        longValue,
        tooMany,
        QByteArray(SingleInstance::kMaxPayload + 1, ' '),
    };
    for (const QByteArray& payload : cases) {
        // Some payloads run to thousands of bytes, so a failure prints just the first 120.
        EXPECT_TRUE(SingleInstance::decode(payload).empty()) << payload.left(120).toStdString();
    }
}

TEST(SingleInstanceTest, CommandLineGivesURLsFilesAndQuickActions) {
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("a.epub"));
    // The file has to exist, because a plain argument counts as a file only if it is found on
    // disk; missing.pdf below yields no message. The temporary QFile closes it at the end of the
    // statement.
    QFile(book).open(QIODevice::WriteOnly);
    const std::vector<Message> messages = SingleInstance::messagesFromArguments(
        {QStringLiteral("--verbose"), QStringLiteral("zurozad.oruzoza://openBookDetail?bookId=1"),
         QStringLiteral("--source-application"), QStringLiteral("com.web"), book,
         QUrl::fromLocalFile(book).toString(), QStringLiteral("--quick-action"),
         QStringLiteral("zev.oveduv.evarivo"), dir.filePath(QStringLiteral("missing.pdf")),
         QStringLiteral("plain words")});
    // The source applies to what follows its option, so the URL given before it has none. The path
    // and its file URL both end up as the same File message, --quick-action takes the next
    // argument as its value, and --verbose and the plain words are dropped.
    const std::vector<Message> expected{
        {Kind::Url, QStringLiteral("zurozad.oruzoza://openBookDetail?bookId=1"), {}},
        {Kind::File, book, QStringLiteral("com.web")},
        {Kind::File, book, QStringLiteral("com.web")},
        {Kind::QuickAction, QStringLiteral("zev.oveduv.evarivo"), QStringLiteral("com.web")},
    };
    EXPECT_EQ(messages, expected);
}

TEST(SingleInstanceTest, SecondInstanceFindsTheFirstAndHandsOver) {
    auto delegate = std::make_shared<UrlDelegate>();
    Application::shared().setDelegate(delegate);
    SingleInstance first;
    ASSERT_TRUE(first.listen());
    SingleInstance second;
    // Both instances must arrive at the same name on their own, or the second would start a server
    // of its own instead of finding the first.
    EXPECT_EQ(second.serverName(), first.serverName());
    EXPECT_FALSE(second.listen());

    std::vector<Message> received;
    QObject::connect(&first, &SingleInstance::messageReceived,
                     [&received](const Message& m) { received.push_back(m); });
    int answers = 0;
    bool delivered = false;
    second.sendAsync({{Kind::Url, QStringLiteral("zozuru://books/3"), QStringLiteral("web")},
                      {Kind::QuickAction, QStringLiteral("vav.ivoduz.bookStore"), {}}},
                     [&](bool ok) {
                         ++answers;
                         delivered = ok;
                     });
    // Both ends of the socket live on this thread, so the wait has to keep events running for the
    // first instance to answer and the second to read the reply.
    ASSERT_TRUE(testsupport::waitUntil([&] { return answers > 0; }));
    EXPECT_TRUE(delivered);
    EXPECT_EQ(received.size(), 2U);
    // The URL arrives with its source after the bar, and the quick action follows in the order
    // sent.
    EXPECT_EQ(delegate->opened,
              (QStringList{"zozuru://books/3|web", "action|vav.ivoduz.bookStore"}));
    // The time-out of a finished hand-over does not answer again.
    platform::EventInjector::advance(10000);
    testsupport::processEvents();
    EXPECT_EQ(answers, 1);
}

TEST(SingleInstanceTest, GarbageIsRefusedAndTheServerKeepsServing) {
    SingleInstance first;
    // Messages then stop at the signal and do not reach the shared application.
    first.setDeliversToApplication(false);
    ASSERT_TRUE(first.listen());
    int received = 0;
    QObject::connect(&first, &SingleInstance::messageReceived,
                     [&received](const Message&) { ++received; });
    QLocalSocket raw;
    raw.connectToServer(first.serverName());
    ASSERT_TRUE(raw.waitForConnected(2000));
    // The JSON is readable but messages is a string, not an array. The newline ends the request
    // and lets the server judge it.
    raw.write("{\"version\":1,\"messages\":\"x\"}\n");
    raw.flush();
    QByteArray reply;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        // A socket may hand over the reply in pieces, so they are collected until the newline
        // arrives.
        reply += raw.readAll();
        return reply.contains('\n');
    }));
    EXPECT_EQ(reply, QByteArray("refused\n"));

    // An endless line is cut off.
    QLocalSocket flood;
    flood.connectToServer(first.serverName());
    ASSERT_TRUE(flood.waitForConnected(2000));
    // No newline is ever sent, so the server has to act on the length alone; the closed connection
    // is the sign that it did.
    flood.write(QByteArray(SingleInstance::kMaxPayload + 10, 'a'));
    flood.flush();
    EXPECT_TRUE(
        testsupport::waitUntil([&] { return flood.state() == QLocalSocket::UnconnectedState; }));

    SingleInstance second;
    bool ok = false;
    bool done = false;
    second.sendAsync({{Kind::Url, QStringLiteral("zz://b"), {}}}, [&](bool result) {
        ok = result;
        done = true;
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    EXPECT_TRUE(ok);
    // Just the valid hand-over counts; neither the refused line nor the flood was passed on as a
    // message.
    EXPECT_EQ(received, 1);
}

TEST(SingleInstanceTest, NobodyListeningMeansTheHandOverFails) {
    SingleInstance lonely(QStringLiteral("nobody-listens-here"));
    EXPECT_FALSE(lonely.send({{Kind::Url, QStringLiteral("zz://b"), {}}}, 200));
    bool done = false;
    // Starts as true so that the false checked below can come only from the callback.
    bool ok = true;
    lonely.sendAsync({{Kind::Url, QStringLiteral("zz://b"), {}}}, [&](bool result) {
        ok = result;
        done = true;
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    EXPECT_FALSE(ok);
}

TEST(SingleInstanceTest, StaleSocketOfACrashedInstanceIsTakenOver) {
    QTemporaryDir home;
    SingleInstance next(home.path());
    // What a crashed instance leaves: the socket's file with nobody behind it.
    QFile stale(QDir::tempPath() + QLatin1Char('/') + next.serverName());
    // On Unix, Qt places a local server's socket in the temporary directory under the server's
    // name, so an ordinary file at that path stands in the way of listening.
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    EXPECT_TRUE(next.listen());
    SingleInstance other(home.path());
    // Built from the same path, this one meets a live server. Taking over a dead socket must not
    // extend to a running one.
    EXPECT_FALSE(other.listen());
}

// The blocking hand-over of a real second start, against a first instance on another thread.
TEST(SingleInstanceTest, BlockingSendFromASecondProcessStyleCaller) {
    QThread thread;
    auto first = std::make_unique<SingleInstance>();
    first->setDeliversToApplication(false);
    // Atomic because the direct connection increments it on the worker thread while this thread
    // polls it.
    std::atomic<int> received{0};
    QObject::connect(
        first.get(), &SingleInstance::messageReceived, first.get(),
        [&received](const Message&) { ++received; }, Qt::DirectConnection);
    ASSERT_TRUE(first->listen());
    // Listening comes first so that the name is taken before the second instance sends. The move
    // itself must be made from the thread the object still belongs to.
    first->moveToThread(&thread);
    thread.start();
    SingleInstance second;
    // This call blocks the current thread, so the answer can come only from a first instance
    // served by another one.
    EXPECT_TRUE(second.send({{Kind::Url, QStringLiteral("zozuru://x"), {}}}, 3000));
    // The first instance acknowledges before it passes the message on.
    EXPECT_TRUE(testsupport::waitUntil([&received] { return received.load() == 1; }));
    // The instance has to be destroyed on the thread it lives on. The blocking call waits for
    // that, which needs the thread's event loop still running, so quit comes afterwards.
    QMetaObject::invokeMethod(
        first.get(), [&first] { first.reset(); }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}

} // namespace

} // namespace singleinstancetest
