// What a guest read, carried to the account of the first login on the device: reading
// positions and the shelf's access times, with the guest's own rows left in place.

#include "tests/data/DataTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include "src/data/BookshelfItem.h"

#include <gtest/gtest.h>

namespace rxdbmanagerguestreadingtest {

using namespace datatest;

namespace {

// The guest's pin: "" as the session gives it (rows written without a pin hold NULL).
const QString kGuestPin = QStringLiteral("");
const QString kFirstAccountPin = QStringLiteral("alice");

// A document row of the device; its id.
qint64 addGuestTestDocument(const QString& path) {
    EXPECT_TRUE(exec(QStringLiteral("INSERT INTO document (file_path, book_name) VALUES (?, ?)"),
                     {path, path}));
    return number(QStringLiteral("SELECT MAX(id) FROM document"));
}

void addGuestTestPosition(qint64 bookID, qint64 documentID, const QString& pin, double percent,
                          double updated) {
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO ebookprogress (book_id, document_id, user_pin, "
                                    "total_percent, chapter_idx, update_time) VALUES "
                                    "(?, ?, ?, ?, ?, ?)"),
                     {bookID, documentID, pin, percent, int(percent * 10), updated}));
}

void addGuestTestEntry(qint64 type, qint64 id, const QString& pin, const QVariant& accessTime) {
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO bookshelf (item_type, item_id, seq, dirid, "
                                    "user_pin, access_time) VALUES (?, ?, 1, 0, ?, ?)"),
                     {type, id, pin, accessTime}));
}

double guestTestPercentOf(qint64 bookID, qint64 documentID, const QString& pin) {
    return real(QStringLiteral("SELECT total_percent FROM ebookprogress WHERE book_id=? AND "
                               "document_id=? AND user_pin=?"),
                {bookID, documentID, pin});
}

qint64 guestTestPositionRows(const QString& pin) {
    return number(QStringLiteral("SELECT COUNT(*) FROM ebookprogress WHERE user_pin=?"), {pin});
}

TEST(RXDBManagerGuestReading, TheFirstAccountTakesOverNewerPositionsAndTheRecentList) {
    const qint64 read = addGuestTestDocument(QStringLiteral("read.epub"));
    const qint64 older = addGuestTestDocument(QStringLiteral("older.epub"));
    const qint64 untouched = addGuestTestDocument(QStringLiteral("untouched.epub"));
    // The guest read `read` to 75 % last and `older` before the account did.
    addGuestTestPosition(0, read, kGuestPin, 0.75, 2000);
    addGuestTestEntry(BookshelfItem::TypeDocument, read, kGuestPin, 2000.0);
    addGuestTestPosition(0, older, kGuestPin, 0.20, 500);
    addGuestTestEntry(BookshelfItem::TypeDocument, older, kGuestPin, 500.0);
    addGuestTestEntry(BookshelfItem::TypeDocument, untouched, kGuestPin, QVariant());
    // A store book the guest read: its position travels, the book stays with its copy.
    addGuestTestPosition(77, 0, QString(), 0.5, 1500);
    // The account's own rows: a repaired empty position for `read`, a later one for `older`.
    addGuestTestPosition(0, read, kFirstAccountPin, 0, 0);
    addGuestTestPosition(0, older, kFirstAccountPin, 0.9, 900);
    addGuestTestEntry(BookshelfItem::TypeDocument, older, kFirstAccountPin, 900.0);

    manager().takeOverGuestReadingWithUserPin(kFirstAccountPin);

    const struct {
        const char* what;
        qint64 bookID;
        qint64 documentID;
        double percent;
    } positions[] = {
        {"the guest's later reading replaces an empty position", 0, read, 0.75},
        {"the account's later reading stays", 0, older, 0.9},
        {"a position the account lacks is copied", 77, 0, 0.5},
    };
    for (const auto& c : positions) {
        EXPECT_DOUBLE_EQ(guestTestPercentOf(c.bookID, c.documentID, kFirstAccountPin), c.percent)
            << c.what;
    }
    EXPECT_EQ(number(QStringLiteral("SELECT chapter_idx FROM ebookprogress WHERE document_id=? "
                                    "AND user_pin=?"),
                     {read, kFirstAccountPin}),
              7);

    // The recently read list: the guest's opened documents, newest first; never-opened ones
    // stay out.
    std::vector<qint64> recent;
    for (const auto& item : manager().recentBookshelfItemsWithUserPin(kFirstAccountPin, 5)) {
        recent.push_back(item->itemID());
    }
    EXPECT_EQ(recent, (std::vector<qint64>{read, older}));
    EXPECT_DOUBLE_EQ(real(QStringLiteral("SELECT access_time FROM bookshelf WHERE item_id=? AND "
                                         "user_pin=?"),
                          {older, kFirstAccountPin}),
                     900.0);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM docbind WHERE doc_id=? AND user_pin=?"),
                     {read, kFirstAccountPin}),
              1);

    // Nothing of the guest's is gone, and a second take-over copies nothing twice.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM ebookprogress WHERE "
                                    "COALESCE(user_pin,'')=''")),
              3);
    EXPECT_DOUBLE_EQ(guestTestPercentOf(0, read, kGuestPin), 0.75);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM bookshelf WHERE user_pin=''")), 3);
    const qint64 accountRows = guestTestPositionRows(kFirstAccountPin);
    manager().takeOverGuestReadingWithUserPin(kFirstAccountPin);
    EXPECT_EQ(guestTestPositionRows(kFirstAccountPin), accountRows);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM bookshelf WHERE user_pin=?"),
                     {kFirstAccountPin}),
              3);
}

TEST(RXDBManagerGuestReading, AnEmptyPinTakesNothing) {
    const qint64 read = addGuestTestDocument(QStringLiteral("read.epub"));
    addGuestTestPosition(0, read, kGuestPin, 0.75, 2000);
    manager().takeOverGuestReadingWithUserPin(QString());
    manager().takeOverGuestReadingWithUserPin(kGuestPin);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM ebookprogress")), 1);
}

} // namespace

} // namespace rxdbmanagerguestreadingtest
