// The points lottery page "/score_lottery.html" that the app's lucky-draw screen shows: who is
// signed in (a bridge token in "tokenKey" signs the page in once and is taken off the address), the
// way back to the points page and the share-back links, each an app-scheme link whose parameters
// ("shareType", "title", "content", "url", "imgURL") are percent-escaped as UTF-8, so no
// value carries a raw "&" or "=".

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/HtmlPage.h"
#include "tools/store-server/LoginTokens.h"
#include "tools/store-server/Sessions.h"

#include <QtCore/QUrl>

namespace storeserver {

namespace {

constexpr char kLotteryPagePath[] = "/score_lottery.html";
constexpr char kLotteryAppScheme[] = "zurozad.oruzoza://";
constexpr char kLotteryComeBack[] = "comeBackToAcountScore";
constexpr char kLotteryTitle[] = "积分抽奖";
constexpr char kLotterySignedInAs[] = "已登录：";
constexpr char kLotteryVisitor[] = "未登录";
constexpr char kLotteryBack[] = "返回我的积分";
constexpr char kLotteryShareTitle[] = "积分抽奖，好礼等你拿";
constexpr char kLotteryShareContent[] = "我在书城用积分抽奖，快来一起试试手气！";

QString lotteryText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QString lotteryEscaped(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// An app-scheme share link to `channel`.
QString lotteryShareLink(const QString& channel, const QString& origin) {
    const QString pageUrl = origin + QString::fromLatin1(kLotteryPagePath);
    const QString picture = origin + QStringLiteral("/store/picture?kind=square&text=") +
                            lotteryEscaped(lotteryText(kLotteryTitle)) + QStringLiteral("&scale=2");
    return QString::fromLatin1(kLotteryAppScheme) + QStringLiteral("share?shareType=") +
           lotteryEscaped(channel) + QStringLiteral("&title=") +
           lotteryEscaped(lotteryText(kLotteryShareTitle)) + QStringLiteral("&content=") +
           lotteryEscaped(lotteryText(kLotteryShareContent)) + QStringLiteral("&url=") +
           lotteryEscaped(pageUrl) + QStringLiteral("&imgURL=") + lotteryEscaped(picture);
}

ApiReply lotteryPage(const ApiRequest& request, ServerContext& context) {
    if (request.fields.contains(QStringLiteral("tokenKey"))) {
        const auto taken = LoginTokens::takeWithSubject(
            context.store, LoginTokenKind::Bridge,
            request.fields.value(QStringLiteral("tokenKey")).toString());
        ApiReply reply =
            HtmlPage::redirect(request.origin() + QString::fromLatin1(kLotteryPagePath));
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
    const QString who = request.user ? lotteryText(kLotterySignedInAs) + request.user->pin
                                     : lotteryText(kLotteryVisitor);
    QString body = QStringLiteral("<p id=\"user\">%1</p>").arg(HtmlPage::escape(who));
    body += QStringLiteral("<p><a id=\"back\" href=\"%1\">%2</a></p>")
                .arg(HtmlPage::escape(QString::fromLatin1(kLotteryAppScheme) +
                                      QString::fromLatin1(kLotteryComeBack)),
                     HtmlPage::escape(lotteryText(kLotteryBack)));
    const struct {
        const char* id;
        const char* channel;
    } shares[] = {{"share-sina", "新浪微博"},
                  {"share-wechat-friend", "微信好友"},
                  {"share-wechat-moments", "微信朋友圈"}};
    for (const auto& share : shares) {
        body += QStringLiteral("<p><a id=\"%1\" href=\"%2\">%3</a></p>")
                    .arg(QString::fromLatin1(share.id),
                         HtmlPage::escape(
                             lotteryShareLink(lotteryText(share.channel), request.origin())),
                         HtmlPage::escape(lotteryText(share.channel)));
    }
    return HtmlPage::page(lotteryText(kLotteryTitle), body);
}

} // namespace

void registerScoreLotteryPage(ApiRegistry& registry) {
    registry.addPage(QStringLiteral("GET"), QString::fromLatin1(kLotteryPagePath), lotteryPage);
}

} // namespace storeserver
