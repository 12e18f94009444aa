#pragma once
// Reading store books on a read card, from the server's own records: which books the card
// catalogue holds ("card_catalogue"), the books each reader added to card reading
// ("card_reads", per signed-in reader, per visitor device, or per reader of a team service)
// and the readers a team reading service serves ("team_readers"). Rights come from the
// requester's cards in "read_cards" (or the team service), never from what a request says.

#include "tools/store-server/ApiRequest.h"

#include <QtCore/QString>

#include <optional>

namespace storeserver {

class ApiRegistry;
class Store;

class CardReading {
public:
    // Whose reading list a request addresses.
    enum class Owner { User, Device, Team };

    static constexpr char kUserKind[] = "user";
    static constexpr char kDeviceKind[] = "device";
    static constexpr char kTeamKind[] = "team";

    static void registerTables(ApiRegistry& registry);

    // The list owner's key: the signed-in reader's pin (user and team), or the device's
    // "uuid"; empty when the request has none.
    static QString ownerKey(const ApiRequest& request, Owner owner);
    static QString kindText(Owner owner);

    static bool inCatalogue(Store& store, qint64 bookId);
    // Whether the book is on the owner's card reading list.
    static bool added(Store& store, Owner owner, const QString& ownerKey, qint64 bookId);

    // What gives rights now: the owner's card in use, not past its end and under its book
    // limit (StoreReadCards), or the reader's team service while it lasts. Nothing when none.
    struct Card {
        QString cardNo;
        QString endDate;     // "yyyy-MM-dd"
        bool counted = true; // a card counts its books, a team service does not
    };
    static std::optional<Card> validCard(Store& store, const ApiRequest& request, Owner owner);
    // One more book read with the card.
    static bool countBook(Store& store, const Card& card);

    // Whether the caller of a book page (signed in, else as the device's visitor) holds a card
    // that reads the book now.
    static bool canReadOnCard(Store& store, const ApiRequest& request, qint64 bookId);
    static bool addedByCaller(Store& store, const ApiRequest& request, qint64 bookId);
};

} // namespace storeserver
