/*
 * Checks how a download's step, state and progress are kept in the defaults file, as three
 * dictionaries keyed by the item's number followed by an account's pin. Tests write through the
 * download assistant or the book, or plant raw values through the state manager, and then read
 * back through the same singletons or from the file itself. On top of these entries they check the
 * clearing and resetting of one account's copy, the steps run at launch, and writers on several
 * threads. The last two tests cover an item's paths and the device parameters of a request.
 */
#include "src/download/DownloadAssistant.h"
#include "src/download/Downloads.h"
#include "src/download/QVStateManager.h"

#include "tests/download/DownloadAccount.h"

#include "src/account/AccountShellManagers.h"
#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/data/RXDBManager.h"
#include "src/util/UIDeviceAddition.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QUrlQuery>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace downloadstatestoretest {

namespace {

// Each name serves both as the dictionary's name in the state manager and as its key in the user
// defaults, which lets a test plant or inspect the raw entry.
const QString kStep = QString::fromLatin1(DownloadAssistant::kStepStateName);
const QString kState = QString::fromLatin1(DownloadAssistant::kStateStateName);
const QString kProgress = QString::fromLatin1(DownloadAssistant::kProgressStateName);

QVStateManager& store() {
    return QVStateManager::sharedInstance();
}

// Without a pin the item falls back on the logged-in account when its key is built, so tests about
// another account must pass one.
std::shared_ptr<BookModel> storeBook(qint64 id, const QString& pin = {}) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(id);
    book->setUserPin(pin);
    return book;
}

// Wraps a document in a book model, the form the download code takes. The server id, and not a
// book id, identifies it from then on.
std::shared_ptr<BookModel> cloudDocument(qint64 serverID,
                                         const QString& filePath = QStringLiteral("Yun/a.pdf")) {
    auto document = std::make_shared<Document>();
    document->setServerID(serverID);
    document->setFilePath(filePath);
    return BookModel::initWithDocument(document);
}

// What a new process reads from the defaults file.
QVariantMap onDiskDictionary(const QString& name) {
    // A separate object is built from the file on each call, so a value that is still held in
    // memory by the standard defaults, and not yet written, isn't seen here.
    platform::UserDefaults fresh(platform::UserDefaults::standardFilePath());
    return fresh.dictionaryForKey(name);
}

// Returns an invalid value for a missing key. Tests for removal check isValid(), because toInt()
// would give 0 for a missing entry and a stored zero alike.
QVariant onDisk(const QString& key, const QString& name) {
    return onDiskDictionary(name).value(key);
}

TEST(DownloadStateStoreTest, AbsentAndForeignValuesReadZero) {
    const std::shared_ptr<BookModel> bookHeld = storeBook(1234, QStringLiteral("abc"));
    BookModel& book = *bookHeld;
    EXPECT_EQ(DownloadAssistant::downloadStateWithBookModel(book), 0);
    EXPECT_EQ(DownloadAssistant::downloadStepWithBookModel(book), 0);
    EXPECT_EQ(DownloadAssistant::downloadProgressWithBookModel(book), 0.0F);

    // Each value holds a 4 in a type that isn't a number. A plain toInt() would turn the text and
    // the byte array into 4, that is finished, so the readers have to check the type before they
    // convert.
    const QList<QVariant> foreign{QStringLiteral("4"), QVariantList{4}, QVariantMap{{"a", 4}},
                                  QByteArray("4")};
    for (const QVariant& value : foreign) {
        for (const QString& name : {kStep, kState, kProgress}) {
            // Planted through the state manager, since the assistant's setters take numbers and
            // couldn't store such values.
            store().setStateValue(value, QStringLiteral("1234abc"), name);
        }
        EXPECT_EQ(book.downloadState(), 0) << value.typeName();
        EXPECT_EQ(DownloadAssistant::downloadStepWithBookModel(book), 0) << value.typeName();
        EXPECT_EQ(book.downloadProgress(), 0.0F) << value.typeName();
    }
}

TEST(DownloadStateStoreTest, KeysTakeTheLoggedInPin) {
    // Made while nobody is logged in and without a pin of its own, so the key is the bare number.
    const std::shared_ptr<BookModel> nobodyHeld = storeBook(1234);
    BookModel& nobody = *nobodyHeld;
    EXPECT_EQ(DownloadAssistant::persistenceKeyWithBook(nobody), QStringLiteral("1234"));
    EXPECT_TRUE(nobody.userPin().isEmpty());

    downloadtest::logIn(QStringLiteral("abc"));
    // The same book number now gives 1234abc, because the item has no pin and takes the one of the
    // account that has logged in.
    const std::shared_ptr<BookModel> bookHeld = storeBook(1234);
    BookModel& book = *bookHeld;
    EXPECT_EQ(DownloadAssistant::persistenceKeyWithBook(book), QStringLiteral("1234abc"));
    EXPECT_EQ(book.userPin(), QStringLiteral("abc"));
    const std::shared_ptr<BookModel> documentHeld = cloudDocument(77);
    BookModel& document = *documentHeld;
    // The server id is negated in the key, so document 77 and a book numbered 77 don't share an
    // entry.
    EXPECT_EQ(DownloadAssistant::persistenceKeyWithBook(document), QStringLiteral("-77abc"));
    // An item that has a pin keeps it.
    const std::shared_ptr<BookModel> otherHeld = storeBook(1234, QStringLiteral("xyz"));
    BookModel& other = *otherHeld;
    EXPECT_EQ(DownloadAssistant::persistenceKeyWithBook(other), QStringLiteral("1234xyz"));
}

TEST(DownloadStateStoreTest, WritesReachTheDiskAndClearsRemoveThem) {
    const std::shared_ptr<BookModel> bookHeld = storeBook(1234, QStringLiteral("abc"));
    BookModel& book = *bookHeld;
    book.setDownloadState(DownloadAssistant::StateRunning);
    DownloadAssistant::setDownloadStep(DownloadAssistant::StepContent, book);
    // 37.5 has an exact binary form, so the float that goes in and the double read from disk can
    // be compared for equality.
    DownloadAssistant::setDownloadProgress(37.5F, book);

    EXPECT_EQ(book.downloadState(), 2);
    EXPECT_EQ(DownloadAssistant::downloadStepWithBookModel(book), 2);
    EXPECT_EQ(book.downloadProgress(), 37.5F);
    // The file is read straight after the setters, with no flush in between, so each setter must
    // have written its value by the time it returns.
    EXPECT_EQ(onDisk(QStringLiteral("1234abc"), kState).toInt(), 2);
    EXPECT_EQ(onDisk(QStringLiteral("1234abc"), kStep).toInt(), 2);
    EXPECT_EQ(onDisk(QStringLiteral("1234abc"), kProgress).toDouble(), 37.5);

    // The three entries are cleared one by one, as no clear touches the other two. Clearing
    // removes the key instead of storing 0; the getter still answers 0 for it.
    DownloadAssistant::clearDownloadStateWithBookModel(book);
    DownloadAssistant::clearDownloadSetpWithBookModel(book);
    DownloadAssistant::clearDownloadProgressWithBookModel(book);
    EXPECT_EQ(book.downloadState(), 0);
    for (const QString& name : {kStep, kState, kProgress}) {
        EXPECT_FALSE(onDisk(QStringLiteral("1234abc"), name).isValid()) << name.toStdString();
    }
}

TEST(DownloadStateStoreTest, AnotherAccountsCopyIsClearedAndReset) {
    downloadtest::logIn(QStringLiteral("abc"));
    const std::shared_ptr<BookModel> copyHeld = storeBook(1234, QStringLiteral("xyz"));
    BookModel& copy = *copyHeld;
    for (const QString& name : {kStep, kState, kProgress}) {
        // Both accounts get the same values for the same book, so a clear that used the logged-in
        // pin in place of the one passed in would show up in either set.
        store().setStateValue(2, QStringLiteral("1234xyz"), name);
        store().setStateValue(2, QStringLiteral("1234abc"), name);
    }

    // An empty pin changes nothing.
    DownloadAssistant::clearDownloadStateWithBookModel(copy, QString());
    // An empty pin must not be taken as the current account or as nobody: the call returns with
    // the entries unchanged.
    DownloadAssistant::clearDownloadSetpWithBookModel(copy, QString());
    DownloadAssistant::clearDownloadProgressWithBookModel(copy, QString());
    DownloadAssistant::resetDownloadStateWithBookModel(copy, QString());
    for (const QString& name : {kStep, kState, kProgress}) {
        EXPECT_EQ(store().stateValueForKey(QStringLiteral("1234xyz"), name).toInt(), 2);
    }

    // The order the database runs them in leaves the copy paused with no step or progress.
    DownloadAssistant::clearDownloadStateWithBookModel(copy, QStringLiteral("xyz"));
    // The order matters. The clear has just removed the 2, so the reset finds nothing and writes
    // 3, paused. With the reset first, the clear would remove that 3 and leave the copy without a
    // state.
    DownloadAssistant::resetDownloadStateWithBookModel(copy, QStringLiteral("xyz"));
    DownloadAssistant::clearDownloadSetpWithBookModel(copy, QStringLiteral("xyz"));
    DownloadAssistant::clearDownloadProgressWithBookModel(copy, QStringLiteral("xyz"));
    EXPECT_EQ(onDisk(QStringLiteral("1234xyz"), kState).toInt(), 3);
    EXPECT_FALSE(onDisk(QStringLiteral("1234xyz"), kStep).isValid());
    EXPECT_FALSE(onDisk(QStringLiteral("1234xyz"), kProgress).isValid());
    // The current account's entries stay.
    for (const QString& name : {kStep, kState, kProgress}) {
        EXPECT_EQ(store().stateValueForKey(QStringLiteral("1234abc"), name).toInt(), 2);
    }
}

// Only a stored number 4, finished, survives the reset; other values, and no value, become 3,
// paused. A download of another account can't be running here, so it is left ready to be
// continued.
TEST(DownloadStateStoreTest, ResetOfAnotherAccountKeepsOnlyFinished) {
    struct Case {
        QVariant stored;
        int expected;
    };
    // The text "4" ends as 3, as it isn't a number and so doesn't count as finished.
    const std::vector<Case> cases{{QVariant(), 3},         {1, 3}, {2, 3}, {3, 3}, {4, 4}, {5, 3},
                                  {QStringLiteral("4"), 3}};
    const std::shared_ptr<BookModel> documentHeld = cloudDocument(77);
    BookModel& document = *documentHeld;
    for (const Case& c : cases) {
        // Each case overwrites the same key, so the result of the case before it has no effect.
        store().setStateValue(c.stored, QStringLiteral("-77xyz"), kState);
        // The document has no pin of its own and the entry is found by the pin passed in, which
        // makes the key -77xyz.
        DownloadAssistant::resetDownloadStateWithBookModel(document, QStringLiteral("xyz"));
        EXPECT_EQ(onDisk(QStringLiteral("-77xyz"), kState).toInt(), c.expected)
            << c.stored.toString().toStdString();
    }
}

TEST(DownloadStateStoreTest, LaunchResetPausesAllButFinished) {
    // Covers states 1 to 5, one value that isn't a number, and a document's negative key. The
    // reset goes by the stored value alone, so 6a with its text becomes 3 and -7a stays at 4.
    const QVariantMap states{{"1a", 1}, {"2a", 2}, {"3a", 3},
                             {"4a", 4}, {"5a", 5}, {"6a", QStringLiteral("x")},
                             {"-7a", 4}};
    store().setStateDictionary(states, kState);
    // Progress must outlast the launch reset: 2a turns from running to paused but keeps its 40.
    store().setStateValue(40.0, QStringLiteral("2a"), kProgress);

    DownloadAssistant::resetBookDownloadsState();

    const QVariantMap after = onDiskDictionary(kState);
    const QVariantMap expected{{"1a", 3}, {"2a", 3}, {"3a", 3}, {"4a", 4},
                               {"5a", 3}, {"6a", 3}, {"-7a", 4}};
    // Both maps sort their keys, so the lists can be compared directly. The check is fatal because
    // it proves that the reset neither adds nor drops an entry before the values are looked at.
    ASSERT_EQ(after.keys(), expected.keys());
    for (const QString& key : expected.keys()) {
        EXPECT_EQ(after.value(key).toInt(), expected.value(key).toInt()) << key.toStdString();
    }
    EXPECT_EQ(onDisk(QStringLiteral("2a"), kProgress).toDouble(), 40.0);
}

TEST(DownloadStateStoreTest, LaunchCleanUpDropsItemsTheAccountLacks) {
    // A pin made of digits is the hard case: 123423 read as one number would be a book the account
    // lacks. The pin has to be taken off the end first, which leaves 1234.
    downloadtest::logIn(QStringLiteral("23"));
    RXDBManager& database = RXDBManager::sharedInstance();
    database.saveBook(storeBook(1234, QStringLiteral("23")), true);
    Document bound;
    bound.setServerID(77);
    bound.setFilePath(QStringLiteral("Yun/bound.pdf"));
    bound.setOpfMD5(QStringLiteral("0123456789abcdef0123456789abcdef"));
    database.addYunDocument(bound, QStringLiteral("23"));
    // The case -7723 relies on this binding, so without it the table below would fail for the
    // wrong reason.
    ASSERT_NE(database.documentIDInDocBindWithServerID(77), 0);

    struct Case {
        const char* key;
        bool kept;
    };
    // A key is kept or dropped by its item and not by its pin: 1234abc stays because the logged-in
    // account has book 1234, and 5abc goes because it lacks book 5.
    const std::vector<Case> cases{
        {"123423", true},  // book 1234 of pin "23": the pin only ends the key
        {"1234", true},    // nobody's copy of a book the account has
        {"1234abc", true}, // another account's copy of a book the account has
        {"999923", false}, // a book the account does not have
        {"5abc", false},   // another account's book the account lacks
        {"-7723", true},   // a bound cloud-disk document
        {"-8823", false},  // a document nobody bound
        {"x23", false},    // no number: document 0, which nobody bound
    };
    for (const Case& c : cases) {
        for (const QString& name : {kStep, kState, kProgress}) {
            // The same value goes under each key in all three dictionaries, so the key is the one
            // thing that can decide what is dropped.
            store().setStateValue(1, QString::fromLatin1(c.key), name);
        }
    }

    DownloadAssistant::deleteUnusedBookDownloadsState();

    for (const Case& c : cases) {
        for (const QString& name : {kStep, kState, kProgress}) {
            // Asks for the key itself, as a value of 0 couldn't tell a dropped entry from an
            // emptied one.
            EXPECT_EQ(onDiskDictionary(name).contains(QString::fromLatin1(c.key)), c.kept)
                << c.key << " in " << name.toStdString();
        }
    }
}

TEST(DownloadStateStoreTest, TheShellRunsTheLaunchSteps) {
    downloadtest::logIn(QStringLiteral("abc"));
    RXDBManager::sharedInstance().saveBook(storeBook(1234, QStringLiteral("abc")), true);
    // Both entries start as running, but only book 1234 is in the database. The reset turns both
    // into 3, and the clean-up then drops 4321abc, which leaves a single key.
    store().setStateValue(2, QStringLiteral("1234abc"), kState);
    store().setStateValue(2, QStringLiteral("4321abc"), kState);

    AccountShellManagers shell;
    shell.resetBookDownloadsState();
    shell.deleteUnusedBookDownloadsState();

    const QVariantMap states = onDiskDictionary(kState);
    EXPECT_EQ(states.keys(), QStringList{QStringLiteral("1234abc")});
    EXPECT_EQ(states.value(QStringLiteral("1234abc")).toInt(), 3);
}

TEST(DownloadStateStoreTest, TheDatabaseResetsAnotherAccountsCopyThroughTheInstall) {
    // Comes before the database call, because the database's reset of the other copy is expected
    // to reach the download code through what is installed here.
    Downloads::installIntoApp();
    downloadtest::logIn(QStringLiteral("abc"));
    RXDBManager& database = RXDBManager::sharedInstance();
    const std::shared_ptr<BookModel> trial = storeBook(1234, QStringLiteral("xyz"));
    // The other account holds a trial of the book that the current account has bought, so the two
    // copies differ in source as well as in pin.
    trial->setBookSource(BookModel::SourceTrial);
    database.saveBook(trial, true);
    for (const QString& name : {kStep, kState, kProgress}) {
        // Planted as finished on purpose. A reset alone would keep 4, so the 3 expected below
        // shows that the state is cleared before it is reset.
        store().setStateValue(4, QStringLiteral("1234xyz"), name);
    }

    const std::shared_ptr<BookModel> boughtHeld = storeBook(1234, QStringLiteral("abc"));
    BookModel& bought = *boughtHeld;
    bought.setBookSource(BookModel::SourceBought);
    // Gets the current account's book, yet the entries that change are those of xyz; the two are
    // tied by the book number 1234.
    database.checkOthersDownloadWithBook(bought);

    EXPECT_EQ(onDisk(QStringLiteral("1234xyz"), kState).toInt(), 3);
    EXPECT_FALSE(onDisk(QStringLiteral("1234xyz"), kStep).isValid());
    EXPECT_FALSE(onDisk(QStringLiteral("1234xyz"), kProgress).isValid());
}

TEST(DownloadStateStoreTest, StoreAnswersForMissingAndForeignDictionaries) {
    // Needs a state dictionary that doesn't exist yet. The key list then has no value at all,
    // while the dictionary getter answers with an empty map.
    EXPECT_FALSE(store().allKeysWithStateName(kState).has_value());
    EXPECT_TRUE(store().stateDictionaryWithStateName(kState).isEmpty());
    // Text in the dictionary's place is treated like a missing dictionary, and the next write
    // replaces it with a real one.
    platform::UserDefaults::standard().setString(QStringLiteral("x"), kState);
    EXPECT_FALSE(store().allKeysWithStateName(kState).has_value());
    store().setStateValue(3, QStringLiteral("1a"), kState);
    EXPECT_EQ(store().allKeysWithStateName(kState), QStringList{QStringLiteral("1a")});
    // Removes the whole entry from the defaults and doesn't leave an empty dictionary behind.
    store().removeStateWithStateName(kState);
    EXPECT_FALSE(platform::UserDefaults::standard().objectForKey(kState).isValid());
}

// Each write changes one key of a dictionary that all threads share. If reading, changing and
// storing it weren't one guarded step, a thread could store an older copy and lose another's key.
TEST(DownloadStateStoreTest, WritersOnManyThreadsLoseNothing) {
    constexpr int kThreads = 4;
    constexpr int kBooksEach = 15;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Takes t by value, since the loop goes on changing it while the threads run.
        threads.emplace_back([t] {
            for (int i = 0; i < kBooksEach; ++i) {
                const std::shared_ptr<BookModel> bookHeld =
                    storeBook(1 + t * kBooksEach + i, QStringLiteral("abc"));
                BookModel& book = *bookHeld;
                // The first book of each thread gets progress 0, which must still make an entry or
                // the count would fall short by four.
                DownloadAssistant::setDownloadProgress(float(i), book);
                book.setDownloadState(DownloadAssistant::StateRunning);
            }
        });
    }
    for (std::thread& thread : threads) {
        // The counts below are valid only once all writers have ended.
        thread.join();
    }
    EXPECT_EQ(store().stateDictionaryWithStateName(kProgress).size(), kThreads * kBooksEach);
    EXPECT_EQ(store().stateDictionaryWithStateName(kState).size(), kThreads * kBooksEach);
}

TEST(DownloadStateStoreTest, ItemPathsAndIdentifier) {
    const std::shared_ptr<BookModel> bookHeld = storeBook(1234);
    BookModel& book = *bookHeld;
    const QString books = QDir(platform::Paths::applicationSupportRoot()).filePath("Books");
    EXPECT_EQ(book.downloadIdentifier(), QStringLiteral("1234"));
    EXPECT_EQ(book.downloadTempDirectory(), QString(books + QStringLiteral("/1234/temp")));
    EXPECT_EQ(book.downloadDestPath(), QString(books + QStringLiteral("/1234/1234.QEB")));

    const std::shared_ptr<BookModel> documentHeld =
        cloudDocument(77, QStringLiteral("Yun/a b.pdf"));
    BookModel& document = *documentHeld;
    const QString documents = platform::Paths::documents();
    // The identifier is the plain server id; the minus sign belongs to the persistence key alone.
    EXPECT_EQ(document.downloadIdentifier(), QStringLiteral("77"));
    // The temporary folder is named after the server id, while the destination follows the stored
    // file path, blanks included.
    EXPECT_EQ(document.downloadTempDirectory(),
              QString(documents + QStringLiteral("/Yun/77/temp")));
    EXPECT_EQ(document.downloadDestPath(), QString(documents + QStringLiteral("/Yun/a b.pdf")));
    // A stored path that climbs out of the documents folder names no file.
    EXPECT_TRUE(cloudDocument(78, QStringLiteral("../x.pdf"))->downloadDestPath().isEmpty());

    // Asking for a path has no side effect: the folders have to be created by whoever writes into
    // them.
    EXPECT_FALSE(QFileInfo::exists(book.downloadTempDirectory()));
    EXPECT_FALSE(QFileInfo::exists(document.downloadTempDirectory()));
}

TEST(DownloadStateStoreTest, ExtraParamsDescribeTheDevice) {
    const QString params = DownloadAssistant::httpExtraParams();
    ASSERT_TRUE(params.startsWith(u'&'));
    // The leading ampersand lets the text be appended to an address that already has a query; it
    // is cut off here so that no empty item is parsed.
    const QUrlQuery query(params.mid(1));
    // Counting the items makes an added or repeated parameter fail, which the lookups by name
    // wouldn't notice.
    EXPECT_EQ(query.queryItems().size(), 5);
    EXPECT_EQ(query.queryItemValue("screen"), UIDeviceAddition::resolution());
    EXPECT_EQ(query.queryItemValue("client"), ZODOdevUtils::clientName());
    // Decoded in full, because the default form may leave some characters percent-encoded and then
    // differ from the raw value.
    EXPECT_EQ(query.queryItemValue("uuid", QUrl::FullyDecoded), ZODOdevUtils::uuid());
    EXPECT_EQ(query.queryItemValue("osVersion"), UIDeviceAddition::OSVersion());
    EXPECT_EQ(query.queryItemValue("clientVersion"), UIDeviceAddition::clientVersion());
}

} // namespace

} // namespace downloadstatestoretest
