/*
 * Decides whether a reader may read a store book on a card, using only rows in the store. A
 * request is first reduced to an owner kind and a key, and that pair selects the reading list and
 * the card or team service that gives rights. Adding a book checks the catalogue, then the rights,
 * then the list, and counts the book on the card only after its row is stored. The methods keep no
 * state of their own, so each call reads the tables afresh.
 */
#include "tools/store-server/CardReading.h"

#include "tools/store-server/AccountClock.h"
#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/StoreReadCards.h"

namespace storeserver {

namespace cardreading {

// Year first and zero-padded, so comparing two dates as text orders them by time: "2024-09-30"
// sorts before "2024-10-01". The end_date test in validCard depends on this.
constexpr char kCardDateFormat[] = "yyyy-MM-dd";

QString today(Store& store) {
    return AccountClock::today(store).toString(QString::fromLatin1(kCardDateFormat));
}

} // namespace cardreading

void CardReading::registerTables(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS card_catalogue ("
                                     " book_id INTEGER PRIMARY KEY)"));
    // The UNIQUE key keeps a book once per list, while the same book may be on several owners'
    // lists. The growing id gives the lists their newest-first order.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS card_reads ("
                                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                     " owner_kind TEXT NOT NULL,"
                                     " owner TEXT NOT NULL,"
                                     " book_id INTEGER NOT NULL,"
                                     " card_no TEXT NOT NULL,"
                                     " UNIQUE (owner_kind, owner, book_id))"));
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS team_readers ("
                                     " user_pin TEXT PRIMARY KEY,"
                                     " service_no TEXT NOT NULL,"
                                     " end_date TEXT NOT NULL)"));
}

QString CardReading::ownerKey(const ApiRequest& request, Owner owner) {
    if (owner == Owner::Device) {
        return request.device.value(QStringLiteral("uuid")).toString();
    }
    // User and team lists share the pin as key, so only owner_kind keeps one reader's two lists
    // apart.
    return request.user ? request.user->pin : QString();
}

QString CardReading::kindText(Owner owner) {
    switch (owner) {
    case Owner::User:
        return QString::fromLatin1(kUserKind);
    case Owner::Device:
        return QString::fromLatin1(kDeviceKind);
    case Owner::Team:
        return QString::fromLatin1(kTeamKind);
    }
    return {};
}

bool CardReading::inCatalogue(Store& store, qint64 bookId) {
    return store.integer(QStringLiteral("SELECT COUNT(*) FROM card_catalogue WHERE book_id = ?"),
                         {bookId}) > 0;
}

bool CardReading::added(Store& store, Owner owner, const QString& ownerKey, qint64 bookId) {
    // An empty key means no owner, so the answer is false without a query.
    return !ownerKey.isEmpty() &&
           store.integer(QStringLiteral("SELECT COUNT(*) FROM card_reads WHERE owner_kind = ?"
                                        " AND owner = ? AND book_id = ?"),
                         {kindText(owner), ownerKey, bookId}) > 0;
}

std::optional<CardReading::Card> CardReading::validCard(Store& store, const ApiRequest& request,
                                                        Owner owner) {
    const QString key = ownerKey(request, owner);
    if (key.isEmpty()) {
        return std::nullopt;
    }
    if (owner == Owner::Team) {
        // The end date is inclusive: a service ending today still gives rights, one that ended
        // yesterday does not.
        const auto rows = store.query(QStringLiteral("SELECT service_no, end_date FROM team_readers"
                                                     " WHERE user_pin = ? AND end_date >= ?"),
                                      {key, cardreading::today(store)});
        if (!rows || rows->empty()) {
            return std::nullopt;
        }
        return Card{rows->front().value(QStringLiteral("service_no")).toString(),
                    rows->front().value(QStringLiteral("end_date")).toString(), false};
    }
    ReadCardOwner cardOwner;
    if (owner == Owner::User) {
        if (!request.user) {
            return std::nullopt;
        }
        cardOwner.userId = request.user->id;
    } else {
        cardOwner.deviceId = key;
    }
    const auto card = StoreReadCards::validCard(store, cardOwner);
    // A card at its book limit gives no rights, just like having no card.
    if (!card || !card->hasRoom()) {
        return std::nullopt;
    }
    return Card{card->cardNo, card->end.toString(QString::fromLatin1(cardreading::kCardDateFormat)),
                true};
}

bool CardReading::countBook(Store& store, const Card& card) {
    // A team service succeeds here without touching any card record; otherwise the result is that
    // of the card's count.
    return !card.counted || StoreReadCards::countBook(store, card.cardNo);
}

bool CardReading::canReadOnCard(Store& store, const ApiRequest& request, qint64 bookId) {
    if (!inCatalogue(store, bookId)) {
        return false;
    }
    const Owner owner = request.user ? Owner::User : Owner::Device;
    return validCard(store, request, owner).has_value();
}

bool CardReading::addedByCaller(Store& store, const ApiRequest& request, qint64 bookId) {
    // Same choice of owner as in canReadOnCard, so a signed-in caller's device and team lists are
    // not consulted.
    const Owner owner = request.user ? Owner::User : Owner::Device;
    return added(store, owner, ownerKey(request, owner), bookId);
}

} // namespace storeserver
