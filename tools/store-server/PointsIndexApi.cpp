// The points page's calls on the points ledger (StorePoints): the points index
// ("myScoreIndex": the gifts with whether the user has taken each, the total, whether today's
// sign-in is open, the lucky draw and the consecutive sign-in record), the records page by page
// ("lastWeekScore"), and exchanging points for a gift ("getGiftByScore"), which the ledger
// decides whatever the client has checked. Also the exchange rules page "/jifenshuoming.html",
// the gifts' pictures, and test hooks that empty or extend the gift list.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/CoverPainter.h"
#include "tools/store-server/HtmlPage.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/StorePoints.h"

namespace storeserver {

namespace pointsindex {

constexpr char kMyScoreIndex[] = "myScoreIndex";
constexpr char kLastWeekScore[] = "lastWeekScore";
constexpr char kGetGiftByScore[] = "getGiftByScore";
constexpr char kRulesPath[] = "/jifenshuoming.html";
// Used for registering the page and for building "logoAll" in myScoreIndex, so the links in the
// gift list follow when it changes.
constexpr char kPicturePath[] = "/points/gift.png";
// The feature switch of the lucky draw on the points page (1 offered, 0 not).
constexpr char kLotterySwitch[] = "scoreLottery";

// Gift kinds: an ordinary gift (taken once), a gift the list never shows, a lucky-draw chance
// (taken again and again, only while the draw is offered).
constexpr qint64 kOrdinaryGift = 1;
// myScoreIndex does not filter by kind: such a gift is in its reply too, and "giftType" is what
// tells it apart.
constexpr qint64 kHiddenGift = 6;
constexpr qint64 kLotteryGift = 7;

// Also the answer for a lucky-draw chance while the draw is switched off, so the app sees no
// difference between a closed draw and an unknown gift.
constexpr char kUnknownGiftCode[] = "56";
constexpr char kUnknownGift[] = "兑换礼物不存在";
constexpr char kTooFewCode[] = "57";
constexpr char kTooFew[] = "积分不足";
constexpr char kTakenCode[] = "58";
constexpr char kTaken[] = "已经兑换过，不能重复兑换";
constexpr char kExchanged[] = "兑换成功";

constexpr int kMaxGiftId = 64;
constexpr int kMaxName = 64;
constexpr qint64 kMaxPage = 1'000'000;
// Together with the lower bound of 1 in lastWeekScore this limits one reply to 100 records and
// keeps the page size from being 0, by which the page count is divided.
constexpr qint64 kMaxPageSize = 100;
// The test hooks use this bound for prices, for the sort position and for the points earned in one
// call.
constexpr qint64 kMaxPrice = 1'000'000;

constexpr char kRulesTitle[] = "积分兑换说明";
// The numbers in this text are written by hand: the 5 points for login and for sign-in repeat
// kLoginPoints and kSignPoints of PointsApi.cpp, and the 7 days stand for the streak period.
// Change them together.
constexpr char kRulesBody[] =
    "<h3>如何获得积分</h3>"
    "<ul><li>每天登录：5积分</li><li>每日签到：5积分，连续签到7天另有礼包</li>"
    "<li>阅读达到时长、写书评、做笔记、分享：各有积分</li></ul>"
    "<h3>如何使用积分</h3>"
    "<ul><li>在“奖品兑换”中选择礼品，积分足够时即可兑换</li>"
    "<li>每件礼品限兑换一次，抽奖机会可多次兑换</li>"
    "<li>积分以服务器记录为准</li></ul>";

// For ASCII names and codes only; the Chinese texts go through QString::fromUtf8.
QString key(const char* latin1) {
    return QString::fromLatin1(latin1);
}

ApiReply failure(const char* code, const char* message) {
    return ApiReply::failure(key(code), QString::fromUtf8(message));
}

bool lotteryOffered(ServerContext& context) {
    // A switch that has no row counts as offered through the fallback 1, and any value but 0
    // counts as on.
    return context.store.integer(QStringLiteral("SELECT value FROM switches WHERE name = ?"),
                                 {key(kLotterySwitch)}, 1) != 0;
}

// Whether the user may take the gift (again): a lucky-draw chance any number of times, any
// other gift once.
bool taken(ServerContext& context, qint64 userId, const QString& giftId, qint64 giftType) {
    // True means the gift can no longer be taken. For a lucky-draw chance the ledger is not even
    // asked, so its earlier exchanges never block a new one; any other kind is blocked by one
    // spending recorded under the gift's id.
    return giftType != kLotteryGift && StorePoints::hasSpentOn(context.store, userId, giftId);
}

ApiReply myScoreIndex(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    const qint64 userId = request.user->id;
    const auto total = StorePoints::balance(context.store, userId);
    // Ordering by id after sort gives gifts with the same sort value a fixed order, so the list
    // does not shift between calls.
    const auto rows = context.store.query(
        QStringLiteral("SELECT id, gift_type, name, description, store FROM score_gifts"
                       " ORDER BY sort, id"));
    // Either result missing fails the whole page, so a store error is not shown as a balance of 0
    // or an empty gift list.
    if (!total || !rows) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    QVariantList gifts;
    for (const QVariantMap& row : *rows) {
        const QString id = row.value(QStringLiteral("id")).toString();
        const qint64 type = row.value(QStringLiteral("gift_type")).toLongLong();
        // "store" is the price in points, the same column getGiftByScore charges. "exchange" is
        // true once the gift is taken, and so always false for a lucky-draw chance. "logoAll" is a
        // full address built on the origin of this request, with the id that giftPicture looks up.
        gifts.append(QVariantMap{
            {QStringLiteral("id"), id},
            {QStringLiteral("giftType"), type},
            {QStringLiteral("giftName"), row.value(QStringLiteral("name"))},
            {QStringLiteral("desc"), row.value(QStringLiteral("description"))},
            {QStringLiteral("store"), row.value(QStringLiteral("store")).toLongLong()},
            {QStringLiteral("logoAll"),
             QString(request.origin() + key(kPicturePath) + QStringLiteral("?id=") + id)},
            {QStringLiteral("exchange"), taken(context, userId, id, type)}});
    }
    // "isSign" is the opposite of signedToday: true while today's sign-in is still open.
    return ApiReply::ok(
        {{QStringLiteral("ScoreGifts"), gifts},
         {QStringLiteral("isSign"), !StorePoints::signedToday(context.store, userId)},
         {QStringLiteral("scoreTotal"), *total},
         {QStringLiteral("isLottery"), lotteryOffered(context)},
         {QStringLiteral("signSuccessionResult"),
          StorePoints::signSuccession(context.store, userId)}});
}

// Despite the name no date range is passed to the ledger; page and page size alone select what is
// answered.
ApiReply lastWeekScore(const ApiRequest& request, ServerContext& context) {
    BodyFields body(request.body);
    const auto page = body.integer(QStringLiteral("currentPage"), 1, kMaxPage);
    const auto pageSize = body.integer(QStringLiteral("pageSize"), 1, kMaxPageSize);
    // The fields are checked before the user, so a signed-out request with a bad page gets the
    // parameter error. After this line both values can be read.
    if (!body.ok()) {
        return ApiReply::parameterError();
    }
    if (!request.user) {
        return ApiReply::needLogin();
    }
    const auto records = StorePoints::records(context.store, request.user->id, *page, *pageSize);
    if (!records) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    QVariantList list;
    for (const StorePoints::Record& record : *records) {
        QVariantMap entry{{QStringLiteral("store"), record.store},
                          {QStringLiteral("storeType"), record.storeType},
                          {QStringLiteral("storeTypeStr"), record.storeTypeStr},
                          {QStringLiteral("created"), record.created}};
        // A negative number is points spent, and only such an entry has a gift to name; for earned
        // points the key is left out rather than sent empty.
        if (record.store < 0) {
            entry.insert(QStringLiteral("giftName"), record.giftName);
        }
        list.append(entry);
    }
    const qint64 count = StorePoints::recordCount(context.store, request.user->id);
    // Rounds the page count up: 21 records at 10 a page give (21 + 9) / 10 = 3 pages, 20 give 29 /
    // 10 = 2, and no records give 9 / 10 = 0.
    return ApiReply::ok({{QStringLiteral("resultList"), list},
                         {QStringLiteral("currentPage"), *page},
                         {QStringLiteral("totalPage"), (count + *pageSize - 1) / *pageSize}});
}

ApiReply getGiftByScore(const ApiRequest& request, ServerContext& context) {
    BodyFields body(request.body);
    const auto giftId = body.text(QStringLiteral("giftId"), kMaxGiftId);
    if (!body.ok()) {
        return ApiReply::parameterError();
    }
    if (!request.user) {
        return ApiReply::needLogin();
    }
    // Kind, name and price come from the table by id; the request supplies the id alone, so a
    // price the app holds has no effect.
    const auto rows = context.store.query(
        QStringLiteral("SELECT gift_type, name, store FROM score_gifts WHERE id = ?"), {*giftId});
    if (!rows) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    if (rows->empty()) {
        return failure(kUnknownGiftCode, kUnknownGift);
    }
    const QVariantMap& gift = rows->front();
    const qint64 type = gift.value(QStringLiteral("gift_type")).toLongLong();
    // Checked before anything is spent, since the app may still show a draw that was switched off
    // after it loaded the index.
    if (type == kLotteryGift && !lotteryOffered(context)) {
        return failure(kUnknownGiftCode, kUnknownGift);
    }
    // Comes before the spending, so someone who already has the gift and is also short of points
    // is told "already taken" and not "too few points".
    if (taken(context, request.user->id, *giftId, type)) {
        return failure(kTakenCode, kTaken);
    }
    // The ledger judges the balance itself and tells a shortage from a failure. The gift id passed
    // here is what taken() asks about later, so it must be the id of the gift row.
    switch (StorePoints::spend(context.store, request.user->id,
                               gift.value(QStringLiteral("store")).toLongLong(), *giftId,
                               gift.value(QStringLiteral("name")).toString())) {
    case StorePoints::Spend::Spent: {
        ApiReply reply = ApiReply::ok();
        // Replaces the message of the plain ok reply, so the success text comes from the server
        // like the refusal texts.
        reply.message = QString::fromUtf8(kExchanged);
        return reply;
    }
    case StorePoints::Spend::TooFew:
        return failure(kTooFewCode, kTooFew);
    // Listed without a default branch, so a compiler can warn when Spend gains a value that is not
    // handled here.
    case StorePoints::Spend::Failed:
        break;
    }
    return ApiReply::failure(key(replycode::kServerError));
}

ApiReply rulesPage(const ApiRequest&, ServerContext&) {
    return HtmlPage::page(QString::fromUtf8(kRulesTitle), QString::fromUtf8(kRulesBody));
}

// GET /points/gift.png?id=: the gift's picture, drawn from its name.
ApiReply giftPicture(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto giftId = fields.text(QStringLiteral("id"), kMaxGiftId);
    // Without a usable id the query is skipped. A missing id, a failed query and an unknown gift
    // all end in the same empty 404 reply below.
    const auto rows =
        giftId ? context.store.query(QStringLiteral("SELECT name FROM score_gifts WHERE id = ?"),
                                     {*giftId})
               : std::nullopt;
    if (!rows || rows->empty()) {
        return ApiReply::raw(QByteArray(), "image/png", 404);
    }
    // Only the name is looked up, so a hidden gift has a picture too, and a gift replaced through
    // the test hook is drawn with its new name.
    return ApiReply::raw(CoverPainter::draw(rows->front().value(QStringLiteral("name")).toString(),
                                            QStringLiteral("积分礼品"), QStringLiteral("#be3945")),
                         "image/png");
}

// POST /__test/points/gifts: with "clear" = 1 the gift list is emptied; else a gift is added
// (or replaced) from "id", "name", "type", "store" and the optional "desc" and "sort".
ApiReply setGifts(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    // Tested ahead of the other fields, which a request to clear need not send. Any value but the
    // text "1" is taken as a request to add a gift.
    if (request.fields.value(QStringLiteral("clear")).toString() == u"1") {
        return context.store.run(QStringLiteral("DELETE FROM score_gifts"))
                   ? ApiReply::ok()
                   : ApiReply::failure(key(replycode::kServerError));
    }
    const auto id = fields.text(QStringLiteral("id"), kMaxGiftId);
    const auto name = fields.text(QStringLiteral("name"), kMaxName);
    // The range is wider than the three kinds above. A number without a constant acts like an
    // ordinary gift, taken once, because only kLotteryGift is treated differently on exchange.
    const auto type = fields.integer(QStringLiteral("type"), 0, 100);
    const auto store = fields.integer(QStringLiteral("store"), 0, kMaxPrice);
    const auto desc = fields.textOrEmpty(QStringLiteral("desc"), kMaxName, false);
    const auto sort = fields.integer(QStringLiteral("sort"), 0, kMaxPrice, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    // An existing id is replaced as a whole row: leaving out "sort" on a second call sets it back
    // to 0, which lists the gift ahead of the seeded ones, numbered from 1.
    return context.store.run(
               QStringLiteral("INSERT OR REPLACE INTO score_gifts"
                              " (id, gift_type, name, description, store, sort)"
                              " VALUES (?, ?, ?, ?, ?, ?)"),
               {*id, *type, *name, desc.value_or(QString()), *store, sort.value_or(0)})
               ? ApiReply::ok()
               : ApiReply::failure(key(replycode::kServerError));
}

// POST /__test/points/earn with "user_name", "points" and "kind": points earned with a record
// of that kind, as the gateway's claims write them.
ApiReply earnPoints(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto userName = fields.text(QStringLiteral("user_name"), kMaxName);
    // Starts at 1, so this hook can only add points and never take them away.
    const auto points = fields.integer(QStringLiteral("points"), 1, kMaxPrice);
    // The upper bound leaves out kExchange, so the hook does not write an earning under that kind.
    const auto kind =
        fields.integer(QStringLiteral("kind"), StorePoints::kLogin, StorePoints::kExchange - 1);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const auto user = Sessions::findOrAddUser(context.store, *userName);
    // Unlike the claims in PointsApi.cpp nothing asks first whether this kind was already earned
    // today, so a test can call it repeatedly to fill several pages of records.
    return user && StorePoints::add(context.store, user->id, *points, *kind)
               ? ApiReply::ok()
               : ApiReply::failure(key(replycode::kServerError));
}

bool seedGifts(ServerContext& context) {
    // The order of this array is the order of the list, as each gift gets the next sort number
    // from 1 to 5. The last number in a row is the price in points.
    const struct {
        const char* id;
        qint64 type;
        const char* name;
        const char* desc;
        qint64 store;
    } gifts[] = {
        {"bookmark", kOrdinaryGift, "书签", "精美书签一枚，每人限兑一次", 30},
        {"zest7", kOrdinaryGift, "Zest卡7天体验", "兑换后在我的Zest卡中查看", 200},
        {"coupon5", kOrdinaryGift, "5元购书券", "满20元可用，有效期30天", 500},
        {"lottery", kLotteryGift, "积分抽奖", "每次消耗积分抽奖一次", 20},
        {"staff", kHiddenGift, "内部礼品", "不在列表中显示", 1},
    };
    qint64 sort = 0;
    for (const auto& gift : gifts) {
        // With OR IGNORE a gift whose id is already in the table keeps its present name, price and
        // position; changing this array therefore does not alter rows stored earlier.
        if (!context.store.run(QStringLiteral("INSERT OR IGNORE INTO score_gifts"
                                              " (id, gift_type, name, description, store, sort)"
                                              " VALUES (?, ?, ?, ?, ?, ?)"),
                               {key(gift.id), gift.type, QString::fromUtf8(gift.name),
                                QString::fromUtf8(gift.desc), gift.store, ++sort})) {
            return false;
        }
    }
    // A value already stored stays, so a draw that was switched off is not switched on again by
    // the seed.
    return context.store
        .run(QStringLiteral("INSERT OR IGNORE INTO switches (name, value) VALUES (?, 1)"),
             {key(kLotterySwitch)})
        .has_value();
}

} // namespace pointsindex

void registerPointsIndexApi(ApiRegistry& registry) {
    // The primary key on id is what the OR IGNORE of the seed and the OR REPLACE of setGifts
    // depend on; without it both would add duplicates.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS score_gifts ("
                                     " id TEXT PRIMARY KEY, gift_type INTEGER NOT NULL,"
                                     " name TEXT NOT NULL, description TEXT NOT NULL,"
                                     " store INTEGER NOT NULL, sort INTEGER NOT NULL)"));
    registry.addSeed(pointsindex::seedGifts);
    registry.addFunction({}, pointsindex::key(pointsindex::kMyScoreIndex),
                         pointsindex::myScoreIndex);
    registry.addFunction({}, pointsindex::key(pointsindex::kLastWeekScore),
                         pointsindex::lastWeekScore);
    registry.addFunction({}, pointsindex::key(pointsindex::kGetGiftByScore),
                         pointsindex::getGiftByScore);
    // The rules and the pictures are registered as pages with paths of their own, while the three
    // calls above are functions found by name.
    registry.addPage(QStringLiteral("GET"), pointsindex::key(pointsindex::kRulesPath),
                     pointsindex::rulesPage);
    registry.addPage(QStringLiteral("GET"), pointsindex::key(pointsindex::kPicturePath),
                     pointsindex::giftPicture);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/points/gifts"),
                         pointsindex::setGifts);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/points/earn"),
                         pointsindex::earnPoints);
}

} // namespace storeserver
