// Sending a book as a gift: the buyer's paid gift orders of a book that were not sent yet
// ("sendableOrderList"), the payment that makes an order a gift (SendBookGifts), the gift page
// of an order ("/buySendBook/buySendBook_toPage.action", HTTPS, the buyer's own order only)
// whose four buttons ask the app to share the gift link, the claim page that link opens
// ("/buySendBook/claim.action", a login needed; the book is granted once), and the gift rules
// page of the mobile site ("/m/buySendRule.html"). The gift link carries a random claim token,
// never the order id; states, claimers and grants are decided here whatever the client sends.
// Seed: the account "zozuru" holds a paid gift of 三国演义 (7) that was not sent yet.

#include "tools/store-server/SendBookGifts.h"

#include "tools/store-server/AccountClock.h"
#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/HtmlPage.h"
#include "tools/store-server/Hundredths.h"
#include "tools/store-server/OrderGrants.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/Wallets.h"

#include "platform/core/Json.h"
#include "platform/crypto/SecureRandom.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

namespace storeserver {

namespace {

constexpr char kSendableFunction[] = "sendableOrderList";
constexpr char kGiftPagePath[] = "/buySendBook/buySendBook_toPage.action";
constexpr char kClaimPath[] = "/buySendBook/claim.action";
constexpr char kRulePath[] = "/m/buySendRule.html";
constexpr char kAppLinkFormat[] = "zurozad.oruzoza://buySendBook/%1?data=%2";
constexpr char kOrderNotFound[] = "40";
constexpr char kBalanceTooLow[] = "41";
constexpr char kAlreadyPaid[] = "42";
constexpr char kOrderNotFoundText[] = "订单不存在";
constexpr char kBalanceTooLowText[] = "余额不足";
constexpr char kAlreadyPaidText[] = "订单已支付";
constexpr char kGiftTitle[] = "送书礼包";
constexpr char kClaimTitle[] = "领取赠书";
constexpr char kRuleTitle[] = "送书规则";
constexpr char kHttpsOnly[] = "请通过安全连接打开赠书页面";
constexpr char kNoSuchGift[] = "礼包不存在";
constexpr char kLoginFirst[] = "请先登录后领取赠书";
constexpr char kOwnGift[] = "这是你送出的礼包，快分享给好友吧";
constexpr char kClaimedByYou[] = "你已领取这本书，快去书架阅读吧";
constexpr char kClaimedByOther[] = "礼包已被领取";
constexpr char kClaimNow[] = "领取这本书";
constexpr char kJustClaimed[] = "领取成功，快去书架阅读吧";
constexpr char kRules[] = "<ol><li>在图书详情页点击“送书”，用钱包余额支付后即可送出图书礼包。</li>"
                          "<li>每个礼包只能被一位好友领取，领取后图书进入好友的书架。</li>"
                          "<li>礼包可通过微信、微博或短信分享，链接只能领取一次。</li>"
                          "<li>已支付的礼包不能退款。</li></ol>";
constexpr qint64 kMaxBookId = 999999999999;
// The seeded account's paid gift of 三国演义, not sent yet: its order row offers to send it.
constexpr char kSeededAccount[] = "zozuru";
constexpr qint64 kSeededGiftBook = 7;
constexpr char kSeededDevice[] = "seed";
// Sixteen random bytes become 32 hex characters, the length that claimPage's token pattern
// expects. Changing this number alone would make newly made links answer "not found".
constexpr int kTokenBytes = 16;
// payAsGift and seedGift write this status as a literal 1 in their SQL, and payAsGift takes 0 as
// unpaid, so the constant and those statements have to change together.
constexpr int kPaidStatus = 1;
// Sent states of a gift order. payAsGift starts at 0; when a signed-in user other than the buyer
// opens the claim page, 0 or 3 becomes 1; a claim sets 2, which claimPage treats as final.
// sendableOrderList offers orders in state 0 or 3.
constexpr int kUnsent = 0;
constexpr int kSentWaiting = 1;
constexpr int kClaimed = 2;
constexpr int kSendAgain = 3;
// The app-scheme action words, in the order the page shows its buttons.
constexpr const char* kActions[] = {"sendToWXSession", "sendToWXTimeline", "sendToWeibo",
                                    "sendToSms"};
// kActions, kActionIds and kActionTitles are parallel: actionLink reads one index from all three,
// and giftPage loops over 0 to 3. Indexes 0 and 1 also get the "wechat" class, so a new or moved
// entry must keep the two WeChat buttons first.
constexpr const char* kActionIds[] = {"wxsession", "wxtimeline", "weibo", "sms"};
constexpr const char* kActionTitles[] = {"微信好友", "微信朋友圈", "新浪微博", "短信"};

// For plain ASCII names and codes only. Chinese text has to go through text(), because Latin-1
// would turn each UTF-8 byte into a character of its own.
QString key(const char* name) {
    return QString::fromLatin1(name);
}

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

ApiReply serverError() {
    return ApiReply::failure(key(replycode::kServerError));
}

// Attaches extra fields to a failure, so the client can show, for example, the balance and the
// total beside the error code.
ApiReply failureWith(const char* code, const char* message, QVariantMap fields) {
    ApiReply reply = ApiReply::failure(key(code), text(message));
    reply.fields = std::move(fields);
    return reply;
}

// Has three outcomes that callers must tell apart: nullopt when the query failed, an empty map
// when no row matches, otherwise the row. The buyer is part of the WHERE clause, so another user's
// order looks exactly like one that does not exist.
std::optional<QVariantMap> orderOf(Store& store, const QString& orderId, const QString& userPin) {
    const auto rows = store.query(
        QStringLiteral("SELECT * FROM orders WHERE id = ? AND user_pin = ?"), {orderId, userPin});
    if (!rows) {
        return std::nullopt;
    }
    return rows->empty() ? QVariantMap() : rows->front();
}

// The order's first book and its title.
std::optional<QVariantMap> firstLine(Store& store, const QString& orderId) {
    // Same convention as orderOf: nullopt for a failed query, an empty map for an order without
    // lines. The lowest position wins, so a gift order with several lines is shown and granted by
    // its first book only.
    const auto rows =
        store.query(QStringLiteral("SELECT book_id, title FROM order_lines WHERE order_id = ?"
                                   " ORDER BY position LIMIT 1"),
                    {orderId});
    if (!rows) {
        return std::nullopt;
    }
    return rows->empty() ? QVariantMap() : rows->front();
}

// The claim token of a gift order, made on first need.
std::optional<QString> claimToken(Store& store, const QString& orderId) {
    // An order keeps the token it already has, so a link that was shared earlier still works after
    // the buyer opens the gift page again.
    const auto rows = store.query(
        QStringLiteral("SELECT token FROM send_book_links WHERE order_id = ?"), {orderId});
    if (!rows) {
        return std::nullopt;
    }
    if (!rows->empty()) {
        return rows->front().value(QStringLiteral("token")).toString();
    }
    const auto random = platform::SecureRandom::bytes(kTokenBytes);
    if (!random) {
        return std::nullopt;
    }
    const QString token = QString::fromLatin1(random->toHex());
    // The order id is the table's primary key and the token is unique, so a second row for the
    // order or a repeated token makes the insert fail instead of leaving two links in conflict.
    if (!store.run(QStringLiteral("INSERT INTO send_book_links (order_id, token) VALUES (?, ?)"),
                   {orderId, token})) {
        return std::nullopt;
    }
    return token;
}

// Falls back to the account's pin when the query fails, the user has no row or the nickname is
// empty, so a missing nickname does not stop a claim.
QString nickOf(Store& store, const QString& pin) {
    const auto rows =
        store.query(QStringLiteral("SELECT nick_name FROM users WHERE pin = ?"), {pin});
    const QString nick = rows && !rows->empty()
                             ? rows->front().value(QStringLiteral("nick_name")).toString()
                             : QString();
    return nick.isEmpty() ? pin : nick;
}

// "sendableOrderList" ("ebookId"): the signed-in requester's paid gift orders holding the book
// that can still be sent (sent state 0 or 3), newest first, as numbers.
ApiReply sendableOrderList(const ApiRequest& request, ServerContext& context) {
    // The body is checked before the login, so a bad "ebookId" gives a parameter error even to a
    // visitor.
    BodyFields fields(request.body);
    const auto bookId = fields.integer(key("ebookId"), 1, kMaxBookId);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    if (!request.user) {
        return ApiReply::needLogin();
    }
    // The join yields one row per matching line, and DISTINCT folds an order that lists the book
    // twice into one. The cast breaks ties in paid_at by number: compared as text in descending
    // order, 9 would come before 10.
    const auto rows = context.store.query(
        QStringLiteral("SELECT DISTINCT orders.id, orders.paid_at FROM orders JOIN order_lines"
                       " ON order_lines.order_id = orders.id WHERE orders.user_pin = ?"
                       " AND orders.status = ? AND orders.order_mode = ?"
                       " AND orders.sent_status IN (?, ?) AND order_lines.book_id = ?"
                       " ORDER BY orders.paid_at DESC, CAST(orders.id AS INTEGER) DESC"),
        {request.user->pin, kPaidStatus, SendBookGifts::kGiftMode, kUnsent, kSendAgain, *bookId});
    if (!rows) {
        return serverError();
    }
    QVariantList ids;
    for (const QVariantMap& row : *rows) {
        ids.append(row.value(QStringLiteral("id")).toString().toLongLong());
    }
    return ApiReply::ok({{key("orderList"), ids}});
}

// One share button: an app-scheme link whose data names the gift link, the book and the time.
QString actionLink(int index, const QString& shareUrl, const QString& bookName, qint64 bookId,
                   qint64 nowMs) {
    const QVariantMap data{{key("shareUrl"), shareUrl},
                           {key("bookName"), bookName},
                           {key("ebookId"), bookId},
                           {key("t"), nowMs}};
    // The data is serialised first and percent-encoded as a whole, so quotes, "&" and Chinese
    // characters in the book name cannot end the "data" parameter early.
    const QByteArray json = platform::Json::serialize(data).value;
    const QString link =
        key(kAppLinkFormat)
            .arg(key(kActions[index]),
                 QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(json))));
    // All four values go into one arg() call, which fills the markers in a single pass. With
    // chained calls, the "%2C" of an encoded comma in the link would be read as marker %2 and
    // overwritten by the next value.
    return QStringLiteral("<p><a id=\"%1\" class=\"%2\" href=\"%3\">%4</a></p>")
        .arg(key(kActionIds[index]),
             index < 2 ? QStringLiteral("share wechat") : QStringLiteral("share"),
             HtmlPage::escape(link), HtmlPage::escape(text(kActionTitles[index])));
}

// GET the gift page ("client", "send_order_id"): only over HTTPS and only for the signed-in
// buyer of a paid gift order; anybody else's order is not found.
ApiReply giftPage(const ApiRequest& request, ServerContext& context) {
    // Comes before any lookup, so a plain HTTP request gets 403 whether or not the order exists.
    if (request.scheme != QLatin1String("https")) {
        return HtmlPage::message(text(kGiftTitle), text(kHttpsOnly), 403);
    }
    static const QRegularExpression orderIdPattern(QStringLiteral("^[0-9]{11}$"));
    const QString orderId = request.fields.value(key("send_order_id")).toString();
    // A visitor and a malformed id get the same 404 as an unknown order, so the reply does not
    // tell which of them applied.
    if (!request.user || !orderIdPattern.match(orderId).hasMatch()) {
        return HtmlPage::message(text(kGiftTitle), text(kNoSuchGift), 404);
    }
    Store& store = context.store;
    const auto order = orderOf(store, orderId, request.user->pin);
    if (!order) {
        return serverError();
    }
    // The order must be both paid and in gift mode. An ordinary paid order of the same buyer ends
    // here too, before claimToken could create a link that gives its book away.
    if (order->isEmpty() || order->value(key("status")).toInt() != kPaidStatus ||
        order->value(key("order_mode")).toInt() != SendBookGifts::kGiftMode) {
        return HtmlPage::message(text(kGiftTitle), text(kNoSuchGift), 404);
    }
    const auto line = firstLine(store, orderId);
    // This GET can write: the first opening of the page stores the order's token, and later
    // openings read it back.
    const auto token = claimToken(store, orderId);
    if (!line || !token) {
        return serverError();
    }
    const QString bookName = line->value(key("title")).toString();
    const qint64 bookId = line->value(key("book_id")).toLongLong();
    // Built from the origin of this request, so the shared link leads back to the host and scheme
    // the buyer used.
    const QString shareUrl =
        request.origin() + key(kClaimPath) + QStringLiteral("?token=") + *token;
    QString body = QStringLiteral("<h1>%1</h1><p id=\"book\">%2</p><p id=\"state\">%3</p>")
                       .arg(HtmlPage::escape(text(kGiftTitle)), HtmlPage::escape(bookName))
                       .arg(order->value(key("sent_status")).toInt());
    // Read once, so the four buttons carry the same time.
    const qint64 nowMs = AccountClock::nowMs(store);
    for (int index = 0; index < 4; ++index) {
        body += actionLink(index, shareUrl, bookName, bookId, nowMs);
    }
    // The app asks the page to switch off its WeChat buttons where WeChat is not installed.
    body += QStringLiteral(
        "<script>var PageUtil = { invalidWechatBtn: function() {"
        " var links = document.querySelectorAll('a.wechat');"
        " for (var i = 0; i < links.length; ++i) { links[i].removeAttribute('href');"
        " links[i].className += ' invalid'; } document.body.setAttribute('data-wechat', 'off');"
        " } };</script>");
    return HtmlPage::page(text(kGiftTitle), body);
}

// GET/POST the claim page ("token"; POST "claim" = 1 claims): a login is needed; the gift
// goes once to the first other user who claims it (sent state 2, claimer and time), opening
// it marks a gift not yet sent as sent (1).
ApiReply claimPage(const ApiRequest& request, ServerContext& context) {
    static const QRegularExpression tokenPattern(QStringLiteral("^[0-9a-f]{32}$"));
    const QString token = request.fields.value(key("token")).toString();
    if (!tokenPattern.match(token).hasMatch()) {
        return HtmlPage::message(text(kClaimTitle), text(kNoSuchGift), 404);
    }
    Store& store = context.store;
    // The token alone selects the order; the user plays no part in the lookup. An unknown token is
    // therefore answered with 404 before the login check, and a visitor sees 401 only for a link
    // that exists.
    const auto rows =
        store.query(QStringLiteral("SELECT orders.* FROM send_book_links JOIN orders ON orders.id ="
                                   " send_book_links.order_id WHERE send_book_links.token = ?"),
                    {token});
    if (!rows) {
        return serverError();
    }
    if (rows->empty()) {
        return HtmlPage::message(text(kClaimTitle), text(kNoSuchGift), 404);
    }
    if (!request.user) {
        return HtmlPage::message(text(kClaimTitle), text(kLoginFirst), 401);
    }
    const QVariantMap order = rows->front();
    const QString orderId = order.value(key("id")).toString();
    const QString buyer = order.value(key("user_pin")).toString();
    const QString me = request.user->pin;
    // Tested before the state, so a buyer who opens the link neither marks the gift as sent nor
    // claims it, and gets this same message even after a friend has claimed it.
    if (buyer == me) {
        return HtmlPage::message(text(kClaimTitle), text(kOwnGift));
    }
    const int state = order.value(key("sent_status")).toInt();
    // State 2 ends the flow for everyone. The stored claimer only chooses the wording, so a
    // claimer who reloads or posts the form again is told the book is already theirs, and nothing
    // is written twice.
    if (state == kClaimed) {
        const bool mine = order.value(key("claimer_pin")).toString() == me;
        return HtmlPage::message(text(kClaimTitle), text(mine ? kClaimedByYou : kClaimedByOther));
    }
    const auto line = firstLine(store, orderId);
    // An order without lines is an error here, since there would be no book id to grant.
    if (!line || line->isEmpty()) {
        return serverError();
    }
    // Both conditions are needed. A GET with "claim=1" in its address, or a POST without that
    // field, only shows the form, so merely following a link cannot use up the gift.
    const bool claiming = request.method == QLatin1String("POST") &&
                          request.fields.value(key("claim")).toString() == QLatin1String("1");
    if (!claiming) {
        // Moves state 0 or 3 to 1, which takes the order off the buyer's sendableOrderList. In
        // state 1 the write is skipped, so reloading the form changes nothing.
        if (state != kSentWaiting &&
            !store.run(QStringLiteral("UPDATE orders SET sent_status = ? WHERE id = ?"),
                       {kSentWaiting, orderId})) {
            return serverError();
        }
        // The form sends the token back to the same path, so the POST passes through all the
        // checks above again and does not rely on what the earlier GET found.
        const QString form =
            QStringLiteral("<form method=\"post\" action=\"%1\">%2%3"
                           "<button id=\"claim\" type=\"submit\">%4</button></form>")
                .arg(key(kClaimPath), HtmlPage::hidden(key("token"), token),
                     HtmlPage::hidden(key("claim"), QStringLiteral("1")),
                     HtmlPage::escape(text(kClaimNow)));
        return HtmlPage::page(text(kClaimTitle),
                              QStringLiteral("<p id=\"from\">%1</p><p id=\"book\">%2</p>")
                                      .arg(HtmlPage::escape(nickOf(store, buyer)),
                                           HtmlPage::escape(line->value(key("title")).toString())) +
                                  form);
    }
    const qint64 bookId = line->value(key("book_id")).toLongLong();
    const QString sender = nickOf(store, buyer);
    const qint64 now = OrderGrants::now(store);
    // The state read above still holds here because handlers run one at a time. The steps are
    // chained with &&, so the first that fails skips the rest and the claimer gets a server error
    // instead of the success message.
    const bool granted = OrderGrants::atomically(store, [&] {
        // The gift_books insert leaves a conflicting row as it was. The book_holdings upsert
        // changes only "bought" in an existing row: a claimer who already holds the book with
        // card_reader 1 ends up with bought 1 and card_reader still 1.
        return store
                   .run(QStringLiteral("UPDATE orders SET sent_status = ?, claimer_pin = ?"
                                       " WHERE id = ? AND sent_status != ?"),
                        {kClaimed, me, orderId, kClaimed})
                   .has_value() &&
               store
                   .run(QStringLiteral("INSERT OR REPLACE INTO order_claims (order_id,"
                                       " claimed_at) VALUES (?, ?)"),
                        {orderId, now})
                   .has_value() &&
               store
                   .run(QStringLiteral("INSERT OR IGNORE INTO gift_books (user_pin, book_id,"
                                       " sent_nick_name) VALUES (?, ?, ?)"),
                        {me, bookId, sender})
                   .has_value() &&
               store
                   .run(QStringLiteral("INSERT INTO book_holdings (user_pin, book_id, bought,"
                                       " card_reader, card_added) VALUES (?, ?, 1, 0, 0)"
                                       " ON CONFLICT (user_pin, book_id) DO UPDATE SET bought = 1"),
                        {me, bookId})
                   .has_value();
    });
    return granted ? HtmlPage::message(text(kClaimTitle), text(kJustClaimed)) : serverError();
}

ApiReply rulePage(const ApiRequest&, ServerContext&) {
    // kRules is fixed markup and goes in unescaped on purpose; text from users or the store must
    // pass through HtmlPage::escape, as the title does.
    return HtmlPage::page(
        text(kRuleTitle),
        QStringLiteral("<h1>%1</h1>%2").arg(HtmlPage::escape(text(kRuleTitle)), text(kRules)));
}

// Returns false only when a store step fails. A catalogue without the book counts as success.
bool seedGift(ServerContext& context) {
    Store& store = context.store;
    const auto lines = OrderGrants::catalogueLines(store, {kSeededGiftBook});
    if (!lines) {
        return false;
    }
    if (lines->isEmpty()) {
        return true; // a catalogue without the book: nothing to give
    }
    const qint64 now = OrderGrants::now(store);
    return OrderGrants::atomically(store, [&] {
        // The order is created in gift mode and then marked as paid with the same time, without a
        // wallet debit in this function. If creation fails, the && skips the update and the seed
        // reports failure.
        const auto orderId =
            OrderGrants::createOrder(store, OrderBuyer{key(kSeededAccount), key(kSeededDevice)},
                                     *lines, now, SendBookGifts::kGiftMode);
        return orderId && store
                              .run(QStringLiteral("UPDATE orders SET status = 1, paid_at = ?"
                                                  " WHERE id = ?"),
                                   {now, *orderId})
                              .has_value();
    });
}

} // namespace

// Checks run from login to order, status and balance, and nothing is written until all have
// passed. The order's mode is not checked on the way in: the payment itself turns an unpaid order
// into a gift order.
ApiReply SendBookGifts::payAsGift(const ApiRequest& request, ServerContext& context,
                                  const QString& orderId) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    Store& store = context.store;
    const auto order = orderOf(store, orderId, request.user->pin);
    if (!order) {
        return serverError();
    }
    if (order->isEmpty()) {
        return ApiReply::failure(key(kOrderNotFound), text(kOrderNotFoundText));
    }
    // The amounts are compared and subtracted as the stored integers; toAmount is used only for
    // the reply, so floating-point rounding cannot decide whether a payment goes through.
    const qint64 total = order->value(key("total")).toLongLong();
    const double totalAmount = Hundredths::toAmount(total);
    // Any status other than 0 counts as paid. As this comes before the balance check, a repeated
    // request gets code 42 and no second debit, even if the wallet is now too low.
    if (order->value(key("status")).toInt() != 0) {
        QVariantMap fields{{key("total"), totalAmount}};
        if (order->value(key("order_mode")).toInt() == kGiftMode) {
            fields.insert(key("qv_order_id"), orderId.toLongLong());
        }
        return failureWith(kAlreadyPaid, kAlreadyPaidText, fields);
    }
    const QString wallet = Wallets::owner(request);
    const auto balance = Wallets::balance(store, wallet);
    if (!balance) {
        return serverError();
    }
    // An exact match is enough: a balance of 1250 pays a total of 1250 and leaves 0.
    if (*balance < total) {
        return failureWith(
            kBalanceTooLow, kBalanceTooLowText,
            {{key("balance"), Hundredths::toAmount(*balance)}, {key("total"), totalAmount}});
    }
    const qint64 now = OrderGrants::now(store);
    // The debit comes first, and when it fails the && keeps the order unpaid. The update also sets
    // sent state 0 and clears the claimer, so the order starts out unclaimed.
    const bool paid = OrderGrants::atomically(store, [&] {
        return Wallets::debit(store, wallet, total) &&
               store
                   .run(QStringLiteral("UPDATE orders SET status = 1, paid_at = ?,"
                                       " order_mode = ?, sent_status = ?, claimer_pin = NULL"
                                       " WHERE id = ? AND status = 0"),
                        {now, kGiftMode, kUnsent, orderId})
                   .has_value();
    });
    if (!paid) {
        return serverError();
    }
    // The new balance is worked out from the one read before the debit, for example 3000 - 1250 =
    // 1750. This relies on the callers' lock, which keeps other handlers from changing the wallet
    // in between.
    return ApiReply::ok({{key("total"), totalAmount},
                         {key("balance"), Hundredths::toAmount(*balance - total)},
                         {key("qv_order_id"), orderId.toLongLong()}});
}

void registerSendBookApi(ApiRegistry& registry) {
    // One row per order and one order per token: claimToken relies on the first, claimPage on the
    // second.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS send_book_links ("
                                     " order_id TEXT PRIMARY KEY REFERENCES orders(id),"
                                     " token TEXT NOT NULL UNIQUE)"));
    registry.addSeed(seedGift);
    registry.addFunction({}, key(kSendableFunction), sendableOrderList);
    registry.addPage(QStringLiteral("GET"), key(kGiftPagePath), giftPage);
    // GET and POST share one handler, which tells showing the form from claiming by the method and
    // the "claim" field.
    registry.addPage(QStringLiteral("GET"), key(kClaimPath), claimPage);
    registry.addPage(QStringLiteral("POST"), key(kClaimPath), claimPage);
    registry.addPage(QStringLiteral("GET"), key(kRulePath), rulePage);
}

} // namespace storeserver
