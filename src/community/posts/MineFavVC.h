#pragma once
// The current user's favourite posts ("我的收藏"): one user's post list pointed at the
// favourites path. It empties itself when a favourite changed elsewhere, so that the next
// showing fetches the list anew; a tap on a favourite whose post was deleted offers to drop
// it; an empty list leads to the community timeline. Main thread only.

#include "community/feed/RightSlideTweetsVC.h"

#include <memory>

class QVOptionalToastView;

class MineFavVC : public RightSlideTweetsVC {
    Q_OBJECT

public:
    static constexpr char kFavouritesPath[] = "/favourites";
    static constexpr char kDeletePath[] = "/favourites/delete";
    static constexpr char kEntityGuidParam[] = "entity_guid";
    static constexpr char kPageTitle[] = "我的收藏";
    // Posted by a post's page after each favourite or unfavourite.
    static constexpr char kTweetFavouredNotification[] = "QV_MSG_LIST_NEED_REFRESH_TWEET_FAVOURED";
    static constexpr char kEmptyImage[] = "Icon_Collection";
    static constexpr char kEmptyTitle[] = "暂无收藏的社区动态";
    static constexpr char kUnfavTitle[] = "取消收藏";
    static constexpr char kUnfavMessage[] = "该动态已被删除，是否取消收藏?";
    static constexpr char kCloseTitle[] = "关闭";
    static constexpr char kUnfavFailedText[] = "取消收藏失败，请稍后重试";
    static constexpr qint64 kFavDeselectDelayMs = 500;

    // `initWithTweets:updateURI:loadMoreURI:` with the favourites' paths.
    MineFavVC(Tweets tweets, const QString& updateURI, const QString& loadMoreURI,
              QObject* parent = nullptr);
    ~MineFavVC() override;

    bool isNeedRefresh() const { return isNeedRefresh_; }
    void setIsNeedRefresh(bool value) { isNeedRefresh_ = value; }
    const std::shared_ptr<RXTweetInfo>& tweetToUnFav() const { return tweetToUnFav_; }

    // A favourite changed elsewhere: the list is fetched again the next time it shows.
    void OnFavChanged();
    // Drops tweetToUnFav from the favourites; its row goes once the server agrees.
    void removeTweetFromFav();

    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    bool isNeedRefresh_ = false;
    std::shared_ptr<RXTweetInfo> tweetToUnFav_;
    QPointer<ResultSectionView> favEmptyView_;
};
