#pragma once
// One kind of posts from one path, usually one user's posts or book reviews, as a page of the
// slide panel: one full-size table of timeline rows with the timeline's cells, post actions
// and upkeep. Pulling down asks for the posts newer than the first one, scrolling to the end
// for those older than the last one; both requests name the owner. An empty answer shows
// "暂无" and the title with a way to the community tab. Main thread only.

#include "community/feed/HomeTimelineViewController.h"

#include <QtCore/QString>

#include <memory>

class RXUser;

class RightSlideTweetsVC : public HomeTimelineViewController {
    Q_OBJECT

public:
    static constexpr char kUserTweetsPath[] = "/users/user_tweets";
    static constexpr char kReviewsPath[] = "/users/public_bookcomments";
    static constexpr char kUserTweetsTitle[] = "随便说说";
    static constexpr char kReviewsTitle[] = "书评";
    static constexpr char kUserIDParam[] = "user_id";
    static constexpr char kNameParam[] = "name";
    static constexpr char kPageSize[] = "30";
    static constexpr char kUpdateFailedFormat[] = "Update newest tweets err:%@";
    static constexpr char kLoadMoreTweetsFailedFormat[] = "Load more tweets err:%@";
    static constexpr char kEmptyImage[] = "Icon_Essay";
    static constexpr char kEmptyTitleFormat[] = "暂无%1";
    static constexpr char kGotoTimelineTitle[] = "去社区逛逛吧";
    static constexpr qint64 kStopLoadMoreMs = 300;

    // `initWithTweets:updateURI:loadMoreURI:`: the first posts (or none), the refresh path and
    // the load-more path (empty: the list does not page); the posts key is "entities".
    RightSlideTweetsVC(Tweets tweets, const QString& updateURI, const QString& loadMoreURI,
                       QObject* parent = nullptr);
    ~RightSlideTweetsVC() override;

    // Whose posts: sent as "user_id" (when above 0) and "name" (when not empty); none: no
    // owner fields.
    const std::shared_ptr<RXUser>& tweetOwner() const { return tweetOwner_; }
    void setTweetOwner(const std::shared_ptr<RXUser>& owner) { tweetOwner_ = owner; }
    // The reply key of the posts; empty: the whole reply is the array.
    const QString& enetitiesKey() const { return enetitiesKey_; }
    void setEnetitiesKey(const QString& key) { enetitiesKey_ = key; }

    void updateNewest(const QString& since) override;
    void loadMore(const QString& before) override;
    // Appends the page's posts in reply order, repeats included; an empty page changes
    // nothing.
    void onDidLoadMore(const QVariantList& entities) override;
    QString tweetsKey() const override { return enetitiesKey_; }
    void configurePullToRefresh() override;
    // The empty state's button: the community tab, and this page closes.
    void GotoTimeline();

    // ---- The table's footer: the empty state ----
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    // The request's fields: the page size, the owner's and `extra`.
    QVariantMap ownerParams(const char* guidParam, const QString& guid) const;
    // The posts of a reply under the posts key.
    QVariantList postsOf(const QString& reply) const;
    void stopPull();
    void stopLoadMore();

    std::shared_ptr<RXUser> tweetOwner_;
    QString enetitiesKey_;
    QPointer<ResultSectionView> emptyView_;
};
