// Gift packs: the packs on offer ("checkGiftPacks", in their offer order) and claiming one
// ("receiveGiftPacks", enciphered), once per user while the pack's time and stock last. Tests
// offer packs of their own and make a pack's claims answer a code of their choice (27 pack
// fault, 28 claim failed, 29 none left today) through /__test/gift-packs.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/Store.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <iterator>

namespace storeserver {

namespace {

constexpr char kReceiveGiftPacks[] = "receiveGiftPacks";
constexpr char kCheckGiftPacks[] = "checkGiftPacks";
// Fixed width with the largest unit first, so comparing two such texts as strings orders them by
// time.
constexpr char kTimeFormat[] = "yyyy-MM-dd HH:mm:ss";
// Bounds the length of ids and, in offerGiftPack, of the two time texts as well.
constexpr int kMaxId = 64;

// The claim outcomes the app tells apart.
constexpr char kReceived[] = "领取成功";
// This code is not in kForcedOutcomes, so offerGiftPack refuses it; it comes from a recorded
// claim.
constexpr char kAlreadyReceivedCode[] = "23";
constexpr char kAlreadyReceived[] = "您已领取过了";
// Also the answer when the pack lookup itself fails.
constexpr char kUnknownPackCode[] = "22";
constexpr char kUnknownPack[] = "礼包活动已失效";
constexpr char kNotStartedCode[] = "24";
constexpr char kNotStarted[] = "活动尚未开始";
constexpr char kEndedCode[] = "25";
constexpr char kEnded[] = "活动已结束";
constexpr char kSoldOutCode[] = "26";
constexpr char kSoldOut[] = "礼包被抢光了";
constexpr int kMaxText = 200;
constexpr qint64 kMaxStock = 1000000;
constexpr qint64 kMaxPosition = 1000;

// Claim outcomes a test may set for a pack, with the message each answers.
struct ForcedOutcome {
    const char* code;
    const char* message;
};
// Used twice: offerGiftPack accepts only the codes listed here, and receiveGiftPacks takes the
// message from here. A new forced code needs just a new row.
constexpr ForcedOutcome kForcedOutcomes[] = {
    {"22", kUnknownPack}, {"24", kNotStarted}, {"25", kEnded},           {"26", kSoldOut},
    {"27", "礼包异常"},   {"28", "领取失败"},  {"29", "今日礼包已抢光"},
};

// The messages are Chinese literals and must be read as UTF-8; the codes are plain digits.
ApiReply failure(const char* code, const char* message) {
    return ApiReply::failure(QString::fromLatin1(code), QString::fromUtf8(message));
}

// The order of the checks decides which answer wins: fields, login, pack, earlier claim, forced
// outcome, time window, stock. Stock is touched last, so a claim refused by an earlier check uses
// up nothing.
ApiReply receiveGiftPacks(const ApiRequest& request, ServerContext& context) {
    BodyFields body(request.body);
    const auto packId = body.text(QStringLiteral("giftPacksId"), kMaxId);
    // The values of these three fields go unused; they are read so that body.ok() covers them too.
    body.text(QStringLiteral("uuid"), kMaxId * 2);
    body.text(QStringLiteral("unionId"), kMaxId);
    body.text(QStringLiteral("subunionId"), kMaxId);
    // Must come before the first use of *packId, which holds a value only when the field was
    // accepted.
    if (!body.ok()) {
        return ApiReply::parameterError();
    }
    if (!request.user) {
        return ApiReply::needLogin();
    }
    const auto packs = context.store.query(
        QStringLiteral("SELECT begin_time, end_time, stock FROM gift_packs WHERE id = ?"),
        {*packId});
    if (!packs || packs->empty()) {
        return failure(kUnknownPackCode, kUnknownPack);
    }
    const QVariantMap& pack = packs->front();
    // The primary key of gift_claims allows one row per user and pack, so this is 0 or 1. It is
    // checked before the forced outcome and the time window: a user who has claimed still gets 23
    // after the pack has ended.
    const qint64 claimed = context.store.integer(
        QStringLiteral("SELECT COUNT(*) FROM gift_claims WHERE user_id = ? AND pack_id = ?"),
        {request.user->id, *packId});
    if (claimed > 0) {
        return failure(kAlreadyReceivedCode, kAlreadyReceived);
    }
    const auto forced = context.store.query(
        QStringLiteral("SELECT code FROM gift_pack_outcomes WHERE pack_id = ?"), {*packId});
    // Without a row, or when the lookup fails, the claim goes on to the ordinary checks.
    if (forced && !forced->empty()) {
        const QString code = forced->front().value(QStringLiteral("code")).toString();
        for (const ForcedOutcome& outcome : kForcedOutcomes) {
            if (code == QLatin1String(outcome.code)) {
                return failure(outcome.code, outcome.message);
            }
        }
    }
    // Local time of the server, so begin_time and end_time are read as local times too.
    const QString now = QDateTime::currentDateTime().toString(QString::fromLatin1(kTimeFormat));
    // A text comparison. Both ends belong to the window: a claim in the very second of begin_time
    // or end_time passes.
    if (now < pack.value(QStringLiteral("begin_time")).toString()) {
        return failure(kNotStartedCode, kNotStarted);
    }
    if (now > pack.value(QStringLiteral("end_time")).toString()) {
        return failure(kEndedCode, kEnded);
    }
    // Test and decrement are one statement, so stock can't drop below zero between a read and a
    // write. RETURNING gives a row only when one was updated: with stock 1 the first claim gets
    // the id and leaves 0, the next gets no row.
    const auto taken = context.store.query(
        QStringLiteral("UPDATE gift_packs SET stock = stock - 1 WHERE id = ? AND stock > 0"
                       " RETURNING id"),
        {*packId});
    // A failed statement is answered as sold out as well.
    if (!taken || taken->empty()) {
        return failure(kSoldOutCode, kSoldOut);
    }
    // Comes after the stock was taken, so a sold-out answer leaves no claim behind. This row is
    // what the count above finds on the next request.
    context.store.run(QStringLiteral("INSERT INTO gift_claims (user_id, pack_id) VALUES (?, ?)"),
                      {request.user->id, *packId});
    ApiReply reply = ApiReply::ok({{QStringLiteral("giftPacksId"), *packId}});
    // Replaces the message of the plain ok reply with the claim's own text.
    reply.message = QString::fromUtf8(kReceived);
    return reply;
}

// "checkGiftPacks" ("unionId", "subunionId"): "giftPacksList", every pack on offer in its
// offer order, whoever asks (which of them a user may still claim is the claim's answer).
ApiReply checkGiftPacks(const ApiRequest& request, ServerContext& context) {
    BodyFields body(request.body);
    body.text(QStringLiteral("unionId"), kMaxId);
    body.text(QStringLiteral("subunionId"), kMaxId);
    if (!body.ok()) {
        return ApiReply::parameterError();
    }
    // The join limits the list to packs with an offer row; equal positions fall back to the id,
    // which keeps the order stable. Offers matter to this list alone: receiveGiftPacks looks in
    // gift_packs, so a withdrawn pack can still be claimed by its id.
    const auto packs = context.store.query(
        QStringLiteral("SELECT p.id, p.title, p.adv_desc, p.user_get_desc, p.begin_time,"
                       " p.end_time, p.stock FROM gift_pack_offers o"
                       " JOIN gift_packs p ON p.id = o.pack_id ORDER BY o.position, p.id"));
    if (!packs) {
        return ApiReply::failure(QString::fromLatin1(replycode::kServerError));
    }
    // With nothing on offer the reply is a success with an empty list; only a failed query is an
    // error.
    QVariantList list;
    for (const QVariantMap& pack : *packs) {
        // The table has no creation time, so "created" repeats begin_time. "packsNum" is the stock
        // left now, since each claim lowers that column.
        list.append(QVariantMap{
            {QStringLiteral("id"), pack.value(QStringLiteral("id"))},
            {QStringLiteral("advDesc"), pack.value(QStringLiteral("adv_desc"))},
            {QStringLiteral("userGetDesc"), pack.value(QStringLiteral("user_get_desc"))},
            {QStringLiteral("beginTime"), pack.value(QStringLiteral("begin_time"))},
            {QStringLiteral("endTime"), pack.value(QStringLiteral("end_time"))},
            {QStringLiteral("created"), pack.value(QStringLiteral("begin_time"))},
            {QStringLiteral("packsNum"), pack.value(QStringLiteral("stock"))},
            {QStringLiteral("contentMap"),
             QVariantMap{{QStringLiteral("title"), pack.value(QStringLiteral("title"))}}}});
    }
    return ApiReply::ok({{QStringLiteral("giftPacksList"), list}});
}

// POST /__test/gift-packs: a pack ("id", "adv_desc", "user_get_desc", "begin_time",
// "end_time", "stock") made or replaced and offered at "position"; "code" (22, 24 to 29; empty
// for none) is what its claims answer from then on, after the once-per-user check.
ApiReply offerGiftPack(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto id = fields.text(QStringLiteral("id"), kMaxId);
    const auto adv = fields.textOrEmpty(QStringLiteral("adv_desc"), kMaxText);
    const auto userGet = fields.textOrEmpty(QStringLiteral("user_get_desc"), kMaxText);
    // The times get no format check here. Claims compare them as text, so the sender must use
    // kTimeFormat.
    const auto begin = fields.text(QStringLiteral("begin_time"), kMaxId);
    const auto end = fields.text(QStringLiteral("end_time"), kMaxId);
    // Zero is allowed and makes a pack that is sold out from the start.
    const auto stock = fields.integer(QStringLiteral("stock"), 0, kMaxStock);
    const auto position = fields.integer(QStringLiteral("position"), 0, kMaxPosition);
    // Optional, so it can be missing even when fields.ok() is true; hence the !code tests below.
    const auto code = fields.textOrEmpty(QStringLiteral("code"), 2, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    // A missing and an empty code both mean that no outcome is forced. This runs before the first
    // write, so a refused code changes nothing.
    const bool known = !code || code->isEmpty() ||
                       std::any_of(std::begin(kForcedOutcomes), std::end(kForcedOutcomes),
                                   [&](const ForcedOutcome& outcome) {
                                       return *code == QLatin1String(outcome.code);
                                   });
    if (!known) {
        return ApiReply::parameterError();
    }
    Store& store = context.store;
    // Each step runs only if the one before succeeded, and the pack comes first because the other
    // tables refer to it. A new pack gets its id as title; on conflict the title is left alone, so
    // replacing "welcome" keeps its name. The update keeps the row and its claims, so earlier
    // claimants still get 23. The old outcome is deleted first: a request without a code thereby
    // clears it, and a new code meets no existing row.
    const bool stored =
        store
            .run(QStringLiteral("INSERT INTO gift_packs (id, title, adv_desc, user_get_desc,"
                                " begin_time, end_time, stock) VALUES (?, ?, ?, ?, ?, ?, ?)"
                                " ON CONFLICT(id) DO UPDATE SET adv_desc = excluded.adv_desc,"
                                " user_get_desc = excluded.user_get_desc,"
                                " begin_time = excluded.begin_time, end_time = excluded.end_time,"
                                " stock = excluded.stock"),
                 {*id, *id, *adv, *userGet, *begin, *end, *stock})
            .has_value() &&
        store
            .run(QStringLiteral("INSERT OR REPLACE INTO gift_pack_offers (pack_id, position)"
                                " VALUES (?, ?)"),
                 {*id, *position})
            .has_value() &&
        store.run(QStringLiteral("DELETE FROM gift_pack_outcomes WHERE pack_id = ?"), {*id})
            .has_value() &&
        (!code || code->isEmpty() ||
         store
             .run(QStringLiteral("INSERT INTO gift_pack_outcomes (pack_id, code) VALUES (?, ?)"),
                  {*id, *code})
             .has_value());
    return stored ? ApiReply::ok()
                  : ApiReply::failure(QString::fromLatin1(replycode::kServerError));
}

// DELETE /__test/gift-packs: nothing on offer any more (packs and claims stay).
ApiReply withdrawGiftPacks(const ApiRequest&, ServerContext& context) {
    // Forced outcomes stay too, and apply again once the pack is offered without being replaced or
    // claimed by id.
    return context.store.run(QStringLiteral("DELETE FROM gift_pack_offers")).has_value()
               ? ApiReply::ok()
               : ApiReply::failure(QString::fromLatin1(replycode::kServerError));
}

} // namespace

void registerGiftPackApi(ApiRegistry& registry) {
    // Registered first, as the three other tables refer to gift_packs.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS gift_packs ("
                                     " id TEXT PRIMARY KEY, title TEXT NOT NULL,"
                                     " adv_desc TEXT NOT NULL, user_get_desc TEXT NOT NULL,"
                                     " begin_time TEXT NOT NULL, end_time TEXT NOT NULL,"
                                     " stock INTEGER NOT NULL)"));
    // The double primary key is the once-per-user rule in the database itself.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS gift_claims ("
                                     " user_id INTEGER NOT NULL REFERENCES users(id),"
                                     " pack_id TEXT NOT NULL REFERENCES gift_packs(id),"
                                     " PRIMARY KEY (user_id, pack_id))"));
    registry.addSeed([](ServerContext& context) {
        // The values carry no column names, so they must follow the column order of gift_packs. OR
        // IGNORE keeps an existing welcome pack with whatever stock it has left.
        return context.store
            .run(
                QStringLiteral("INSERT OR IGNORE INTO gift_packs VALUES"
                               " (?, ?, ?, ?, '2020-01-01 00:00:00', '2099-12-31 23:59:59', 1000)"),
                {QStringLiteral("welcome"), QStringLiteral("新人礼包"),
                 QStringLiteral("新用户专享礼包"), QStringLiteral("领取后可在我的积分中查看")})
            .has_value();
    });
    // Offers and test outcomes live in tables of their own, so a data folder made before
    // them keeps working.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS gift_pack_offers ("
                                     " pack_id TEXT PRIMARY KEY REFERENCES gift_packs(id),"
                                     " position INTEGER NOT NULL)"));
    // With pack_id as primary key a pack has at most one forced code.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS gift_pack_outcomes ("
                                     " pack_id TEXT PRIMARY KEY REFERENCES gift_packs(id),"
                                     " code TEXT NOT NULL)"));
    // Every start, so a data folder made before offers exist offers the welcome pack too.
    registry.addStartTask([](ServerContext& context) {
        // Selecting from gift_packs adds nothing when the welcome pack is missing. An offer
        // already there keeps its position; one withdrawn by a test comes back at the next start.
        // Position 1 leaves 0 free for a pack listed ahead of it.
        return context.store
            .run(QStringLiteral("INSERT OR IGNORE INTO gift_pack_offers"
                                " SELECT id, 1 FROM gift_packs WHERE id = ?"),
                 {QStringLiteral("welcome")})
            .has_value();
    });
    // Claims are registered as a secure function, the list as a plain one.
    registry.addSecureFunction({}, QString::fromLatin1(kReceiveGiftPacks), receiveGiftPacks);
    registry.addFunction({}, QString::fromLatin1(kCheckGiftPacks), checkGiftPacks);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/gift-packs"), offerGiftPack);
    registry.addTestHook(QStringLiteral("DELETE"), QStringLiteral("/gift-packs"),
                         withdrawGiftPacks);
}

} // namespace storeserver
