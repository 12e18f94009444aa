// Read cards of the card service: the user's cards ("myReadCard"), attaching the cards bought
// on this device as a visitor to the account ("syncCard"), and the order service's monthly
// card service that the card list asks for first ("chargeAndCard"; nobody has one here).

#include "tools/store-server/AccountClock.h"
#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"

namespace storeserver {

namespace {

constexpr char kDateFormat[] = "yyyy-MM-dd";
constexpr int kMaxText = 64;
constexpr qint64 kMaxDays = 3650;
constexpr qint64 kDefaultLength = 30;
constexpr int kFaceMoney = 30;
constexpr int kTopCount = 10;
constexpr char kTimeSuffix[] = "T00:00:00";
constexpr char kDateJoiner[] = "至";

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// The words of a card state, as the card list shows them.
QString statusText(int status) {
    switch (status) {
    case 0:
        return QStringLiteral("未激活");
    case 1:
    case 3:
        return QStringLiteral("待使用");
    case 2:
        return QStringLiteral("使用中");
    default:
        return QStringLiteral("已失效");
    }
}

QVariantMap cardEntry(const QVariantMap& row) {
    const QString start = row.value(QStringLiteral("start_date")).toString();
    const QString end = row.value(QStringLiteral("end_date")).toString();
    const int status = row.value(QStringLiteral("card_status")).toInt();
    return {
        {key("cardNo"), row.value(QStringLiteral("card_no"))},
        {key("cardName"), row.value(QStringLiteral("card_name"))},
        {key("amountType"), row.value(QStringLiteral("amount_type")).toString()},
        {key("faceMoney"), row.value(QStringLiteral("face_money"))},
        {key("ebookCount"), row.value(QStringLiteral("ebook_count"))},
        {key("topCount"), row.value(QStringLiteral("top_count"))},
        {key("statusDesc"), statusText(status)},
        {key("expiryDate"), QString(start + QString::fromUtf8(kDateJoiner) + end)},
        {key("serveStartTime"), QString(start + QString::fromLatin1(kTimeSuffix))},
        {key("serveEndTime"), QString(end + QString::fromLatin1(kTimeSuffix))},
        {key("cardStatus"), status},
    };
}

// "myReadCard" (card service): "readCardList" by end date, and "sysDate" (today).
ApiReply myReadCard(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    const auto rows = context.store.query(
        QStringLiteral("SELECT * FROM read_cards WHERE user_id = ? ORDER BY end_date, card_no"),
        {request.user->id});
    if (!rows) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    QVariantList cards;
    for (const QVariantMap& row : *rows) {
        cards.append(cardEntry(row));
    }
    return ApiReply::ok(
        {{key("readCardList"), cards},
         {key("sysDate"), AccountClock::today(context.store).toString(key(kDateFormat))}});
}

// "syncCard" (card service): the cards bought on this device ("uuid") as a visitor become
// the signed-in user's; "syncCount" says how many.
ApiReply syncCard(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    const auto rows = context.store.query(
        QStringLiteral("UPDATE read_cards SET user_id = ?, device_id = NULL"
                       " WHERE user_id IS NULL AND device_id = ? RETURNING card_no"),
        {request.user->id, request.device.value(key("uuid")).toString()});
    if (!rows) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    return ApiReply::ok({{key("syncCount"), qint64(rows->size())}});
}

// "chargeAndCard" (order service): the monthly card service, none here.
ApiReply chargeAndCard(const ApiRequest& request, ServerContext&) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    return ApiReply::ok({{key("serverAndCardDetailList"), QVariantList()}});
}

// POST /__test/account/read-card with "card_no", "user_name" or "device_id", "amount_type"
// (1-5), "status" (card state), "days" (the card ends that many days from today, may be
// negative) and "length" (days it runs; default 30).
ApiReply addReadCard(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto cardNo = fields.text(key("card_no"), kMaxText);
    const auto userName = fields.text(key("user_name"), kMaxText, false);
    const auto deviceId = fields.text(key("device_id"), kMaxText, false);
    const auto amountType = fields.integer(key("amount_type"), 1, 9);
    const auto status = fields.integer(key("status"), 0, 9);
    const auto days = fields.integer(key("days"), -kMaxDays, kMaxDays);
    const auto length = fields.integer(key("length"), 1, kMaxDays, false);
    if (!fields.ok() || userName.has_value() == deviceId.has_value()) {
        return ApiReply::parameterError();
    }
    const auto user = userName ? Sessions::findOrAddUser(context.store, *userName) : std::nullopt;
    const QDate end = AccountClock::today(context.store).addDays(*days);
    const QDate start = end.addDays(-length.value_or(kDefaultLength));
    const bool added =
        (!userName || user) &&
        context.store
            .run(QStringLiteral("INSERT INTO read_cards (card_no, user_id, device_id, amount_type,"
                                " card_name, face_money, top_count, card_status, start_date,"
                                " end_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {*cardNo, user ? QVariant(user->id) : QVariant(),
                  deviceId ? QVariant(*deviceId) : QVariant(), *amountType,
                  QStringLiteral("Zest卡"), kFaceMoney, kTopCount, *status,
                  start.toString(key(kDateFormat)), end.toString(key(kDateFormat))})
            .has_value();
    return added ? ApiReply::ok() : ApiReply::parameterError();
}

} // namespace

void registerAccountCardsApi(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS read_cards ("
                                     " card_no TEXT PRIMARY KEY,"
                                     " user_id INTEGER REFERENCES users(id),"
                                     " device_id TEXT,"
                                     " amount_type INTEGER NOT NULL,"
                                     " card_name TEXT NOT NULL,"
                                     " face_money INTEGER NOT NULL,"
                                     " ebook_count INTEGER NOT NULL DEFAULT 0,"
                                     " top_count INTEGER NOT NULL,"
                                     " card_status INTEGER NOT NULL,"
                                     " start_date TEXT NOT NULL,"
                                     " end_date TEXT NOT NULL)"));
    registry.addFunction(QStringLiteral("card"), QStringLiteral("myReadCard"), myReadCard);
    registry.addFunction(QStringLiteral("card"), QStringLiteral("syncCard"), syncCard);
    registry.addFunction(QStringLiteral("order"), QStringLiteral("chargeAndCard"), chargeAndCard);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/account/read-card"), addReadCard);
}

} // namespace storeserver
