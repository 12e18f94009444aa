// Subscription card rows (table readcard) and the card a stored book was taken with.

#include "tests/data/DataTestSupport.h"

#include "src/data/ReadCardModel.h"

#include <gtest/gtest.h>

namespace rxdbmanagerreadcardtest {

using namespace datatest;

namespace {

// Stores cards with addReadCard, compares the whole readcard table as text, and looks cards up
// through the book that names their number. A row is identified by card number, account and kind;
// the device kind is stored as NULL and the enterprise kind as 1. The lookup joins ebook and
// readcard on the card number, so it needs both a book row and a card row.
const QString kPin = QStringLiteral("alice");
const QString kCard = QStringLiteral("RC-100");

std::shared_ptr<ReadCardModel> card(const QString& validity, qint32 type, const QString& pin = kPin,
                                    bool expired = false) {
    auto model = std::make_shared<ReadCardModel>();
    model->cardNo = kCard;
    model->validityDate = validity;
    model->isExpired = expired;
    model->userPin = pin;
    model->readCardType = type;
    return model;
}

// The stored rows as "number|expired|validity|pin|kind or NULL", in a stable order.
QStringList storedCards() {
    QStringList out;
    manager().dbQueue()->inDatabase([&](KQDatabase& db) {
        KQResultSet rows = db.executeQuery(QStringLiteral(
            "SELECT readcard_no, is_expired, validity_dt, user_pin, "
            "ifnull(readCard_type, 'NULL') FROM readcard ORDER BY user_pin, readCard_type"));
        while (rows.next()) {
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(rows.stringForColumnIndex(0))
                       .arg(rows.longLongIntForColumnIndex(1))
                       .arg(rows.stringForColumnIndex(2), rows.stringForColumnIndex(3),
                            rows.stringForColumnIndex(4));
        }
    });
    return out;
}

// Writes the book row directly with the shared card number. It does not create a card, so tests
// add that separately.
void storeBookWithCard(qint64 bookID, const QString& pin) {
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO ebook (book_id, user_pin, readcard_no) VALUES "
                                    "(?, ?, ?)"),
                     {bookID, pin, kCard}));
}

} // namespace

TEST(RXDBManagerReadCard, StoringADeviceCardTwiceKeepsOneRowWithTheSecondDate) {
    manager().addReadCard(card(QStringLiteral("2027-01-01"), ReadCardModel::kDeviceCard));
    manager().addReadCard(
        card(QStringLiteral("2028-01-01"), ReadCardModel::kDeviceCard, kPin, true));
    // The second call found the row and replaced both the date and the expired flag.
    EXPECT_EQ(storedCards(), QStringList{QStringLiteral("RC-100|1|2028-01-01|alice|NULL")});
}

TEST(RXDBManagerReadCard, AnEmptyValidityChangesNothing) {
    manager().addReadCard(card(QStringLiteral("2027-01-01"), ReadCardModel::kEnterpriseCard));
    // The expired flag differs as well, yet it is not written: a card without a validity date is
    // ignored as a whole.
    manager().addReadCard(card(QString(), ReadCardModel::kEnterpriseCard, kPin, true));
    EXPECT_EQ(storedCards(), QStringList{QStringLiteral("RC-100|0|2027-01-01|alice|1")});
    manager().addReadCard(nullptr);
    EXPECT_EQ(storedCards().size(), 1);
}

TEST(RXDBManagerReadCard, BothKindsMakeTwoRowsAndAnUpdateChangesBoth) {
    manager().addReadCard(card(QStringLiteral("2027-01-01"), ReadCardModel::kEnterpriseCard));
    manager().addReadCard(card(QStringLiteral("2027-06-01"), ReadCardModel::kDeviceCard));
    // A kind not stored yet is inserted, and the existing enterprise row keeps its January date.
    EXPECT_EQ(storedCards(), (QStringList{QStringLiteral("RC-100|0|2027-06-01|alice|NULL"),
                                          QStringLiteral("RC-100|0|2027-01-01|alice|1")}));
    // Here the device row exists, so this is an update, and it goes by number and account without
    // regard to kind. Both rows take the 2029 date and the expired flag.
    manager().addReadCard(
        card(QStringLiteral("2029-01-01"), ReadCardModel::kDeviceCard, kPin, true));
    EXPECT_EQ(storedCards(), (QStringList{QStringLiteral("RC-100|1|2029-01-01|alice|NULL"),
                                          QStringLiteral("RC-100|1|2029-01-01|alice|1")}));
}

TEST(RXDBManagerReadCard, ACardWithoutPinGoesToTheCurrentAccount) {
    // Must be set before the card is added, since an empty pin is filled in from the current
    // account.
    setCurrentUserPin(QStringLiteral("carol"));
    manager().addReadCard(
        card(QStringLiteral("2027-01-01"), ReadCardModel::kDeviceCard, QString()));
    EXPECT_EQ(storedCards(), QStringList{QStringLiteral("RC-100|0|2027-01-01|carol|NULL")});
    // Stored again without a pin: found under the same account and updated.
    manager().addReadCard(
        card(QStringLiteral("2030-01-01"), ReadCardModel::kDeviceCard, QString()));
    EXPECT_EQ(storedCards(), QStringList{QStringLiteral("RC-100|0|2030-01-01|carol|NULL")});
}

TEST(RXDBManagerReadCard, ABooksCardIsFoundByKindAndPin) {
    // The book belongs to bob while the card added next belongs to alice.
    storeBookWithCard(42, QStringLiteral("bob"));
    manager().addReadCard(card(QStringLiteral("2027-01-01"), ReadCardModel::kDeviceCard));

    // Any account's book row takes part in the join; the card must be the user's.
    const auto device = manager().readCardModelWithBookID(42, kPin, ReadCardModel::kDeviceCard);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->cardNo, kCard);
    EXPECT_EQ(device->validityDate, QStringLiteral("2027-01-01"));
    EXPECT_EQ(device->userPin, kPin);
    EXPECT_EQ(device->readCardType, ReadCardModel::kDeviceCard);
    EXPECT_FALSE(device->isExpired);

    EXPECT_FALSE(manager().readCardModelWithBookID(42, kPin, ReadCardModel::kEnterpriseCard));
    // Owning the book is not enough: bob has no card row, so nothing is found for him.
    EXPECT_FALSE(
        manager().readCardModelWithBookID(42, QStringLiteral("bob"), ReadCardModel::kDeviceCard));
    EXPECT_FALSE(manager().readCardModelWithBookID(43, kPin, ReadCardModel::kDeviceCard));

    // This kind is new for alice, so it is inserted beside her device card; the lookup must then
    // return the expired enterprise card and not the other.
    manager().addReadCard(
        card(QStringLiteral("2027-02-01"), ReadCardModel::kEnterpriseCard, kPin, true));
    const auto enterprise =
        manager().readCardModelWithBookID(42, kPin, ReadCardModel::kEnterpriseCard);
    ASSERT_TRUE(enterprise);
    EXPECT_EQ(enterprise->readCardType, ReadCardModel::kEnterpriseCard);
    EXPECT_TRUE(enterprise->isExpired);
}

TEST(RXDBManagerReadCard, ABookWithoutCardNumberHasNoCard) {
    ASSERT_TRUE(
        exec(QStringLiteral("INSERT INTO ebook (book_id, user_pin) VALUES (7, ?)"), {kPin}));
    manager().addReadCard(card(QStringLiteral("2027-01-01"), ReadCardModel::kDeviceCard));
    // The book's card number is NULL, which equals no number in a join, so the stored card is not
    // picked up.
    EXPECT_FALSE(manager().readCardModelWithBookID(7, kPin, ReadCardModel::kDeviceCard));
}

} // namespace rxdbmanagerreadcardtest
