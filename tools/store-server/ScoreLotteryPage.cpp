// The points lottery page "/score_lottery.html" that the app's lucky-draw screen shows: who is
// signed in (a bridge token in "tokenKey" signs the page in once and is taken off the address), the
// way back to the points page and the share-back links, each an app-scheme link whose parameters
// ("shareType", "title", "content", "url", "imgURL") are percent-escaped as UTF-8, so no value
// carries a raw "&" or "=".

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/HtmlPage.h"
#include "tools/store-server/LoginTokens.h"
#include "tools/store-server/Sessions.h"

#include <QtCore/QUrl>

namespace storeserver {

namespace {

constexpr char kPagePath[] = "/score_lottery.html";
constexpr char kAppScheme[] = "zurozad.oruzoza://";
constexpr char kComeBack[] = "comeBackToAcountScore";
constexpr char kTitle[] = "积分抽奖";
constexpr char kSignedInAs[] = "已登录：";
constexpr char kVisitor[] = "未登录";
constexpr char kBack[] = "返回我的积分";
constexpr char kShareTitle[] = "积分抽奖，好礼等你拿";
constexpr char kShareContent[] = "我在书城用积分抽奖，快来一起试试手气！";

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QString escaped(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// An app-scheme share link to `channel`.
QString shareLink(const QString& channel, const QString& origin) {
    const QString pageUrl = origin + QString::fromLatin1(kPagePath);
    const QString picture = origin + QStringLiteral("/store/picture?kind=square&text=") +
                            escaped(text(kTitle)) + QStringLiteral("&scale=2");
    return QString::fromLatin1(kAppScheme) + QStringLiteral("share?shareType=") + escaped(channel) +
           QStringLiteral("&title=") + escaped(text(kShareTitle)) + QStringLiteral("&content=") +
           escaped(text(kShareContent)) + QStringLiteral("&url=") + escaped(pageUrl) +
           QStringLiteral("&imgURL=") + escaped(picture);
}

ApiReply scoreLotteryPage(const ApiRequest& request, ServerContext& context) {
    if (request.fields.contains(QStringLiteral("tokenKey"))) {
        const auto taken = LoginTokens::takeWithSubject(
            context.store, LoginTokenKind::Bridge,
            request.fields.value(QStringLiteral("tokenKey")).toString());
        ApiReply reply = HtmlPage::redirect(request.origin() + QString::fromLatin1(kPagePath));
        const auto session =
            taken ? Sessions::startSession(
                        context.store, SignedInUser{taken->accountId, taken->subject},
                        Sessions::kLoginCookieName, request.scheme == QLatin1String("https"))
                  : std::nullopt;
        if (session) {
            reply.headers.append({"Set-Cookie", *session});
        }
        return reply;
    }
    const QString who = request.user ? text(kSignedInAs) + request.user->pin : text(kVisitor);
    QString body = QStringLiteral("<h1>%1</h1><p id=\"user\">%2</p>")
                       .arg(HtmlPage::escape(text(kTitle)), HtmlPage::escape(who));
    body +=
        QStringLiteral("<p><a id=\"back\" href=\"%1\">%2</a></p>")
            .arg(HtmlPage::escape(QString::fromLatin1(kAppScheme) + QString::fromLatin1(kComeBack)),
                 HtmlPage::escape(text(kBack)));
    const struct {
        const char* id;
        const char* channel;
    } shares[] = {{"share-sina", "新浪微博"},
                  {"share-wechat-friend", "微信好友"},
                  {"share-wechat-moments", "微信朋友圈"}};
    for (const auto& share : shares) {
        body += QStringLiteral("<p><a id=\"%1\" href=\"%2\">%3</a></p>")
                    .arg(QString::fromLatin1(share.id),
                         HtmlPage::escape(shareLink(text(share.channel), request.origin())),
                         HtmlPage::escape(text(share.channel)));
    }
    return HtmlPage::page(text(kTitle), body);
}

} // namespace

void registerScoreLotteryPage(ApiRegistry& registry) {
    registry.addPage(QStringLiteral("GET"), QString::fromLatin1(kPagePath), scoreLotteryPage);
}

} // namespace storeserver
