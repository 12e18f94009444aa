// Screenshot entry `post-share-picture`: the pictures sharing sends of one post of each kind,
// side by side and top-aligned, from the seeded entries of the store server next to this
// tool: a comment entry (tw21), a say-something post of five paragraphs (tw47), a shared book
// without a rating (tw05), a five-star review with a long text (tw10), a note with the
// reader's text and its passage (tw11) and an underline (tw12).

#include "src/data/RXTweetInfo.h"
#include "src/share/TweetShareView.h"

#include "platform/core/Json.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/views/Image.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/entries/LoopbackStoreServer.h"

#include <QtCore/QUrlQuery>
#include <QtGui/QPainter>

namespace postsharepictureentry {

namespace {

constexpr const char* kGuids[] = {"tw21", "tw47", "tw05", "tw10", "tw11", "tw12"};
constexpr int kGap = 16;

// The seeded entry as a visitor's request gets it; null when the server does not answer.
std::shared_ptr<RXTweetInfo> seededEntry(const QString& guid) {
    QUrl url(qEnvironmentVariable("ZOZURU_SERVER") + QStringLiteral("/community/entities/") + guid);
    QUrlQuery query;
    for (const char* name : {"screen", "client", "os", "uuid", "osVersion", "clientVersion",
                             "appId", "brand", "model", "jsd"}) {
        query.addQueryItem(QString::fromLatin1(name), QStringLiteral("screenshot"));
    }
    query.addQueryItem(QStringLiteral("device_id"), QStringLiteral("screenshot"));
    url.setQuery(query);
    const platform::HttpResponse reply = platform::HttpClient::shared().sendAndWait(
        platform::HttpRequest(url, platform::HttpMethod::Get));
    if (reply.statusCode != 200) {
        return nullptr;
    }
    return RXTweetInfo::initWithDict(platform::Json::parseObject(reply.body).value);
}

QImage sharePictures() {
    const screenshot::LoopbackStoreServer server;
    std::vector<QImage> pictures;
    for (const char* guid : kGuids) {
        const std::shared_ptr<RXTweetInfo> tweet =
            server.isReady() ? seededEntry(QString::fromLatin1(guid)) : nullptr;
        if (tweet) {
            TweetShareView view(tweet);
            pictures.push_back(view.shareImage().qimage());
        }
    }
    if (pictures.empty()) {
        QImage blank(640, 200, QImage::Format_ARGB32);
        blank.fill(Qt::white);
        return blank;
    }
    int width = kGap;
    int height = 0;
    for (const QImage& picture : pictures) {
        width += picture.width() + kGap;
        height = std::max(height, picture.height());
    }
    QImage sheet(width, height + 2 * kGap, QImage::Format_ARGB32);
    sheet.fill(QColor(200, 200, 200));
    QPainter painter(&sheet);
    int x = kGap;
    for (const QImage& picture : pictures) {
        painter.drawImage(QPoint(x, kGap), picture);
        x += picture.width() + kGap;
    }
    return sheet;
}

const bool kRegistered = screenshot::addInBothEditions({
    {"post-share-picture",
     "the pictures sharing sends of a comment entry, a post, a shared book, a review, a note "
     "and an underline",
     sharePictures},
});

} // namespace

} // namespace postsharepictureentry
