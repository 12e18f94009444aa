// Read cards of the card service: the user's cards in every state ("myReadCard", with the
// server's day in "sysDate"), attaching the cards bought on this device as a visitor to the
// account ("syncCard"), and the order service's monthly card service ("chargeAndCard" answers
// it first, "cancelServer" ends it: 54 when it was cancelled before). A user's own records
// decide everything: a service id of somebody else, or an id or a page out of shape, answers
// "1" and changes nothing.

#include "tools/store-server/AccountClock.h"
#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/HtmlPage.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/StoreReadCards.h"

#include <QtCore/QUrl>

#include <limits>

namespace storeserver {

namespace {

constexpr char kDateFormat[] = "yyyy-MM-dd";
constexpr int kMaxText = 64;
constexpr qint64 kMaxDays = 3650;
constexpr qint64 kDefaultLength = 30;
constexpr qint64 kMaxBooks = 1000;
constexpr qint64 kMaxPage = 100;
constexpr int kMonthlyInUse = 1;
constexpr int kMonthlyCancelled = 4;
constexpr char kCancelledBeforeCode[] = "54";
constexpr char kCancelledBefore[] = "您的包月服务已经取消了";
constexpr char kCannotCancel[] = "包月服务当前不能取消";
constexpr char kAppScheme[] = "zurozad.oruzoza://";
constexpr char kCardPageTitle[] = "Zest卡";
constexpr char kCardBooksTitle[] = "Zest卡畅读图书";
constexpr qint64 kPageBooks = 3;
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

// The monthly service of a user (at most one), as "serverAndCardDetailList" describes it.
std::optional<std::vector<QVariantMap>> monthlyRows(Store& store, qint64 userId) {
    return store.query(QStringLiteral("SELECT * FROM monthly_card_services WHERE user_id = ?"),
                       {userId});
}

// "chargeAndCard" (order service; "currentPage" and "pageSize", 1 to 100 each, both optional):
// the user's monthly service on the first page, none on later ones.
ApiReply chargeAndCard(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    BodyFields fields(request.body);
    const auto page = fields.integer(key("currentPage"), 1, kMaxPage, false);
    fields.integer(key("pageSize"), 1, kMaxPage, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const auto rows = monthlyRows(context.store, request.user->id);
    if (!rows) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    QVariantList services;
    if (page.value_or(1) == 1) {
        for (const QVariantMap& row : *rows) {
            services.append(QVariantMap{
                {key("serverId"), row.value(QStringLiteral("server_id"))},
                {key("serverStatusDesc"), row.value(QStringLiteral("status")).toString()},
                {key("serverDate"), row.value(QStringLiteral("end_date"))},
            });
        }
    }
    return ApiReply::ok({{key("serverAndCardDetailList"), services}});
}

// "cancelServer" (order service; "serverId" of the user's own service): a service in use
// ends ("已取消"); one cancelled before answers 54; one in arrears or stopped cannot be.
ApiReply cancelServer(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    BodyFields fields(request.body);
    const auto serverId = fields.integer(key("serverId"), 1, std::numeric_limits<qint64>::max());
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const auto rows = context.store.query(
        QStringLiteral("SELECT status FROM monthly_card_services WHERE server_id = ? AND"
                       " user_id = ?"),
        {*serverId, request.user->id});
    if (!rows) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    if (rows->empty()) {
        return ApiReply::parameterError();
    }
    switch (rows->front().value(QStringLiteral("status")).toInt()) {
    case kMonthlyInUse:
        break;
    case kMonthlyCancelled:
        return ApiReply::failure(key(kCancelledBeforeCode), QString::fromUtf8(kCancelledBefore));
    default:
        return ApiReply::failure(key(replycode::kUnknown), QString::fromUtf8(kCannotCancel));
    }
    const auto ended = context.store.run(
        QStringLiteral("UPDATE monthly_card_services SET status = ? WHERE server_id = ?"),
        {kMonthlyCancelled, *serverId});
    return ended ? ApiReply::ok() : ApiReply::failure(key(replycode::kServerError));
}

// POST /__test/account/monthly-card with "user_name", "status" (1 in use, 2 in arrears,
// 3 stopped, 4 cancelled; other values are shown as no state) and "days" (its end, from
// today): the user's monthly service, replacing the one before; answers its "serverId".
ApiReply setMonthlyCard(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto userName = fields.text(key("user_name"), kMaxText);
    const auto status = fields.integer(key("status"), 0, 9);
    const auto days = fields.integer(key("days"), -kMaxDays, kMaxDays);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const auto user = Sessions::findOrAddUser(context.store, *userName);
    if (!user) {
        return ApiReply::parameterError();
    }
    const QString end =
        AccountClock::today(context.store).addDays(*days).toString(key(kDateFormat));
    const bool cleared =
        context.store
            .run(QStringLiteral("DELETE FROM monthly_card_services WHERE user_id = ?"), {user->id})
            .has_value();
    const auto serverId =
        cleared ? context.store.run(QStringLiteral("INSERT INTO monthly_card_services (user_id,"
                                                   " status, end_date) VALUES (?, ?, ?)"),
                                    {user->id, *status, end})
                : std::nullopt;
    return serverId ? ApiReply::ok({{key("serverId"), *serverId}}) : ApiReply::parameterError();
}

// POST /__test/account/read-card with "card_no", "user_name" or "device_id", "amount_type"
// (1-5), "status" (card state), "days" (the card ends that many days from today, may be
// negative), "length" (days it runs; default 30), and "ebook_count" and "top_count" (books
// read with it and its limit; 0 and 10 by default).
ApiReply addReadCard(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto cardNo = fields.text(key("card_no"), kMaxText);
    const auto userName = fields.text(key("user_name"), kMaxText, false);
    const auto deviceId = fields.text(key("device_id"), kMaxText, false);
    const auto amountType = fields.integer(key("amount_type"), 1, 9);
    const auto status = fields.integer(key("status"), 0, 9);
    const auto days = fields.integer(key("days"), -kMaxDays, kMaxDays);
    const auto length = fields.integer(key("length"), 1, kMaxDays, false);
    const auto ebookCount = fields.integer(key("ebook_count"), 0, kMaxBooks, false);
    const auto topCount = fields.integer(key("top_count"), 0, kMaxBooks, false);
    if (!fields.ok() || userName.has_value() == deviceId.has_value()) {
        return ApiReply::parameterError();
    }
    const auto user = userName ? Sessions::findOrAddUser(context.store, *userName) : std::nullopt;
    const QDate end = AccountClock::today(context.store).addDays(*days);
    NewReadCard card;
    card.cardNo = *cardNo;
    card.amountType = *amountType;
    card.status = *status;
    card.start = end.addDays(-length.value_or(kDefaultLength));
    card.end = end;
    card.ebookCount = ebookCount.value_or(card.ebookCount);
    card.topCount = topCount.value_or(card.topCount);
    const ReadCardOwner owner{user ? std::optional<qint64>(user->id) : std::nullopt,
                              deviceId.value_or(QString())};
    const bool added = (!userName || user) && StoreReadCards::grant(context.store, owner, card);
    return added ? ApiReply::ok() : ApiReply::parameterError();
}

// GET "/readCardInfo.html": the card kinds the store sells (its card products) with their
// app-scheme purchase links, and the first books of the catalogue with their detail links.
ApiReply readCardInfoPage(const ApiRequest&, ServerContext& context) {
    const auto products = context.store.query(
        QStringLiteral("SELECT product_id, title, description, price FROM storekit_products"
                       " WHERE card_days IS NOT NULL ORDER BY card_days"));
    const auto books = context.store.query(
        QStringLiteral("SELECT id, title FROM books ORDER BY id LIMIT ?"), {kPageBooks});
    if (!products || !books) {
        return HtmlPage::message(QString::fromUtf8(kCardPageTitle), QString(), 500);
    }
    const QString scheme = QString::fromLatin1(kAppScheme);
    QString body =
        QStringLiteral("<h1>%1</h1>").arg(HtmlPage::escape(QString::fromUtf8(kCardPageTitle)));
    for (const QVariantMap& product : *products) {
        const QString id = product.value(QStringLiteral("product_id")).toString();
        body += QStringLiteral("<p><a class=\"buy\" id=\"%1\" href=\"%2\">%3</a> %4 ¥%5</p>")
                    .arg(HtmlPage::escape(id),
                         HtmlPage::escape(scheme + QStringLiteral("buyZestReadCard?productId=") +
                                          QString::fromLatin1(QUrl::toPercentEncoding(id))),
                         HtmlPage::escape(product.value(QStringLiteral("title")).toString()),
                         HtmlPage::escape(product.value(QStringLiteral("description")).toString()),
                         QString::number(product.value(QStringLiteral("price")).toDouble() / 100,
                                         'f', 2));
    }
    body += QStringLiteral("<h2>%1</h2>").arg(HtmlPage::escape(QString::fromUtf8(kCardBooksTitle)));
    for (const QVariantMap& book : *books) {
        const QString id = book.value(QStringLiteral("id")).toString();
        body += QStringLiteral("<p><a class=\"book\" id=\"book-%1\" href=\"%2\">%3</a></p>")
                    .arg(id,
                         HtmlPage::escape(scheme +
                                          QStringLiteral("openZestReadCardDetail?bookId=") + id),
                         HtmlPage::escape(book.value(QStringLiteral("title")).toString()));
    }
    return HtmlPage::page(QString::fromUtf8(kCardPageTitle), body);
}

} // namespace

void registerAccountCardsApi(ApiRegistry& registry) {
    StoreReadCards::registerTables(registry);
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS monthly_card_services ("
                                     " server_id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                     " user_id INTEGER NOT NULL REFERENCES users(id),"
                                     " status INTEGER NOT NULL,"
                                     " end_date TEXT NOT NULL)"));
    registry.addFunction(QStringLiteral("card"), QStringLiteral("myReadCard"), myReadCard);
    registry.addFunction(QStringLiteral("card"), QStringLiteral("syncCard"), syncCard);
    registry.addFunction(QStringLiteral("order"), QStringLiteral("chargeAndCard"), chargeAndCard);
    registry.addFunction(QStringLiteral("order"), QStringLiteral("cancelServer"), cancelServer);
    registry.addPage(QStringLiteral("GET"), QStringLiteral("/readCardInfo.html"), readCardInfoPage);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/account/read-card"), addReadCard);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/account/monthly-card"),
                         setMonthlyCard);
}

} // namespace storeserver
