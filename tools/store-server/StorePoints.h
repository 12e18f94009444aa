#pragma once
// The points ledger: one balance per signed-in user, every change kept as a record (points
// earned > 0 or spent < 0, the kind and its text, the gift spent on, the moment), the days a
// user signed in, and the server's day, which tests move. Every points decision of the
// gateway goes through here, whatever the client claims.

#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <optional>
#include <vector>

namespace storeserver {

class ApiRegistry;
class Store;

class StorePoints {
public:
    // Kinds of records ("storeType") with the texts the records list shows ("storeTypeStr").
    enum Kind : qint64 {
        kLogin = 1,
        kSign = 2,
        kReadTime = 3,
        kComment = 4,
        kNotes = 5,
        kShare = 6,
        kBorrowShare = 7,
        kSignStreak = 8,
        kExchange = 9,
        kBorrow = 10
    };
    static QString kindText(qint64 kind);

    // Days in a row that earn the consecutive sign-in gift.
    static constexpr qint64 kStreakGiftDays = 7;

    struct Record {
        qint64 store = 0; // earned (> 0) or spent (< 0)
        qint64 storeType = 0;
        QString storeTypeStr;
        QString giftId;   // the gift spent on; empty for earned points
        QString giftName; // its name
        QString created;  // "yyyy-MM-dd HH:mm:ss" on the server's day
    };

    enum class Spend { Spent, TooFew, Failed };

    // The ledger's tables (the gateway functions and test hooks are PointsApi.cpp's).
    static void registerTables(ApiRegistry& registry);

    // The server's day: today, unless a test set another one.
    static QDate today(Store& store);
    // Sets the server's day; an invalid date goes back to the real one.
    static bool setToday(Store& store, const QDate& day);
    // "yyyy-MM-dd HH:mm:ss" of now on the server's day.
    static QString now(Store& store);

    // The user's points (0 when never written); nothing when the store fails.
    static std::optional<qint64> balance(Store& store, qint64 userId);
    // Sets the balance without a record (seeds and test hooks).
    static bool setBalance(Store& store, qint64 userId, qint64 points);
    // Adds `points` (> 0) with a record of `kind` about `ref` (a book, or 0); false when the
    // store fails (nothing added).
    static bool add(Store& store, qint64 userId, qint64 points, qint64 kind, qint64 ref = 0);
    // Takes `points` for the gift when the balance holds that much, with a record of `kind`
    // (kExchange for a gift, kBorrow for a borrow, the book's id as the gift); TooFew changes
    // nothing.
    static Spend spend(Store& store, qint64 userId, qint64 points, const QString& giftId,
                       const QString& giftName, qint64 kind = kExchange);
    // Whether the user has spent points on the gift before.
    static bool hasSpentOn(Store& store, qint64 userId, const QString& giftId);
    // Whether a record of `kind` about `ref` was written for the user on the server's day.
    static bool earnedToday(Store& store, qint64 userId, qint64 kind, qint64 ref = 0);

    // The user's records, newest first, page `page` (from 1) of `pageSize`; nothing when the
    // store fails.
    static std::optional<std::vector<Record>> records(Store& store, qint64 userId, qint64 page,
                                                      qint64 pageSize);
    static qint64 recordCount(Store& store, qint64 userId);

    // The sign-in days: whether the user signed in on the server's day, the days in a row up
    // to today (or yesterday when not yet today), and the sign-in of today (false when the
    // user had already signed in today: nothing written).
    static bool signedToday(Store& store, qint64 userId);
    static qint64 signStreak(Store& store, qint64 userId);
    static bool recordSign(Store& store, qint64 userId);
    // The consecutive sign-in record of the points index: {"signSuccession": true,
    // "signSuccessionMsg": days left until the next streak gift (text), "signSuccessionTimes":
    // days in a row}.
    static QVariantMap signSuccession(Store& store, qint64 userId);
    // Whether the consecutive sign-in gifts apply to the user (they do unless a test turned
    // them off).
    static bool streakOffered(Store& store, qint64 userId);
    static bool setStreakOffered(Store& store, qint64 userId, bool offered);
    // Marks the user signed in on each of the `days` days before the server's day.
    static bool addPastSigns(Store& store, qint64 userId, qint64 days);

    // Unread system messages of a user: kinds 1 read card, 3 points, 4 buy-and-borrow,
    // 5 sent book. The unread ones as {"detailType", "fromDesc", "time" or "createdStr"}.
    static bool addUnread(Store& store, qint64 userId, qint64 detailType, const QString& fromDesc);
    static std::optional<QVariantList> unread(Store& store, qint64 userId);
    static bool markRead(Store& store, qint64 userId, qint64 detailType);
};

} // namespace storeserver
