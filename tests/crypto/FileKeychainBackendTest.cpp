/*
 * Tests a keychain kept in one JSON file, where an item is found by its service and account
 * together. The tests go through add, update, read and remove and also look at the file itself:
 * its permissions, its neighbours in the folder and what becomes of damaged content. Several store
 * objects are often opened on one path, because changes have to travel through the file and not
 * through memory. A damaged file is set aside and counts as empty, while a store that can't be
 * opened reports a failure.
 */
#include "platform/crypto/FileKeychainBackend.h"

#include "platform/core/Paths.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>
#include <vector>

namespace filekeychainbackendtest {

using platform::FileKeychainBackend;
using platform::KeychainStatus;

namespace {

// A file of each test's own, so the cases also hold when run in one process.
QString storePath() {
    // Repeated calls within one test give the same path, which is how several stores come to share
    // a file. current_test_info() is null when no test is running, so this can't be called from a
    // static initialiser.
    return platform::Paths::home() + QStringLiteral("/keys/") +
           QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
           QStringLiteral("/keychain.db");
}

// Returns the permission bits without the file type, or -1 when stat fails, a value that can't
// equal any expected mode.
int modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// Creates the folder if needed and replaces existing content, since WriteOnly truncates. A short
// write counts as failure.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

TEST(FileKeychainBackend, AddUpdateReadRemoveAndNotFound) {
    FileKeychainBackend store(storePath());
    const QString service = QStringLiteral("com.example.login");
    const QString account = QStringLiteral("ticket");
    enum Op { Add, Update, Read, Remove };
    // The steps form one sequence, each relying on the state left by those before it, so they
    // can't be reordered. For example, the read after the refused second Add must still find
    // "first", which shows that AlreadyExists changed nothing.
    const struct {
        Op op;
        const char* data; // written, or expected from a read
        KeychainStatus status;
    } steps[] = {
        {Read, "", KeychainStatus::NotFound},
        {Update, "x", KeychainStatus::NotFound},
        {Remove, "", KeychainStatus::NotFound},
        {Add, "first", KeychainStatus::Ok},
        {Add, "second", KeychainStatus::AlreadyExists},
        {Read, "first", KeychainStatus::Ok},
        {Update, "third", KeychainStatus::Ok},
        {Read, "third", KeychainStatus::Ok},
        {Remove, "", KeychainStatus::Ok},
        {Read, "", KeychainStatus::NotFound},
        {Remove, "", KeychainStatus::NotFound},
        {Add, "again", KeychainStatus::Ok},
        {Read, "again", KeychainStatus::Ok},
    };
    int index = 0;
    for (const auto& step : steps) {
        // The variable needs a starting value, and each case of the switch replaces it.
        platform::KeychainResult result = platform::KeychainResult::failed({});
        switch (step.op) {
        case Add:
            result = store.add(service, account, step.data);
            break;
        case Update:
            result = store.update(service, account, step.data);
            break;
        case Read:
            result = store.read(service, account);
            break;
        case Remove:
            result = store.remove(service, account);
            break;
        }
        EXPECT_EQ(result.status(), step.status) << "step " << index;
        // When the status is NotFound the expected data is "", so a failed read must not carry old
        // bytes.
        if (step.op == Read) {
            EXPECT_EQ(result.data(), QByteArray(step.data)) << "step " << index;
        }
        ++index;
    }
}

TEST(FileKeychainBackend, KeepsItemsApartAndDataExact) {
    FileKeychainBackend store(storePath());
    // The length is given because the data starts with a zero byte, where a C string would end.
    // 0xff is not valid UTF-8, and the line breaks, quote and backslash would need escaping in
    // JSON, so plain text storage would damage this value.
    const QByteArray binary("\x00\xff\x01\n\r\"\\", 7);
    const struct {
        const char* service;
        const char* account;
        QByteArray data;
    } items[] = {
        {"s1", "a1", "one"},
        {"s1", "a2", "two"},
        {"s2", "a1", binary},
        {"服务", "账户 \"quoted\"", QByteArray()}, // empty data is an item too
        {"", "", "empty names"},
    };
    // All items are added before any is read, so one that overwrote another would be noticed.
    for (const auto& item : items) {
        EXPECT_TRUE(
            store.add(QString::fromUtf8(item.service), QString::fromUtf8(item.account), item.data));
    }
    for (const auto& item : items) {
        const auto read =
            store.read(QString::fromUtf8(item.service), QString::fromUtf8(item.account));
        // An item with empty data and a missing item both give empty data(); this check is what
        // tells them apart.
        ASSERT_TRUE(read) << item.service << "/" << item.account;
        EXPECT_EQ(read.data(), item.data);
    }
    EXPECT_TRUE(store.remove("s1", "a1"));
    EXPECT_TRUE(store.read("s1", "a1").isNotFound());
    // The two neighbours of the removed item share its service or its account, so matching on one
    // name alone would have taken one of them too.
    EXPECT_EQ(store.read("s1", "a2").data(), QByteArray("two"));
    EXPECT_EQ(store.read("s2", "a1").data(), binary);
}

TEST(FileKeychainBackend, FileAndFolderAreForTheUserOnly) {
    const QString path = storePath();
    const QString folder = QFileInfo(path).absolutePath();
    // A folder and a file left readable by others (an older version, a copy) get narrowed.
    ASSERT_TRUE(writeFile(path, "{}"));
    // Permissions are widened after the file is written, so they are really open when the store
    // first meets them.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                  QFileDevice::ExeOther));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadOther));
    FileKeychainBackend store(path);
    ASSERT_TRUE(store.add("service", "account", "secret"));
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_EQ(modeOf(folder), 0700);

    // A store made from nothing starts out the same way.
    const QString fresh = QFileInfo(path).absolutePath() + QStringLiteral("/new/keychain.db");
    FileKeychainBackend freshStore(fresh);
    ASSERT_TRUE(freshStore.add("service", "account", "secret"));
    EXPECT_EQ(modeOf(fresh), 0600);
    EXPECT_EQ(modeOf(QFileInfo(fresh).absolutePath()), 0700);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(QFileInfo(fresh).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("keychain.db")});
}

TEST(FileKeychainBackend, PersistsAcrossStoreObjects) {
    {
        // The inner scope destroys the first store before the second is made, so the item can come
        // only from disk.
        FileKeychainBackend first(storePath());
        ASSERT_TRUE(first.add("service", "account", "kept"));
    }
    FileKeychainBackend second(storePath());
    EXPECT_EQ(second.read("service", "account").data(), QByteArray("kept"));
    // Two live objects on one file see each other's changes.
    FileKeychainBackend third(storePath());
    ASSERT_TRUE(third.update("service", "account", "changed"));
    ASSERT_TRUE(third.add("service", "other", "added"));
    // The second store has already read this item as "kept". Getting "changed" now shows that it
    // goes back to the file and does not answer from an earlier copy.
    EXPECT_EQ(second.read("service", "account").data(), QByteArray("changed"));
    EXPECT_EQ(second.read("service", "other").data(), QByteArray("added"));
}

TEST(FileKeychainBackend, ConcurrentWritersLoseNothing) {
    // Every write rewrites the whole file, so unserialised writers would drop each other's items.
    constexpr int kThreads = 4;
    constexpr int kItemsEach = 20;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            // Each thread has a store of its own, so a lock held inside one object would not be
            // enough; writers have to be serialised across objects on the same path.
            FileKeychainBackend store(storePath());
            for (int i = 0; i < kItemsEach; ++i) {
                // Account names run from "0-0" to "3-19", 80 distinct items, so no add can fail as
                // a duplicate.
                const QString account = QStringLiteral("%1-%2").arg(t).arg(i);
                EXPECT_TRUE(store.add("service", account, account.toUtf8()));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    FileKeychainBackend store(storePath());
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kItemsEach; ++i) {
            const QString account = QStringLiteral("%1-%2").arg(t).arg(i);
            EXPECT_EQ(store.read("service", account).data(), account.toUtf8())
                << qPrintable(account);
        }
    }
}

TEST(FileKeychainBackend, ADamagedFileIsKeptAsideUnderADatedNameNeverOverwritten) {
    const QString path = storePath();
    QByteArray valid;
    {
        // Takes the bytes of a real store file, from which the shortened and the other-version
        // cases are made.
        FileKeychainBackend store(path);
        ASSERT_TRUE(store.add("service", "old", "old data"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        valid = file.readAll();
    }
    // The contents fail at different depths: not JSON at all, JSON that breaks off, an unknown
    // version, a bad or missing field, and a root that is not an object. The version case replaces
    // the exact text "version":1, so it relies on the file being written without a space after the
    // colon; with one, the content would stay valid.
    const struct {
        const char* what;
        QByteArray content;
    } cases[] = {
        {"garbage bytes", QByteArray("\x00\x01\xfe garbage", 12)},
        {"empty file", QByteArray()},
        {"cut short", valid.left(valid.size() / 2)},
        {"another format version", QByteArray(valid).replace("\"version\":1", "\"version\":7")},
        {"item data that is not Base64",
         R"({"version":1,"items":[{"service":"service","account":"old","data":"!!"}]})"},
        {"item without an account",
         R"({"version":1,"items":[{"service":"service","data":"AAAA"}]})"},
        {"JSON array", "[1,2,3]"},
    };
    // Every case falls on the same second of the test clock: later ones take numbered names.
    const QString dated =
        path + ".damaged-" + testsupport::testClock().now().toString("yyyyMMdd-HHmmss");
    QStringList expectedAside;
    for (const auto& c : cases) {
        // Replaces the good file that the previous case left behind, so each case starts from its
        // own damage.
        ASSERT_TRUE(writeFile(path, c.content)) << c.what;
        FileKeychainBackend store(path);
        // Damage reads as NotFound and not as a failure, so a caller can go on and store new
        // items. The old content must by now be under its other name.
        EXPECT_TRUE(store.read("service", "old").isNotFound()) << c.what;
        // The first file takes the dated name alone. For the second, one name is already in the
        // list, so the suffix is 1 + 1 = "-2", and the seventh case ends in "-7".
        const QString aside = expectedAside.isEmpty()
                                  ? dated
                                  : dated + '-' + QString::number(expectedAside.size() + 1);
        expectedAside.append(aside);
        QFile kept(aside);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << c.what << qPrintable(aside);
        EXPECT_EQ(kept.readAll(), c.content) << c.what;
        ASSERT_TRUE(store.add("service", "new", "new data")) << c.what;
        // A new object reads the rebuilt file from disk, showing that it is valid and that the old
        // item did not come back.
        FileKeychainBackend reopened(path);
        EXPECT_EQ(reopened.read("service", "new").data(), QByteArray("new data")) << c.what;
        EXPECT_TRUE(reopened.read("service", "old").isNotFound()) << c.what;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QJsonDocument::fromJson(file.readAll()).isObject()) << c.what;
    }
    // The earlier damaged files stay as they were.
    for (int i = 0; i < expectedAside.size(); ++i) {
        // Names were added in case order, one per case, so index i points to the same case in both
        // lists.
        QFile kept(expectedAside.at(i));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), cases[i].content) << cases[i].what;
    }
}

TEST(FileKeychainBackend, AnUnreadableStoreIsAFailureNotAnEmptyOne) {
    const QString path = storePath();
    // Opening a folder as a file fails even for root, whereas removing read permission would not
    // stop root.
    ASSERT_TRUE(QDir().mkpath(path)); // a folder where the file should be
    FileKeychainBackend store(path);
    // If this state passed for an empty store, a caller would take its items as gone and an add
    // could replace a store that merely could not be read. All four operations must therefore
    // report Failed and give a message.
    for (const auto& result :
         {store.read("service", "account"), store.add("service", "account", "x"),
          store.update("service", "account", "x"), store.remove("service", "account")}) {
        EXPECT_EQ(result.status(), KeychainStatus::Failed);
        EXPECT_FALSE(result.errorMessage().isEmpty());
    }
}

namespace {
// The message handler is a plain function pointer and can't capture anything, so the list lives in
// a function static that both the handler and the test can reach.
QStringList& capturedMessages() {
    static QStringList messages;
    return messages;
}
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    capturedMessages().append(message);
}
} // namespace

TEST(FileKeychainBackend, NeverLogsItemData) {
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    const QByteArray secret("correct horse battery staple");
    {
        // Damaged content comes first, so that messages about setting a file aside are captured as
        // well.
        ASSERT_TRUE(writeFile(storePath(), "corrupt"));
        FileKeychainBackend store(storePath());
        store.read("service", "account");
        store.add("service", "account", secret);
        // The repeated add is refused as a duplicate, which brings the secret through an error
        // path. Return values are ignored in this block, as only the messages matter.
        store.add("service", "account", secret);
        store.update("service", "account", secret);
        store.read("service", "account");
        store.remove("service", "account");
        // The home path is a folder, so this store can't open its file and the add below goes
        // through the failure path with the secret in hand.
        FileKeychainBackend broken(platform::Paths::home());
        store.add("service", "account", secret);
        broken.add("service", "account", secret);
    }
    // The previous handler goes back before the checks, so the list no longer grows while it is
    // being walked.
    qInstallMessageHandler(previous);
    for (const QString& message : capturedMessages()) {
        EXPECT_FALSE(message.contains(QString::fromLatin1(secret))) << qPrintable(message);
        // Item data is kept as Base64 in the file, so a message quoting file content would reveal
        // the secret in that form and not as plain text.
        EXPECT_FALSE(message.contains(QString::fromLatin1(secret.toBase64())))
            << qPrintable(message);
    }
}

} // namespace filekeychainbackendtest
