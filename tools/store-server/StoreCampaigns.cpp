/*
 * Picks a campaign's title and builds the address that opens its page. The page address is built
 * first; with a bridge token it becomes the target of a second address, that of the jump page. A
 * kind that matches neither known key still gets an address, with the general title.
 */
#include "tools/store-server/StoreCampaigns.h"

#include <QtCore/QUrl>

namespace storeserver {

namespace {

constexpr char kJumpPath[] = "/login/jump";
constexpr char kSendBookTitle[] = "赠书活动";
constexpr char kOneClickBuyTitle[] = "一键购";
constexpr char kCampaignTitle[] = "书城活动";

} // namespace

QString StoreCampaigns::title(const QString& kind) {
    if (kind == QLatin1String(kSendBook)) {
        return QString::fromUtf8(kSendBookTitle);
    }
    if (kind == QLatin1String(kOneClickBuy)) {
        return QString::fromUtf8(kOneClickBuyTitle);
    }
    return QString::fromUtf8(kCampaignTitle);
}

QString StoreCampaigns::pageAddress(const QString& origin, const QString& kind) {
    return origin + QLatin1String(kPagePath) + QStringLiteral("?type=") +
           QString::fromLatin1(QUrl::toPercentEncoding(kind));
}

QVariantMap StoreCampaigns::reply(const ApiRequest& request, const QString& kind,
                                  const std::optional<QString>& bridgeToken) {
    QString url = pageAddress(request.origin(), kind);
    if (bridgeToken) {
        // The right side still reads the page address from url. Encoding it whole turns its own
        // "?" and "=" into %3F and %3D, so it stays one "to" value.
        url = request.origin() + QLatin1String(kJumpPath) + QStringLiteral("?tokenKey=") +
              QString::fromLatin1(QUrl::toPercentEncoding(*bridgeToken)) + QStringLiteral("&to=") +
              QString::fromLatin1(QUrl::toPercentEncoding(url));
    }
    return {{QStringLiteral("url"), url}, {QStringLiteral("title"), title(kind)}};
}

} // namespace storeserver
