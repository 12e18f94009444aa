// Search keywords (table searchhistory), gift messages (table book_gift_message) with the
// query hook, and the current-reading record in the user defaults.

#include "tests/data/DataTestSupport.h"

#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/data/SearchHistoryModel.h"

#include "platform/core/UserDefaults.h"

#include <gtest/gtest.h>

namespace rxdbmanagersearchhistorytest {

using namespace datatest;

namespace {

const QString kPin = QStringLiteral("alice");
const QString kOther = QStringLiteral("bob");
// The tests put these two keys into the user defaults themselves, so the spelling must be exactly
// the one the manager reads at start and writes on saving.
const QString kRecordKey = QStringLiteral("Current reading dict info key");
const QString kClearFlag = QStringLiteral("clear_readdata_nexttime");

// Builds a model that is not stored yet. The date goes in through the same seconds conversion that
// keywords() reverses, so 200 given here comes back as 200 in the list.
std::shared_ptr<SearchHistoryModel> keyword(const QString& key, double seconds,
                                            const QString& pin = kPin) {
    auto model = std::make_shared<SearchHistoryModel>();
    model->key = key;
    model->searchDate = KQDatabase::dateFromSeconds(seconds);
    model->userPin = pin;
    return model;
}

// Turns the user's stored keywords into text such as "history@200", in the order the manager
// returns them, so that one comparison checks order, key and date together. It also expects each
// row to belong to the pin that was asked for.
QStringList keywords(const QString& pin = kPin) {
    QStringList out;
    for (const auto& model : manager().selectAllSearchHistoryModelsWithUserPin(pin)) {
        // The two arg calls run one after the other, so a key that held %2 would swallow the date;
        // keep percent signs out of the test keys.
        out << QStringLiteral("%1@%2")
                   .arg(model->key)
                   .arg(KQDatabase::secondsFromDate(model->searchDate));
        EXPECT_EQ(model->userPin, pin);
    }
    return out;
}

platform::UserDefaults& defaults() {
    return platform::UserDefaults::standard();
}

} // namespace

// A keyword that is searched again gets the new date instead of a second row: "三体" goes in at 100
// and again at 300, and so passes "history" at 200.
TEST(RXDBManagerSearchHistory, KeywordsListNewestFirstAndAgainMovesToTop) {
    ASSERT_TRUE(manager().addSearchHistoryModel(keyword(QStringLiteral("三体"), 100)));
    ASSERT_TRUE(manager().addSearchHistoryModel(keyword(QStringLiteral("history"), 200)));
    EXPECT_EQ(keywords(), (QStringList{QStringLiteral("history@200"), QStringLiteral("三体@100")}));
    ASSERT_TRUE(manager().addSearchHistoryModel(keyword(QStringLiteral("三体"), 300)));
    EXPECT_EQ(keywords(), (QStringList{QStringLiteral("三体@300"), QStringLiteral("history@200")}));
    // Counts in the table itself, since a leftover duplicate could be hidden by the way the list
    // is read.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM searchhistory")), 2);
    EXPECT_FALSE(manager().addSearchHistoryModel(nullptr));
}

// Both users hold the key "go", so a delete that matched the key without the pin would also take
// bob's row at 150.
TEST(RXDBManagerSearchHistory, DeletingTouchesOnlyTheGivenUser) {
    ASSERT_TRUE(manager().addSearchHistoryModel(keyword(QStringLiteral("go"), 100)));
    ASSERT_TRUE(manager().addSearchHistoryModel(keyword(QStringLiteral("go"), 150, kOther)));
    ASSERT_TRUE(manager().addSearchHistoryModel(keyword(QStringLiteral("qt"), 200, kOther)));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM searchhistory")), 3);

    ASSERT_TRUE(manager().deleteSearchHistoryModelWithUserPin(kPin, QStringLiteral("go")));
    EXPECT_TRUE(keywords().isEmpty());
    EXPECT_EQ(keywords(kOther), (QStringList{QStringLiteral("qt@200"), QStringLiteral("go@150")}));

    ASSERT_TRUE(manager().deleteAllSearchHistoryModelWithUserPin(kOther));
    EXPECT_TRUE(keywords(kOther).isEmpty());
}

// A message is found by book and receiver together: 42 with alice matches, while a change of
// either the receiver or the book finds nothing.
TEST(RXDBManagerGiftMessage, MessagesAreKeptPerBookAndReceiver) {
    manager().saveGiftMessage(QStringLiteral("Enjoy!"), 42, QStringLiteral("Dan"), kPin);
    EXPECT_TRUE(manager().hasGiftMessage(42, kPin));
    EXPECT_FALSE(manager().hasGiftMessage(42, kOther));
    EXPECT_FALSE(manager().hasGiftMessage(43, kPin));

    // The reading screen's read, with the pin bound: a quote in it is only text.
    manager().saveGiftMessage(QStringLiteral("Hi"), 43, QStringLiteral("Eve"),
                              QStringLiteral("o'neil"));
    QStringList read;
    // The bound values follow the order of the placeholders in the query: first the book, then the
    // receiver's pin.
    RXDBManager::query(QString::fromUtf8(RXDBManager::kGiftMessageQuery),
                       [&](KQResultSet& rows) {
                           while (rows.next()) {
                               read << rows.stringForColumn("message") + u'/' +
                                           rows.stringForColumn("from_user_name");
                           }
                       },
                       {43, QStringLiteral("o'neil")});
    EXPECT_EQ(read, QStringList{QStringLiteral("Hi/Eve")});
}

// A statement needs no block, and one that fails still calls its block, with a cursor that has no
// rows. Callers can therefore loop over next() without asking first whether the query worked.
TEST(RXDBManagerGiftMessage, QueryHookRunsWithoutBlockAndHandsFailuresAnEmptyCursor) {
    RXDBManager::query(QStringLiteral("DELETE FROM book_gift_message"), nullptr);
    bool called = false;
    // Starts as true so that the false expected below can come only from next() and not from the
    // initial value.
    bool hadRow = true;
    RXDBManager::query(QStringLiteral("SELECT * FROM no_such_table"), [&](KQResultSet& rows) {
        called = true;
        hadRow = rows.next();
    });
    EXPECT_TRUE(called);
    EXPECT_FALSE(hadRow);
    // The queue is free again afterwards.
    manager().saveGiftMessage(QStringLiteral("x"), 1, QStringLiteral("y"), kPin);
    EXPECT_TRUE(manager().hasGiftMessage(1, kPin));
}

// When a book has both an id and a document, the document decides the record: book 77 with
// document 9 is saved as docID 9, without an ebookID.
TEST(RXDBManagerCurrentReading, SavesTheDocumentOrTheBookAndDeletes) {
    auto document = Document::initWithDocumentID(9);
    BookModel imported;
    imported.setBookID(77);
    imported.setDoc(document);
    manager().saveCurrentReading(imported);
    const QVariantMap docRecord{{QStringLiteral("docID"), qint64(9)}};
    EXPECT_EQ(manager().currentReadingDict(), docRecord);
    EXPECT_EQ(defaults().dictionaryForKey(kRecordKey), docRecord);

    // The same book id without a document. The whole map is compared, so this also shows that the
    // new record replaces the old one and leaves no docID behind.
    BookModel store;
    store.setBookID(77);
    manager().saveCurrentReading(store);
    EXPECT_EQ(manager().currentReadingDict(),
              (QVariantMap{{QStringLiteral("ebookID"), qint64(77)}}));

    manager().deleteCurrentReading();
    // Deleting has to empty both places, the manager's own answer and the stored defaults;
    // otherwise the next start would load the record again.
    EXPECT_TRUE(manager().currentReadingDict().isEmpty());
    EXPECT_FALSE(defaults().objectForKey(kRecordKey).isValid());
}

TEST(RXDBManagerCurrentReading, StartLoadsTheRecordOrClearsItWhenAsked) {
    const QVariantMap record{{QStringLiteral("ebookID"), qint64(5)}};
    defaults().setDictionary(record, kRecordKey);
    {
        // Each manager gets a package copy under its own name, so the second start does not meet
        // the first one's database file.
        RXDBManager started(packageCopy(QStringLiteral("a.sqlite")), packagePath());
        EXPECT_EQ(started.currentReadingDict(), record);
    }
    defaults().setBool(true, kClearFlag);
    RXDBManager cleared(packageCopy(QStringLiteral("b.sqlite")), packagePath());
    EXPECT_TRUE(cleared.currentReadingDict().isEmpty());
    EXPECT_FALSE(defaults().objectForKey(kRecordKey).isValid());
    // The flag is set back to false and not removed, which is why its presence and its value are
    // checked separately. A later start is then no longer asked to clear the record.
    EXPECT_TRUE(defaults().objectForKey(kClearFlag).isValid());
    EXPECT_FALSE(defaults().boolForKey(kClearFlag));
}

} // namespace rxdbmanagersearchhistorytest
