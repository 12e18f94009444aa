// Points: the login points, the daily sign-in with its streak gifts and reward target, the
// reading time that earns points, the claims for reading, reviews, notes and shares, and the
// unread system messages. Every amount and every once-a-day rule is the ledger's
// (StorePoints.h), whatever the client sends. Test hooks under /__test/points/ set a user's
// points, streak and reward target, the server's day and unread messages.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/StoreBooks.h"
#include "tools/store-server/StorePoints.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace storeserver {

namespace pointsapi {

// What each way of earning gives.
constexpr qint64 kLoginPoints = 5;
// signGetScore sends this number as "getScore" on its own; a streak gift won by the same sign-in
// is not added to it.
constexpr qint64 kSignPoints = 5;
// kStreakGiftName spells the same 50 out for the reader, so the two must change together.
constexpr qint64 kStreakGiftPoints = 50;
constexpr qint64 kReadTimePoints = 10;
constexpr qint64 kCommentPoints = 10;
constexpr qint64 kNotesPoints = 5;
constexpr qint64 kSharePoints = 5;
constexpr qint64 kBorrowSharePoints = 5;
// Minutes of reading that earn points.
constexpr qint64 kReadMinutes = 30;
// The longest reading time a claim may state, one whole day: 24 * 60 = 1440 minutes, so 1441 is a
// parameter error rather than a long read.
constexpr qint64 kMaxMinutes = 24 * 60;

// The refusals the app tells apart.
constexpr char kSignClosedCode[] = "55";
// Used both by the check before signing and by the sign-in itself, so the app meets one code and
// one text whichever call finds the day already signed.
constexpr char kSignClosed[] = "今天已经签过到了";
constexpr char kAlreadyClaimedCode[] = "59";
constexpr char kAlreadyClaimed[] = "今天已经领取过了";
constexpr char kTooShortCode[] = "60";
constexpr char kTooShort[] = "阅读时长不足";
constexpr char kStreakGiftGone[] = "连续签到奖励已发完";
constexpr char kStreakGiftName[] = "50积分";
// Sent as "signSuccessionGiftId" when a streak gift is due, even if none is left; 0 in that field
// means that no gift was due.
constexpr qint64 kStreakGiftId = 1;

// Names a row of points_settings, where the number is kept as text; streakGiftStock casts it back
// when reading.
constexpr char kStreakStockSetting[] = "streak_gift_stock";
// The user's id completes the name, so each user has a row of their own: user 12 reads and writes
// "reward_target:12".
constexpr char kTargetSettingPrefix[] = "reward_target:";
constexpr int kMaxText = 256;
constexpr int kMaxTarget = 4096;
constexpr qint64 kMaxPastDays = 400;

// Latin-1 is enough for field names, codes and setting names, which are plain ASCII. The Chinese
// texts must go through QString::fromUtf8 instead, or each byte would become a character of its
// own.
QString key(const char* name) {
    return QString::fromLatin1(name);
}

ApiReply refusal(const char* code, const char* message) {
    return ApiReply::failure(key(code), QString::fromUtf8(message));
}

ApiReply serverError() {
    return ApiReply::failure(key(replycode::kServerError));
}

// Answers the points just given, not the user's new balance.
ApiReply granted(qint64 points) {
    return ApiReply::ok({{key("getScore"), points}});
}

// The reward target stored for the user, as the reply's "data"; nothing when none.
std::optional<QVariantMap> rewardTarget(Store& store, qint64 userId) {
    const auto rows =
        store.query(QStringLiteral("SELECT value FROM points_settings WHERE name = ?"),
                    {QString(key(kTargetSettingPrefix) + QString::number(userId))});
    // A failed query and a missing row are treated alike: the sign-in still succeeds and its reply
    // just has no "data".
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    const QJsonDocument json =
        QJsonDocument::fromJson(rows->front().value(QStringLiteral("value")).toString().toUtf8());
    // Text that does not parse gives a null document, which is no object either, so broken JSON,
    // an array and an empty value all end here.
    if (!json.isObject()) {
        return std::nullopt;
    }
    return json.object().toVariantMap();
}

qint64 streakGiftStock(Store& store) {
    // The value column holds text, hence the cast. The fallback -1 is also the value for a stock
    // without end, so gifts are unlimited until setStreakGiftStock has stored a number.
    return store.integer(QStringLiteral("SELECT CAST(value AS INTEGER) FROM points_settings"
                                        " WHERE name = ?"),
                         {key(kStreakStockSetting)}, -1);
}

// A claim once a day per user (and book, when `ref` is one).
ApiReply claimOncePerDay(const ApiRequest& request, ServerContext& context, qint64 kind,
                         qint64 points, qint64 ref = 0) {
    // Handlers that read body fields check them before calling this, so a signed-out request with
    // bad fields gets the parameter error and not the login answer.
    if (!request.user) {
        return ApiReply::needLogin();
    }
    Store& store = context.store;
    // The question uses the same kind and ref that the record below is written with; if the two
    // differed, a second claim on the same day would not be noticed. A ref of 0 stands for a claim
    // about no book and cannot meet a real one, since bookIdOf takes ids from 1.
    if (StorePoints::earnedToday(store, request.user->id, kind, ref)) {
        return refusal(kAlreadyClaimedCode, kAlreadyClaimed);
    }
    return StorePoints::add(store, request.user->id, points, kind, ref) ? granted(points)
                                                                        : serverError();
}

// The lower bound of 1 keeps 0 free as the "no book" ref of claimOncePerDay. The result is empty
// when the field is missing or out of range, so callers test body.ok() before reading it.
std::optional<qint64> bookIdOf(BodyFields& body, const char* name) {
    return body.integer(key(name), 1, StoreBooks::kMaxId);
}

// The first call of a day answers the points; a later one that day gets the "already claimed"
// refusal, which the app has to expect as a normal answer.
ApiReply checkAndSaveLoginScore(const ApiRequest& request, ServerContext& context) {
    return claimOncePerDay(request, context, StorePoints::kLogin, kLoginPoints);
}

// Only looks and records nothing. signGetScore does not rely on this answer but decides again
// through recordSign.
ApiReply checkSignScore(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    if (StorePoints::signedToday(context.store, request.user->id)) {
        return refusal(kSignClosedCode, kSignClosed);
    }
    return ApiReply::ok();
}

ApiReply signGetScore(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    Store& store = context.store;
    const qint64 userId = request.user->id;
    // The day is recorded before any points are given, so a repeated sign-in stops here and earns
    // neither the daily points nor a second streak gift.
    if (!StorePoints::recordSign(store, userId)) {
        return refusal(kSignClosedCode, kSignClosed);
    }
    if (!StorePoints::add(store, userId, kSignPoints, StorePoints::kSign)) {
        return serverError();
    }
    // Every successful sign-in carries these three keys; this is their content on a day without a
    // streak gift.
    QVariantMap succession{{key("signSuccessionGiftId"), 0},
                           {key("signSuccessionGiftSuccess"), false},
                           {key("signSuccessionGiftMsg"), QString()}};
    // Read after recordSign, so that the day just signed can count towards the streak.
    const qint64 streak = StorePoints::signStreak(store, userId);
    // The test for a streak above 0 is needed because 0 % n is 0 as well. The gift returns at each
    // multiple of the period: with a period of 7, days 7 and 14 qualify and day 8 does not.
    if (StorePoints::streakOffered(store, userId) && streak > 0 &&
        streak % StorePoints::kStreakGiftDays == 0) {
        const qint64 stock = streakGiftStock(store);
        // A stock of 0 stops the expression before add, so no points are written once the gifts
        // have run out. Both a positive stock and the endless -1 go on to add.
        const bool given = stock != 0 && StorePoints::add(store, userId, kStreakGiftPoints,
                                                          StorePoints::kSignStreak);
        // Only a counted stock goes down, and only after the points were added: 3 becomes "2", and
        // 1 becomes "0", after which the next reader is told the gifts are gone. An endless -1 has
        // to stay as it is.
        if (given && stock > 0) {
            store.run(QStringLiteral("UPDATE points_settings SET value = ? WHERE name = ?"),
                      {QString::number(stock - 1), key(kStreakStockSetting)});
        }
        // Replaces the default also when nothing was given, so the app can tell "due but gone" (id
        // 1, success false) from "not due" (id 0).
        succession = {{key("signSuccessionGiftId"), kStreakGiftId},
                      {key("signSuccessionGiftSuccess"), given},
                      {key("signSuccessionGiftMsg"),
                       QString::fromUtf8(given ? kStreakGiftName : kStreakGiftGone)}};
        // The message is filed as detailType 3, one of the kinds updateUnread can mark as read.
        // For a streak of 7 it reads "连续签到7天，获得50积分". Its result is not checked, so the reply does
        // not depend on the message being stored.
        if (given) {
            StorePoints::addUnread(store, userId, 3,
                                   QStringLiteral("连续签到%1天，获得%2")
                                       .arg(streak)
                                       .arg(QString::fromUtf8(kStreakGiftName)));
        }
    }
    // "getScore" stays at 5 even on a gift day; the 50 extra points appear only in the text within
    // "signSuccessionResult".
    QVariantMap fields{{key("getScore"), kSignPoints}, {key("signSuccessionResult"), succession}};
    if (const auto target = rewardTarget(store, userId)) {
        fields.insert(key("data"), *target);
    }
    return ApiReply::ok(fields);
}

// Tells the app the same kReadMinutes that readTimeGetScore enforces, so changing the constant
// moves both. It needs no signed-in user.
ApiReply readGetTime(const ApiRequest&, ServerContext&) {
    return ApiReply::ok({{key("read_time"), kReadMinutes}});
}

ApiReply readTimeGetScore(const ApiRequest& request, ServerContext& context) {
    BodyFields body(request.body);
    const auto bookId = bookIdOf(body, "bookId");
    const auto minutes = body.integer(key("readTime"), 0, kMaxMinutes);
    if (!body.ok()) {
        return ApiReply::parameterError();
    }
    // The limit itself is enough: 29 minutes are refused, 30 are accepted. More minutes earn no
    // more points.
    if (*minutes < kReadMinutes) {
        return refusal(kTooShortCode, kTooShort);
    }
    // With the book as ref each book has its own daily claim: half an hour in each of two books
    // gives 10 + 10 points, while a second claim for the first book is refused.
    return claimOncePerDay(request, context, StorePoints::kReadTime, kReadTimePoints, *bookId);
}

// A claim about one book, once a day per book.
Handler bookClaim(qint64 kind, qint64 points, const char* field) {
    // The handler is kept by the registry after bookClaim has returned, so everything is captured
    // by value. For `field` that copies only the pointer: pass a string literal or other text that
    // lives as long as the handler.
    return [kind, points, field](const ApiRequest& request, ServerContext& context) {
        BodyFields body(request.body);
        const auto bookId = bookIdOf(body, field);
        if (!body.ok()) {
            return ApiReply::parameterError();
        }
        return claimOncePerDay(request, context, kind, points, *bookId);
    };
}

// Passes no ref, so there is one such claim a day whatever was shared, unlike
// "buyBorrowShareGetScore", which counts per book.
ApiReply shareGetScore(const ApiRequest& request, ServerContext& context) {
    return claimOncePerDay(request, context, StorePoints::kShare, kSharePoints);
}

ApiReply getUnread(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    const auto messages = StorePoints::unread(context.store, request.user->id);
    // Only a missing result is a server error; an empty list of messages is still a result and is
    // answered as ok.
    return messages ? ApiReply::ok({{key("unreadMessage"), *messages}}) : serverError();
}

ApiReply updateUnread(const ApiRequest& request, ServerContext& context) {
    BodyFields body(request.body);
    const auto kind = body.integer(key("detailType"), 1, 5);
    // Kind 2 lies inside the range but is refused here. The order matters: *kind may be read only
    // once body.ok() has shown that it holds a value.
    if (!body.ok() || *kind == 2) {
        return ApiReply::parameterError();
    }
    if (!request.user) {
        return ApiReply::needLogin();
    }
    return StorePoints::markRead(context.store, request.user->id, *kind) ? ApiReply::ok()
                                                                         : serverError();
}

// ---- Test hooks ----

std::optional<SignedInUser> hookUser(BodyFields& fields, ServerContext& context) {
    // A name not yet known is added as a user, so a test can set up a reader without registering
    // one first. The caller's `fields` is passed by reference, so a missing name also makes its
    // fields.ok() false.
    const auto name = fields.text(key("user_name"), kMaxText);
    return name ? Sessions::findOrAddUser(context.store, *name) : std::nullopt;
}

// POST /points/user with "user_name" and any of "points" (the balance, no record),
// "streak" (0 or 1: whether streak gifts apply), "past_signs" (days signed in before today)
// and "reward_target" (a JSON object the sign-in answers as "data"; "" for none).
ApiReply setUserPoints(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto user = hookUser(fields, context);
    // The last argument `false` makes a field optional: when absent it stays empty without
    // spoiling fields.ok(), and the steps below skip it.
    const auto points = fields.integer(key("points"), 0, 1'000'000'000, false);
    const auto streak = fields.integer(key("streak"), 0, 1, false);
    const auto pastSigns = fields.integer(key("past_signs"), 0, kMaxPastDays, false);
    const auto target = fields.textOrEmpty(key("reward_target"), kMaxTarget, false);
    if (!fields.ok() || !user) {
        return ApiReply::parameterError();
    }
    Store& store = context.store;
    const qint64 userId = user->id;
    // An absent field counts as done, and each later step runs only if those before it succeeded.
    bool done = !points || StorePoints::setBalance(store, userId, *points);
    done = done && (!streak || StorePoints::setStreakOffered(store, userId, *streak != 0));
    done = done && (!pastSigns || StorePoints::addPastSigns(store, userId, *pastSigns));
    // An absent target leaves the stored one alone, while an empty one deletes it.
    if (done && target) {
        const QString name = key(kTargetSettingPrefix) + QString::number(userId);
        // The text is parsed before it is stored, so that rewardTarget later finds an object; an
        // array or broken JSON makes the hook fail. The upsert replaces an earlier target, as the
        // name is the row's key.
        done = target->isEmpty()
                   ? store.run(QStringLiteral("DELETE FROM points_settings WHERE name = ?"), {name})
                         .has_value()
                   : QJsonDocument::fromJson(target->toUtf8()).isObject() &&
                         store
                             .run(QStringLiteral("INSERT INTO points_settings (name, value)"
                                                 " VALUES (?, ?) ON CONFLICT(name) DO UPDATE"
                                                 " SET value = excluded.value"),
                                  {name, *target})
                             .has_value();
    }
    // Answers a parameter error for any step that failed, also when the store and not the input
    // was the cause.
    return done ? ApiReply::ok() : ApiReply::parameterError();
}

// GET /points/user?user_name=: "points", "records" (how many) and "signed" (today).
ApiReply readUserPoints(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto user = hookUser(fields, context);
    if (!fields.ok() || !user) {
        return ApiReply::parameterError();
    }
    Store& store = context.store;
    // Read first because it decides between the answer and a server error; the record count and
    // today's sign-in only fill the reply.
    const auto points = StorePoints::balance(store, user->id);
    return points ? ApiReply::ok({{key("points"), *points},
                                  {key("records"), StorePoints::recordCount(store, user->id)},
                                  {key("signed"), StorePoints::signedToday(store, user->id)}})
                  : serverError();
}

// POST /points/day with "day" ("yyyy-MM-dd", or "" for the real day).
ApiReply setDay(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto day = fields.textOrEmpty(key("day"), kMaxText);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    // Empty text gives an invalid date, which is passed on to setToday to mean the real day. Hence
    // only text that is not empty is refused for an invalid date, such as "2023-02-30".
    const QDate date = QDate::fromString(*day, QStringLiteral("yyyy-MM-dd"));
    if (!day->isEmpty() && !date.isValid()) {
        return ApiReply::parameterError();
    }
    return StorePoints::setToday(context.store, date) ? ApiReply::ok() : serverError();
}

// POST /points/unread with "user_name", "detailType" (1..5) and "fromDesc".
ApiReply addUnread(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto user = hookUser(fields, context);
    // Takes the whole range, including the kind 2 that updateUnread refuses to mark as read.
    const auto kind = fields.integer(key("detailType"), 1, 5);
    const auto desc = fields.text(key("fromDesc"), kMaxText);
    if (!fields.ok() || !user) {
        return ApiReply::parameterError();
    }
    return StorePoints::addUnread(context.store, user->id, *kind, *desc) ? ApiReply::ok()
                                                                         : serverError();
}

// POST /points/streak-gifts with "stock": how many streak gifts are left (-1: no end).
ApiReply setStreakGiftStock(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    // -1 is let through as the endless stock, 0 makes the next streak gift "gone", and a positive
    // number is counted down by signGetScore.
    const auto stock = fields.integer(key("stock"), -1, 1'000'000);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    return context.store
                   .run(QStringLiteral("INSERT INTO points_settings (name, value) VALUES (?, ?)"
                                       " ON CONFLICT(name) DO UPDATE SET value = excluded.value"),
                        {key(kStreakStockSetting), QString::number(*stock)})
                   .has_value()
               ? ApiReply::ok()
               : serverError();
}

// The seeded reader "plainuser" starts with points and a few records, earned and spent.
bool seedPoints(ServerContext& context) {
    // Adds up to 100 + 5 - 30 = 75 points. The spending is filed under "seed-bookmark", not under
    // the id "bookmark" of the gift list, so it does not count as having taken that gift.
    Store& store = context.store;
    const auto user = Sessions::findOrAddUser(store, QStringLiteral("plainuser"));
    return user && StorePoints::add(store, user->id, 100, StorePoints::kSignStreak) &&
           StorePoints::add(store, user->id, 5, StorePoints::kSign) &&
           StorePoints::spend(store, user->id, 30, QStringLiteral("seed-bookmark"),
                              QStringLiteral("书签")) == StorePoints::Spend::Spent;
}

} // namespace pointsapi

void registerPointsApi(ApiRegistry& registry) {
    // The ledger's tables are registered ahead of the seed that writes to them.
    StorePoints::registerTables(registry);
    registry.addSeed(pointsapi::seedPoints);
    const QString general;
    registry.addFunction(general, QStringLiteral("checkAndSaveLoginScore"),
                         pointsapi::checkAndSaveLoginScore);
    registry.addFunction(general, QStringLiteral("checkSignScore"), pointsapi::checkSignScore);
    registry.addFunction(general, QStringLiteral("signGetScore"), pointsapi::signGetScore);
    registry.addFunction(general, QStringLiteral("readGetTime"), pointsapi::readGetTime);
    registry.addFunction(general, QStringLiteral("readTimeGetScore"), pointsapi::readTimeGetScore);
    // Reviews and notes share one handler and differ in kind, so on the same day the same book can
    // earn both: 10 + 5 points.
    registry.addFunction(
        general, QStringLiteral("commentGetScore"),
        pointsapi::bookClaim(StorePoints::kComment, pointsapi::kCommentPoints, "bookId"));
    registry.addFunction(
        general, QStringLiteral("notesGetScore"),
        pointsapi::bookClaim(StorePoints::kNotes, pointsapi::kNotesPoints, "bookId"));
    registry.addFunction(general, QStringLiteral("shareGetScore"), pointsapi::shareGetScore);
    // This claim names its book "ebookId", where the two above use "bookId"; with the wrong name
    // the request fails as a parameter error.
    registry.addFunction(
        general, QStringLiteral("buyBorrowShareGetScore"),
        pointsapi::bookClaim(StorePoints::kBorrowShare, pointsapi::kBorrowSharePoints, "ebookId"));
    registry.addFunction(general, QStringLiteral("getUnread"), pointsapi::getUnread);
    registry.addFunction(general, QStringLiteral("updateUnread"), pointsapi::updateUnread);
    const QString post = QStringLiteral("POST");
    registry.addTestHook(post, QStringLiteral("/points/user"), pointsapi::setUserPoints);
    registry.addTestHook(QStringLiteral("GET"), QStringLiteral("/points/user"),
                         pointsapi::readUserPoints);
    registry.addTestHook(post, QStringLiteral("/points/day"), pointsapi::setDay);
    registry.addTestHook(post, QStringLiteral("/points/unread"), pointsapi::addUnread);
    registry.addTestHook(post, QStringLiteral("/points/streak-gifts"),
                         pointsapi::setStreakGiftStock);
}

} // namespace storeserver
