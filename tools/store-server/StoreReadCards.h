#pragma once
// The read cards of the card service (table read_cards): each belongs to a signed-in user or,
// bought as a visitor, to a device, runs from a start to an end date on the account area's day
// (AccountClock) and has a state (0 not yet activated, 1 and 3 waiting, 2 in use, 4 to 7 no
// longer valid). Every card-reading right of the gateway is decided here, from these rows,
// never from what a request claims.

#include <QtCore/QDate>
#include <QtCore/QString>

#include <optional>
#include <vector>

namespace storeserver {

class ApiRegistry;
class Store;

// The state of a card in use, the only one that gives rights.
inline constexpr qint64 kReadCardInUse = 2;

// Whose cards: the user's when `userId` is set, else the device's (cards bought as a visitor
// and not yet attached to an account).
struct ReadCardOwner {
    std::optional<qint64> userId;
    QString deviceId;
};

struct ReadCard {
    QString cardNo;
    qint64 amountType = 0; // 1 season, 2 half year, 3 year, 4 month, 5 trial week
    qint64 status = 0;
    QDate start;
    QDate end;
    qint64 ebookCount = 0; // books read with it so far
    qint64 topCount = 0;   // its book limit

    // Whether another book may be read with it.
    bool hasRoom() const { return ebookCount < topCount; }
};

// A card to add: number, kind, state and days.
struct NewReadCard {
    QString cardNo;
    qint64 amountType = 1;
    qint64 status = kReadCardInUse;
    QDate start;
    QDate end;
    qint64 faceMoney = 30;
    qint64 topCount = 10;
    qint64 ebookCount = 0;
};

class StoreReadCards {
public:
    static constexpr char kCardName[] = "Zest卡";

    // The table (the gateway functions and hooks are AccountCardsApi.cpp's).
    static void registerTables(ApiRegistry& registry);

    // The owner's cards, by end date then number; nothing when the store fails or the owner
    // names nobody (no user and an empty device id).
    static std::optional<std::vector<ReadCard>> cards(Store& store, const ReadCardOwner& owner);
    // The card that gives the owner card-reading rights today: in use and not ended (the end
    // day counts), the one ending last; nothing when there is none or the store fails. Its
    // book limit is the caller's to check (hasRoom).
    static std::optional<ReadCard> validCard(Store& store, const ReadCardOwner& owner);
    // One more book read with the card; false when the store fails or there is no such card.
    static bool countBook(Store& store, const QString& cardNo);
    // Adds the card to the owner; false when the number is taken, the owner names nobody or
    // the store fails.
    static bool grant(Store& store, const ReadCardOwner& owner, const NewReadCard& card);
};

} // namespace storeserver
