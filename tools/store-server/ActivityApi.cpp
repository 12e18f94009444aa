// The store's activities: "sentBookLogin" answers the send-a-book campaign page (for a
// signed-in reader through the jump page, so the page is signed in), "isExistComment" whether
// the send-a-book activity runs (code "0") or not (code "2"; the switch "send_book"), and the
// lucky-draw, read-card, book Q&A and notice pages that the store's banners open.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/HtmlPage.h"
#include "tools/store-server/LoginTokens.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/StoreCampaigns.h"

#include <QtCore/QRegularExpression>

namespace storeserver {

namespace {

constexpr int kMaxKey = 32;
constexpr char kSendBookSwitch[] = "send_book";
constexpr char kActivityOffCode[] = "2";
constexpr char kActivityOff[] = "活动未开启";
constexpr char kSignedInAs[] = "已登录：";
constexpr char kVisitor[] = "未登录";

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// "sentBookLogin" ("urlKey", 1–32 of [A-Za-z0-9_-]): {"url", "title"} of the campaign page.
ApiReply sentBookLogin(const ApiRequest& request, ServerContext& context) {
    static const QRegularExpression kinds(QStringLiteral("^[A-Za-z0-9_-]{1,32}$"));
    BodyFields body(request.body);
    const auto urlKey = body.text(QStringLiteral("urlKey"), kMaxKey);
    if (!body.ok() || !kinds.match(*urlKey).hasMatch()) {
        return ApiReply::parameterError();
    }
    std::optional<QString> token;
    if (request.user) {
        token = LoginTokens::issue(context.store, LoginTokenKind::Bridge, request.user->id,
                                   request.user->pin);
        if (!token) {
            return ApiReply::failure(QString::fromLatin1(replycode::kServerError));
        }
    }
    return ApiReply::ok(
        StoreCampaigns::reply(request, QString::fromLatin1(StoreCampaigns::kSendBook), token));
}

// "isExistComment" (no parameters): code "0" while the send-a-book activity runs.
ApiReply isExistComment(const ApiRequest&, ServerContext& context) {
    const qint64 on = context.store.integer(
        QStringLiteral("SELECT value FROM switches WHERE name = ?"), {text(kSendBookSwitch)});
    return on != 0 ? ApiReply::ok() : ApiReply::failure(text(kActivityOffCode), text(kActivityOff));
}

// A page of the store's web host: its title, who opens it, and its query's "type".
Handler page(const char* title) {
    return [title](const ApiRequest& request, ServerContext&) {
        const QString kind = request.fields.value(QStringLiteral("type")).toString();
        const QString shown = kind.isEmpty() ? text(title) : StoreCampaigns::title(kind);
        const QString who = request.user ? text(kSignedInAs) + request.user->pin : text(kVisitor);
        return HtmlPage::page(shown, QStringLiteral("<h1>%1</h1><p id=\"user\">%2</p>")
                                         .arg(HtmlPage::escape(shown), HtmlPage::escape(who)));
    };
}

// Every start: the send-a-book switch exists (on unless a test turned it off).
bool addSwitch(ServerContext& context) {
    return context.store
        .run(QStringLiteral("INSERT OR IGNORE INTO switches (name, value) VALUES (?, 1)"),
             {text(kSendBookSwitch)})
        .has_value();
}

} // namespace

void registerActivityApi(ApiRegistry& registry) {
    registry.addStartTask(addSwitch);
    registry.addFunction({}, QStringLiteral("sentBookLogin"), sentBookLogin);
    registry.addFunction({}, QStringLiteral("isExistComment"), isExistComment);
    const QString get = QStringLiteral("GET");
    registry.addPage(get, QStringLiteral("/activity/luckyDraw"), page("幸运抽奖"));
    registry.addPage(get, QStringLiteral("/activity/readcard"), page("畅读卡介绍"));
    registry.addPage(get, QStringLiteral("/activity/ask"), page("读者问答"));
    registry.addPage(get, QStringLiteral("/activity/notice"), page("书城公告"));
}

} // namespace storeserver
