#pragma once
// The base of pages that may live in a slide-in panel: it puts the panel's close or back item
// in place and receives the actions of community post cells, so every list of posts opens
// posts, users, books, book searches and links (sliding in on a tablet, pushed on a phone),
// and likes posts, the same way.

#include "app/RightSlideChild.h"
#include "community/feed/TweetCellActionDelegate.h"
#include "net/WithRXRequestViewController.h"

class RightSlideViewController : public WithRXRequestViewController,
                                 public RightSlideChild,
                                 public TweetCellActionDelegate {
    Q_OBJECT

public:
    static constexpr int kBackgroundGrey = 252;
    static constexpr char kLikePath[] = "/recommends/like";
    static constexpr char kUnlikePath[] = "/recommends/unlike";
    static constexpr char kGuidKey[] = "entity_guid";
    static constexpr char kLoginFirstText[] = "请先登录Quiva阅读账号";
    static constexpr char kUnlikeFailedText[] = "取消赞失败，请稍后重试";
    static constexpr char kLikeFailedText[] = "无法赞该条动态，请稍后重试";
    static constexpr double kHudSeconds = 1.0;

    explicit RightSlideViewController(QObject* parent = nullptr);
    ~RightSlideViewController() override;

    // ---- Post-cell actions ----
    void onDidSelectSingleTweet(const std::shared_ptr<RXTweetInfo>& tweet) override;
    // Nothing without a user.
    void onUserBtnPressed(platform::Control* sender, const std::shared_ptr<RXUser>& user) override;
    // Nothing for an empty title.
    void searchBook(const QString& bookName) override;
    // Nothing unless the book has a store id (imported documents have none).
    void onBookBtnPressed(platform::View* sender, const std::shared_ptr<BookModel>& book) override;
    // As CommunityLinkPolicy says: web addresses in the in-app page, mail after a dialog.
    void onHyperLinkPressed(const QUrl& url) override;
    // Opens the post's photos full screen from the tapped one.
    void onTweetImageClicked(RXTweetImageThumbnailDisplayer* displayer,
                             const std::shared_ptr<RXTweetInfo>& tweet, QSizeF boxSize) override;
    // Likes the post, or takes the like back when it is liked: never for a visitor (who is
    // asked to log in), nor for one's own post, nor while the page has a request of its own.
    // The request runs to its end even when the page goes.
    void onRecommendBtnPressed(DuoStateButton* button,
                               const std::shared_ptr<RXTweetInfo>& tweet) override;

protected:
    void viewDidLoad() override;

private:
    // Slides `page` in (a tablet) or pushes it (a phone); the page is made by the installed
    // screen factory.
    void reveal(std::unique_ptr<platform::ViewController> page);
};
