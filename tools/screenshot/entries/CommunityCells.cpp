// Screenshot entry `community-cells`, on the device in use: the rows of say-something posts
// from the seeded entries of the store server next to this tool, in the list form (no photo,
// one to three photos, a long text, a link, hostile markup and a deleted post) and as the head
// of a post's page (its photo row; the body's page is drawn by the web engine on screen); then
// the book kinds in both forms, comment entries around each kind and around deleted posts in
// both forms, the square page's review rows from the gateway and the discover page's rows.

#include "src/community/feed/FoundModel.h"
#include "src/community/feed/HomeTimeLineSquareCell.h"
#include "src/community/feed/HomeTimelineBookCell.h"
#include "src/community/feed/HomeTimelineCommentCell.h"
#include "src/community/feed/HomeTimelineDynamicCell.h"
#include "src/community/feed/HomeTimelineFoundCell.h"
#include "src/community/feed/HomeTimelineNoteCell.h"
#include "src/community/feed/HomeTimelineRateCell.h"
#include "src/data/RXTweetInfo.h"
#include "src/util/QEBConstants.h"

#include "platform/core/Json.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "platform/views/Snapshot.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/StillFrame.h"
#include "tools/screenshot/entries/LoopbackStoreServer.h"

#include <QtCore/QUrlQuery>

namespace communitycellsentry {

namespace {

constexpr const char* kListGuids[] = {"tw01", "tw02", "tw03", "tw04",
                                      "tw16", "tw17", "tw18", "tw28"};
constexpr const char* kHeadGuids[] = {"tw04"};
// Book shares, reviews, notes and underlines, in both forms.
constexpr const char* kBookGuids[] = {"tw05", "tw07", "tw10", "tw11", "tw12", "tw14"};
// Comment entries around a post, photo posts, a share, reviews, notes, underlines, deleted
// posts, and comments with a name and title or with markup, in the list form.
constexpr const char* kCommentListGuids[] = {"tw21", "tw22", "tw45", "tw23", "tw24", "tw41",
                                             "tw25", "tw26", "tw42", "tw29", "tw32"};
// Page heads of comment entries: photos, a review, an underline and a deleted post.
constexpr const char* kCommentHeadGuids[] = {"tw22", "tw24", "tw26", "tw29"};

// The row of a book-kind entry in either form, sized and filled.
template <class Cell>
HomeTimelineCell* bookKindRow(const std::shared_ptr<RXTweetInfo>& tweet, double width,
                              qint32 cellType, double& height) {
    height = Cell::cellHeightForTweet(tweet, width, cellType);
    auto* cell = new Cell(width, QString::fromLatin1(Cell::kIdentifier), cellType);
    return cell;
}

// The seeded entry as the signed-out reader gets it; null when the server does not answer.
std::shared_ptr<RXTweetInfo> communityEntry(const QString& guid) {
    QUrl url(qEnvironmentVariable("ZOZURU_SERVER") + QStringLiteral("/community/entities/") + guid);
    QUrlQuery query;
    for (const char* name : {"screen", "client", "os", "uuid", "osVersion", "clientVersion",
                             "appId", "brand", "model", "jsd", "device_id"}) {
        query.addQueryItem(QString::fromLatin1(name), QStringLiteral("cells"));
    }
    url.setQuery(query);
    const platform::HttpResponse reply = platform::HttpClient::shared().sendAndWait(
        platform::HttpRequest(url, platform::HttpMethod::Get));
    return reply.statusCode == 200
               ? RXTweetInfo::initWithDict(platform::Json::parseObject(reply.body).value)
               : nullptr;
}

// The newest reviews of the square page and the most liked one, as the gateway sends them to
// the signed-out reader; none when the server does not answer.
QVariantList squareReviews(const screenshot::LoopbackStoreServer& server) {
    QVariantList reviews;
    for (const int sortType : {0, 1}) {
        const QVariantMap body{{QStringLiteral("sortType"), sortType},
                               {QStringLiteral("currentPage"), 1},
                               {QStringLiteral("pageSize"), sortType == 0 ? 4 : 1}};
        screenshot::LoopbackStoreServer::Fields fields{
            {QStringLiteral("body"), QString::fromUtf8(platform::Json::serialize(body).value)}};
        for (const char* name : {"screen", "client", "os", "uuid", "osVersion", "clientVersion",
                                 "appId", "brand", "model", "jsd"}) {
            fields.append({QString::fromLatin1(name), QStringLiteral("cells")});
        }
        const QByteArray reply =
            server.post(QStringLiteral("/client.action?functionId=eBookCommuntiyComments"), fields);
        reviews +=
            platform::Json::parseObject(reply).value.value(QStringLiteral("resultList")).toList();
    }
    return reviews;
}

// The square page's review rows, then the discover page's rows on the white of their table;
// answers the height below them.
double squareAndDiscoverRows(platform::View& root, const screenshot::LoopbackStoreServer& server,
                             double width, double y) {
    const QVariantList reviews = server.isReady() ? squareReviews(server) : QVariantList();
    for (const QVariant& item : reviews) {
        const auto review = RXTweetInfo::initWithSquareTweetDict(item.toMap());
        const double height = HomeTimeLineSquareCell::cellHeightForTweet(review, width);
        auto* cell = new HomeTimeLineSquareCell(
            width, QString::fromLatin1(HomeTimeLineSquareCell::kIdentifier),
            HomeTimelineCell::CellTypeList);
        cell->setFrame(QRectF(0, y, width, height));
        cell->setTweet(review);
        root.addSubview(cell);
        cell->layoutIfNeeded();
        y += height + 1;
    }
    const auto entries = FoundModel::foundDataSource();
    auto* table = new platform::View(
        QRectF(0, y, width, double(entries.size()) * HomeTimelineFoundCell::kCellHeight));
    table->setBackgroundColor(Qt::white);
    root.addSubview(table);
    double top = 0;
    for (const auto& entry : entries) {
        auto* cell = new HomeTimelineFoundCell(
            width, QString::fromLatin1(HomeTimelineFoundCell::kIdentifier));
        cell->setFrame(QRectF(0, top, width, HomeTimelineFoundCell::kCellHeight));
        cell->setFoundModel(entry);
        table->addSubview(cell);
        cell->layoutIfNeeded();
        top += HomeTimelineFoundCell::kCellHeight;
    }
    return y + top;
}

// Comment entries from `y` down, in both forms; a page head as tall as its page would make it
// without a body (its box and the interval the page adds).
void placeCommentRows(platform::View& root, const screenshot::LoopbackStoreServer& server,
                      double width, double& y) {
    const auto place = [&](const char* guid, qint32 cellType) {
        const auto tweet = server.isReady() ? communityEntry(QString::fromLatin1(guid)) : nullptr;
        if (!tweet) {
            return;
        }
        double height = HomeTimelineCommentCell::cellHeightForTweet(tweet, width, cellType);
        if (cellType == HomeTimelineCell::CellTypeDetailHead) {
            height += QEBConstants::cellInterval();
        }
        auto* cell = new HomeTimelineCommentCell(
            width, QString::fromLatin1(HomeTimelineCommentCell::kIdentifier), cellType);
        cell->setFrame(QRectF(0, y, width, height));
        cell->setTweet(tweet);
        root.addSubview(cell);
        cell->layoutIfNeeded();
        y += height + 1;
    };
    for (const char* guid : kCommentListGuids) {
        place(guid, HomeTimelineCell::CellTypeList);
    }
    for (const char* guid : kCommentHeadGuids) {
        place(guid, HomeTimelineCell::CellTypeDetailHead);
    }
}

QImage communityCells() {
    screenshot::StillFrame still;
    const screenshot::LoopbackStoreServer server;
    const double width = platform::Screen::mainScreen().bounds().width();
    platform::View root(QRectF(0, 0, width, 8000));
    root.setBackgroundColor(QColor(220, 220, 220));
    double y = 0;
    const auto place = [&](const char* guid, qint32 cellType) {
        const auto tweet = server.isReady() ? communityEntry(QString::fromLatin1(guid)) : nullptr;
        if (!tweet) {
            return;
        }
        const double height = HomeTimelineDynamicCell::cellHeightForTweet(tweet, width, cellType);
        auto* cell = new HomeTimelineDynamicCell(
            width, QString::fromLatin1(HomeTimelineDynamicCell::kIdentifier), cellType);
        cell->setFrame(QRectF(0, y, width, height));
        cell->setTweet(tweet);
        root.addSubview(cell);
        cell->layoutIfNeeded();
        y += height + 1;
    };
    for (const char* guid : kListGuids) {
        place(guid, HomeTimelineCell::CellTypeList);
    }
    for (const char* guid : kHeadGuids) {
        place(guid, HomeTimelineCell::CellTypeDetailHead);
    }
    for (qint32 cellType : {HomeTimelineCell::CellTypeList, HomeTimelineCell::CellTypeDetailHead}) {
        for (const char* guid : kBookGuids) {
            const auto tweet =
                server.isReady() ? communityEntry(QString::fromLatin1(guid)) : nullptr;
            if (!tweet) {
                continue;
            }
            double height = 0;
            HomeTimelineCell* cell = nullptr;
            if (tweet->type() == RXTweetInfo::TypeBookShare) {
                cell = bookKindRow<HomeTimelineBookCell>(tweet, width, cellType, height);
            } else if (tweet->type() == RXTweetInfo::TypeBookReview) {
                cell = bookKindRow<HomeTimelineRateCell>(tweet, width, cellType, height);
            } else {
                cell = bookKindRow<HomeTimelineNoteCell>(tweet, width, cellType, height);
            }
            cell->setFrame(QRectF(0, y, width, height));
            cell->setTweet(tweet);
            root.addSubview(cell);
            cell->layoutIfNeeded();
            y += height + 1;
        }
    }
    placeCommentRows(root, server, width, y);
    y = squareAndDiscoverRows(root, server, width, y);
    root.setFrame(QRectF(0, 0, width, std::max(y, 100.0)));
    root.layoutIfNeeded();
    return platform::Snapshot::image(root).qimage();
}

const bool kRegistered = screenshot::addInBothEditions({
    {"community-cells",
     "rows of posts, book shares, reviews, notes, underlines and comment entries from the "
     "seeded community entries, in list and page-head form; square reviews and the discover "
     "rows",
     communityCells},
});

} // namespace

} // namespace communitycellsentry
