// The hand-over of one start to the running instance: push payloads read from files (size and
// shape checked, a message id added), their delivery to the application, and two real processes
// of the built app, where a second start's link, EPUB file and push reach the first and the book
// joins the shelf.

#include "src/data/KQDatabase.h"
#include "tests/download/ZipFixture.h"
#include "tests/support/TestEnvironment.h"

#include "platform/core/Paths.h"
#include "platform/views/Application.h"
#include "platform/views/SingleInstance.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QLocalSocket>

#include <gtest/gtest.h>

namespace singleinstancehandovertest {

namespace {

using Message = platform::SingleInstance::Message;

// The caller gets a path it can open right away: the file object closes, and so flushes, when it
// goes out of scope on return. A file of the same name is overwritten.
QString writeFile(const QString& name, const QByteArray& contents) {
    QDir().mkpath(platform::Paths::temporary());
    const QString path = QDir(platform::Paths::temporary()).filePath(name);
    QFile file(path);
    // This has to be an EXPECT, because the ASSERT macros return without a value and the function
    // returns a string.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    return path;
}

// An application delegate that keeps the push payloads it receives.
class PushRecorder : public platform::ApplicationDelegate {
public:
    void
    applicationDidReceiveRemoteNotification(platform::Application&, const QVariantMap& userInfo,
                                            std::function<void(FetchResult)> completion) override {
        // The map is wrapped as one list element, so a test counts notifications with size() and
        // reads one back with toMap().
        payloads.append(userInfo);
        // Calling an empty std::function throws, so the completion is checked first.
        if (completion) {
            completion(FetchResult::NewData);
        }
    }
    QVariantList payloads;
};

TEST(SingleInstanceHandOverTest, PushFilesBecomeMessagesWhenTheyHoldOneSmallObject) {
    // The spaces and the line break are deliberate: the message expected below holds the same
    // object in compact form, so the text must have been parsed and written again.
    const QString good =
        writeFile(QStringLiteral("good.json"), "{ \"aps\": {\"alert\": \"hi\"},\n \"lx\": 1 }");
    const QString list = writeFile(QStringLiteral("list.json"), "[1, 2]");
    const QString broken = writeFile(QStringLiteral("broken.json"), "{\"aps\":");
    // This is valid JSON of the right shape, so only its size can refuse it: the x characters
    // alone fill the limit, and the 20 bytes around them go past it.
    const QString large =
        writeFile(QStringLiteral("large.json"),
                  "{\"aps\":{\"alert\":\"" +
                      QByteArray(platform::SingleInstance::kMaxPushPayload, 'x') + "\"}}");
    QStringList errors;
    // Five push options go in, and one bad file must not stop the rest from being read. The source
    // application given once at the front ends up in the push message.
    const std::vector<Message> messages = platform::SingleInstance::messagesFromArguments(
        {QStringLiteral("--source-application"), QStringLiteral("org.example.mail"),
         QStringLiteral("--push"), good, QStringLiteral("--push"), list, QStringLiteral("--push"),
         broken, QStringLiteral("--push"), large, QStringLiteral("--push"),
         platform::Paths::temporary() + QStringLiteral("/none.json")},
        &errors);
    // Checked with ASSERT because front() on an empty vector is undefined.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.front(),
              (Message{Message::Kind::Push, QStringLiteral("{\"aps\":{\"alert\":\"hi\"},\"lx\":1}"),
                       QStringLiteral("org.example.mail")}));
    // One error each for the array, the cut-off object, the oversized file and the path that does
    // not exist.
    EXPECT_EQ(errors.size(), 4) << errors.join(QLatin1Char('\n')).toStdString();

    // Push messages travel like the others; a value that is no object is refused whole.
    const QByteArray encoded = platform::SingleInstance::encode(messages);
    // The vector from above is reused, so the source application has to survive the round trip as
    // well as the text.
    EXPECT_EQ(platform::SingleInstance::decode(encoded), messages);
    // An array is valid JSON but not an object. encode() still produces bytes for it, and it is
    // decode() that answers with an empty list.
    EXPECT_TRUE(platform::SingleInstance::decode(
                    platform::SingleInstance::encode(
                        {Message{Message::Kind::Push, QStringLiteral("[1]"), {}}}))
                    .empty());
}

TEST(SingleInstanceHandOverTest, APayloadWithoutMessageIdGetsAFreshOne) {
    const QVariantMap first =
        platform::SingleInstance::pushPayload(QStringLiteral("{\"aps\":{\"alert\":\"a\"}}"));
    const QVariantMap second =
        platform::SingleInstance::pushPayload(QStringLiteral("{\"aps\":{\"alert\":\"a\"}}"));
    const qint64 id = first.value(QStringLiteral("_j_msgid")).toLongLong();
    EXPECT_GT(id, 0);
    // Both payloads have the same text and are made one right after the other, so the id cannot be
    // derived from the content alone.
    EXPECT_NE(second.value(QStringLiteral("_j_msgid")).toLongLong(), id);
    EXPECT_EQ(first.value(QStringLiteral("aps")).toMap().value(QStringLiteral("alert")),
              QStringLiteral("a"));

    const QVariantMap kept = platform::SingleInstance::pushPayload(
        QStringLiteral("{\"_j_msgid\":1234567890123,\"lx\":4}"));
    // An id that is already there is kept. This one does not fit into 32 bits, hence toLongLong.
    EXPECT_EQ(kept.value(QStringLiteral("_j_msgid")).toLongLong(), 1234567890123);
    // Text that is no object gives an empty map, without even a message id.
    EXPECT_TRUE(platform::SingleInstance::pushPayload(QStringLiteral("[]")).isEmpty());
}

TEST(SingleInstanceHandOverTest, AHandedOverPushReachesTheApplicationsDelegate) {
    const auto recorder = std::make_shared<PushRecorder>();
    platform::Application::shared().setDelegate(recorder);
    // Both objects below are built from this one key, which is how the second finds the first. The
    // suffix keeps it apart from the plain home path.
    const QString key = platform::Paths::home() + QStringLiteral("/push-test");
    platform::SingleInstance running(key);
    ASSERT_TRUE(running.listen());
    platform::SingleInstance second(key);
    // Empty means no answer yet, which a plain bool could not tell from a refusal.
    std::optional<bool> taken;
    // Sender and receiver live in the same thread, so the send must not block; the wait below lets
    // both make progress.
    second.sendAsync({Message{Message::Kind::Push, QStringLiteral("{\"lx\":5,\"url\":\"u\"}"), {}}},
                     [&](bool ok) { taken = ok; });
    // The sender's answer and the delivery to the delegate are separate events, so the wait covers
    // both and relies on no order between them.
    EXPECT_TRUE(
        testsupport::waitUntil([&] { return taken.has_value() && !recorder->payloads.isEmpty(); }));
    EXPECT_EQ(taken, true);
    ASSERT_EQ(recorder->payloads.size(), 1);
    const QVariantMap payload = recorder->payloads.front().toMap();
    EXPECT_EQ(payload.value(QStringLiteral("lx")).toInt(), 5);
    EXPECT_EQ(payload.value(QStringLiteral("url")), QStringLiteral("u"));
    // The text sent had no id, so it was added on the way to the delegate.
    EXPECT_GT(payload.value(QStringLiteral("_j_msgid")).toLongLong(), 0);
    // The application object outlives this test, so the recorder is detached again.
    platform::Application::shared().setDelegate(nullptr);
}

// The built app in a home of its own, offscreen, without a store server.
class AppProcesses : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        // First and second start share this environment and therefore the home, from which the
        // socket name is derived.
        environment.insert(QStringLiteral("ZOZURU_HOME"), home.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("ZOZURU_DEVICE"), QStringLiteral("phone"));
        // The environment is copied from the system's, so a server set there would otherwise be
        // passed on to the app.
        environment.remove(QStringLiteral("ZOZURU_SERVER"));
    }

    // Also runs after a failed assertion, when the app may still be up. It is asked to end first
    // and killed after ten seconds; the temporary directories are removed only later, with the
    // fixture's members.
    void TearDown() override {
        if (first.state() != QProcess::NotRunning) {
            first.terminate();
            if (!first.waitForFinished(10000)) {
                first.kill();
                first.waitForFinished(5000);
            }
        }
    }

    void startFirst(const QStringList& arguments) {
        first.setProcessEnvironment(environment);
        first.start(QStringLiteral(ZOZURU_APP_BINARY), arguments);
        // This proves only that the process exists. Call firstListens() before runSecond(), or the
        // second start may find nobody to hand over to.
        ASSERT_TRUE(first.waitForStarted(10000));
    }

    // True once the first instance answers on its socket.
    bool firstListens() {
        // The object is made only to work out the name and never listens. Its key must equal the
        // one the app forms from its home, hence the absolute path.
        const QString name =
            platform::SingleInstance(QDir(home.path()).absolutePath()).serverName();
        // A first instance that has died also ends the wait, so a crash is not waited on for the
        // full minute; the state check afterwards turns that case into false.
        return testsupport::waitUntil(
                   [&] {
                       // Each attempt uses a new socket and drops it without sending anything, so
                       // the probe hands nothing over.
                       QLocalSocket probe;
                       probe.connectToServer(name);
                       const bool connected = probe.waitForConnected(200);
                       probe.abort();
                       return connected || first.state() == QProcess::NotRunning;
                   },
                   60000) &&
               first.state() == QProcess::Running;
    }

    // Runs a second start to its end; its exit code (-1 when it did not end).
    int runSecond(const QStringList& arguments) {
        QProcess second;
        second.setProcessEnvironment(environment);
        // The second start's output appears in the test's own output, where a failure can be read.
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(QStringLiteral(ZOZURU_APP_BINARY), arguments);
        if (!second.waitForFinished(30000)) {
            second.kill();
            second.waitForFinished(5000);
            return -1;
        }
        // The exit code means something only after a normal exit, so a crash is reported as -1
        // like a timeout.
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }

    // Waits until the first instance has printed `line`.
    bool firstPrinted(const QString& line) {
        return testsupport::waitUntil(
            [&] {
                // Reading drains the pipe, so the chunks are collected: a line may arrive in
                // pieces or have been read during an earlier wait. Nothing is cleared, so a line
                // printed before the call counts too.
                firstOutput += QString::fromUtf8(first.readAllStandardError());
                return firstOutput.contains(line);
            },
            30000);
    }

    // How many shelf entries of the current (no) user hold the document stored at `relative`.
    qint64 shelfEntriesOfDocument(const QString& relative) {
        KQDatabase database(home.path() +
                            QStringLiteral("/Library/PrivateDocuments/zozuru.sqlite"));
        // Failure to open gives -1, which keeps it apart from a shelf without the book, 0.
        if (!database.open(KQDatabase::OpenMode::ReadOnly)) {
            return -1;
        }
        return database.longForQuery(
            QStringLiteral("SELECT COUNT(*) FROM bookshelf JOIN document ON bookshelf.item_id = "
                           "document.id WHERE bookshelf.item_type = 1 AND document.file_path = ?"),
            {relative});
    }

    QTemporaryDir home;
    // Holds the files given to the second start, apart from the app's home, so a book has to be
    // brought in from elsewhere.
    QTemporaryDir outside;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QProcess first;
    QString firstOutput;
};

TEST_F(AppProcesses, ASecondStartHandsItsLinkBookAndPushToTheFirst) {
    const QStringList fromDesktop = {QStringLiteral("--source-application"),
                                     QStringLiteral("org.freedesktop.desktop")};
    // Opened for a link, the first start skips the splash: the shelf is there at once.
    startFirst(fromDesktop + QStringList{QStringLiteral("zozuru://start")});
    ASSERT_TRUE(firstListens()) << firstOutput.toStdString();

    EXPECT_EQ(runSecond(fromDesktop + QStringList{QStringLiteral("zozuru://books/123")}), 0);
    EXPECT_TRUE(firstPrinted(QStringLiteral("handed over: url zozuru://books/123")))
        << firstOutput.toStdString();

    const QString book = QDir(outside.path()).filePath(QStringLiteral("Handed Over.epub"));
    ASSERT_TRUE(ziptest::writeZip(
        book, ziptest::epubBookEntries("Handed Over", {QStringLiteral("<p>Hello.</p>")}, false)));
    // The path contains a space and must arrive as one argument; the line awaited below repeats it
    // in full.
    EXPECT_EQ(runSecond(fromDesktop + QStringList{book}), 0);
    EXPECT_TRUE(firstPrinted(QStringLiteral("handed over: file ") + book))
        << firstOutput.toStdString();

    QFile payload(QDir(outside.path()).filePath(QStringLiteral("push.json")));
    ASSERT_TRUE(payload.open(QIODevice::WriteOnly));
    payload.write("{\"aps\":{\"alert\":\"New books\"},\"lx\":0,\"area\":1}");
    // Closed before the second start, which reads the file from another process.
    payload.close();
    EXPECT_EQ(runSecond({QStringLiteral("--push"), payload.fileName()}), 0);
    // Only the beginning is compared, up to the end of the aps object, so the form of the
    // remaining keys does not matter.
    EXPECT_TRUE(
        firstPrinted(QStringLiteral("handed over: push {\"aps\":{\"alert\":\"New books\"}")))
        << firstOutput.toStdString();

    // A push file that is no payload is refused by the second start itself.
    QFile broken(QDir(outside.path()).filePath(QStringLiteral("broken.json")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("[\"no object\"]");
    broken.close();
    // Exit code 2 marks the refusal, where a completed hand-over gives 0.
    EXPECT_EQ(runSecond({QStringLiteral("--push"), broken.fileName()}), 2);
    EXPECT_EQ(first.state(), QProcess::Running);

    // The running app keeps its database locked; once it has ended the book is found on the
    // shelf.
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(10000));
    // Exactly one entry, stored under Inbox and not under the outside path the book was opened
    // from.
    EXPECT_EQ(shelfEntriesOfDocument(QStringLiteral("Inbox/Handed Over.epub")), 1);
}

} // namespace

} // namespace singleinstancehandovertest
