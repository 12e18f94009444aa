// Gift packs: claiming one ("receiveGiftPacks", enciphered), once per user while the pack's
// time and stock last.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/Store.h"

#include <QtCore/QDateTime>

namespace storeserver {

namespace {

constexpr char kReceiveGiftPacks[] = "receiveGiftPacks";
constexpr char kTimeFormat[] = "yyyy-MM-dd HH:mm:ss";
constexpr int kMaxId = 64;

// The claim outcomes the app tells apart.
constexpr char kReceived[] = "领取成功";
constexpr char kAlreadyReceivedCode[] = "23";
constexpr char kAlreadyReceived[] = "您已领取过了";
constexpr char kUnknownPackCode[] = "22";
constexpr char kUnknownPack[] = "礼包活动已失效";
constexpr char kNotStartedCode[] = "24";
constexpr char kNotStarted[] = "活动尚未开始";
constexpr char kEndedCode[] = "25";
constexpr char kEnded[] = "活动已结束";
constexpr char kSoldOutCode[] = "26";
constexpr char kSoldOut[] = "礼包被抢光了";

ApiReply failure(const char* code, const char* message) {
    return ApiReply::failure(QString::fromLatin1(code), QString::fromUtf8(message));
}

ApiReply receiveGiftPacks(const ApiRequest& request, ServerContext& context) {
    BodyFields body(request.body);
    const auto packId = body.text(QStringLiteral("giftPacksId"), kMaxId);
    body.text(QStringLiteral("uuid"), kMaxId * 2);
    body.text(QStringLiteral("unionId"), kMaxId);
    body.text(QStringLiteral("subunionId"), kMaxId);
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
    const qint64 claimed = context.store.integer(
        QStringLiteral("SELECT COUNT(*) FROM gift_claims WHERE user_id = ? AND pack_id = ?"),
        {request.user->id, *packId});
    if (claimed > 0) {
        return failure(kAlreadyReceivedCode, kAlreadyReceived);
    }
    const QString now = QDateTime::currentDateTime().toString(QString::fromLatin1(kTimeFormat));
    if (now < pack.value(QStringLiteral("begin_time")).toString()) {
        return failure(kNotStartedCode, kNotStarted);
    }
    if (now > pack.value(QStringLiteral("end_time")).toString()) {
        return failure(kEndedCode, kEnded);
    }
    const auto taken = context.store.query(
        QStringLiteral("UPDATE gift_packs SET stock = stock - 1 WHERE id = ? AND stock > 0"
                       " RETURNING id"),
        {*packId});
    if (!taken || taken->empty()) {
        return failure(kSoldOutCode, kSoldOut);
    }
    context.store.run(QStringLiteral("INSERT INTO gift_claims (user_id, pack_id) VALUES (?, ?)"),
                      {request.user->id, *packId});
    ApiReply reply = ApiReply::ok({{QStringLiteral("giftPacksId"), *packId}});
    reply.message = QString::fromUtf8(kReceived);
    return reply;
}

} // namespace

void registerGiftPackApi(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS gift_packs ("
                                     " id TEXT PRIMARY KEY, title TEXT NOT NULL,"
                                     " adv_desc TEXT NOT NULL, user_get_desc TEXT NOT NULL,"
                                     " begin_time TEXT NOT NULL, end_time TEXT NOT NULL,"
                                     " stock INTEGER NOT NULL)"));
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS gift_claims ("
                                     " user_id INTEGER NOT NULL REFERENCES users(id),"
                                     " pack_id TEXT NOT NULL REFERENCES gift_packs(id),"
                                     " PRIMARY KEY (user_id, pack_id))"));
    registry.addSeed([](ServerContext& context) {
        return context.store
            .run(
                QStringLiteral("INSERT OR IGNORE INTO gift_packs VALUES"
                               " (?, ?, ?, ?, '2020-01-01 00:00:00', '2099-12-31 23:59:59', 1000)"),
                {QStringLiteral("welcome"), QStringLiteral("新人礼包"),
                 QStringLiteral("新用户专享礼包"), QStringLiteral("领取后可在我的积分中查看")})
            .has_value();
    });
    registry.addSecureFunction({}, QString::fromLatin1(kReceiveGiftPacks), receiveGiftPacks);
}

} // namespace storeserver
