#pragma once
// Everyone who liked a post ("点赞列表"), newest first: it starts with the likes the post's
// page already has, pull-to-refresh loads the newest page again and scrolling to the end asks
// for the likes older than the last one shown. Each row shows the liker and when the like was
// made; a tap opens the liker's profile. Main thread only.

#include "app/RightSlideTableViewController.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

class RXRecommendInfo;

class MoreRecommendVC : public RightSlideTableViewController {
    Q_OBJECT

public:
    using Recommends = QList<std::shared_ptr<RXRecommendInfo>>;

    static constexpr char kTitle[] = "点赞列表";
    static constexpr char kRecommendsPath[] = "/entities/recommends";
    static constexpr char kEntityGuidParam[] = "entity_guid";
    static constexpr char kCountParam[] = "count";
    static constexpr char kBeforeIDParam[] = "before_id";
    static constexpr char kRecommendsKey[] = "recommends";
    // The key the page reports its first page under, and the text of an empty one.
    static constexpr char kZeroResultKey[] = "recommend";
    static constexpr char kNoLikesText[] = "暂时还无人点赞";
    // Looked up in the string table.
    static constexpr char kLoadFailedKey[] = "Failed to load tweet info, try it again later";
    static constexpr char kCellIdentifier[] = "rxUserCell";
    static constexpr qint64 kPageCount = 10;
    static constexpr qint64 kStopLoadMoreMs = 300;
    static constexpr qint64 kDeselectDelayMs = 300;

    // `initWithStyle:recommendArr:guid:`: the table is always plain.
    MoreRecommendVC(platform::TableView::Style style, const Recommends& recommendArr,
                    const QString& guid, QObject* parent = nullptr);
    ~MoreRecommendVC() override;

    const Recommends& recommendArr() const { return recommendArr_; }
    const QString& guid() const { return guid_; }
    qint64 pageCount() const { return pageCount_; }

    // Loads the newest page, unless that request is already the page's.
    void updateRecommends();
    // Loads the likes older than `recommendID`, in place of whatever the page was loading.
    void loadMoreRecomments(qint64 recommendID);

    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;
    // Failures show the page's error view rather than the HUD.
    bool showNetworkErrView() const override { return true; }

protected:
    void viewDidLoad() override;

private:
    // The likes of a reply's "recommends", those that yield a like (none when the reply has
    // no such list); nothing for a reply that is not a JSON object.
    std::optional<Recommends> recommendsOf(const QString& reply) const;
    void stopRefresh();
    void stopLoadMore();
    void showLoadError();

    Recommends recommendArr_;
    QString guid_;
    qint64 pageCount_ = kPageCount;
};
