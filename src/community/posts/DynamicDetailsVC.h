#pragma once
// One community post in full: the post with its whole body (a page of the web engine), the
// like button, the row of users who liked it, the comments newest first with paging, and a bar
// to forward, comment and favourite. Opened by a post, by a guid, by a public note's server id
// or for one of the reader's own notes (shown as a post, loading nothing). It comments,
// replies, forwards, deletes the reader's own post and comments, copies comments, likes,
// favourites and shares; lists showing the post hear of every change through the community
// notifications. Main thread only; replies that arrive after the page has gone are ignored.

#include "src/app/RightSlideTableViewController.h"
#include "src/community/feed/HomeTimelineCell.h"
#include "src/community/feed/TimelinePostSharer.h"
#include "src/community/people/TimeLineDynamicLikeBtnCell.h"
#include "src/community/posts/RecommendSectionCell.h"
#include "src/community/posts/ReplyCommentDelegate.h"
#include "src/community/posts/TweetDetailButtomToolbar.h"
#include "src/ui/ResultSectionView.h"

#include "platform/components/WebView.h"
#include "platform/views/AlertController.h"
#include "platform/views/GestureRecognizer.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QVariantMap>

#include <memory>
#include <vector>

class BookModel;
class BookNoteItem;
class RXCommentInfo;
class RXRecommendInfo;
class RXRequest;
class RXTweetInfo;
class RXUser;
class SlideTweetCommentCell;

namespace platform {
class Image;
class LongPressGestureRecognizer;
} // namespace platform

class DynamicDetailsVC : public RightSlideTableViewController,
                         public ReplyCommentDelegate,
                         public TweetDetailButtomDelegate,
                         public platform::WebViewDelegate,
                         public platform::GestureRecognizerDelegate {
    Q_OBJECT

public:
    using Comments = std::vector<std::shared_ptr<RXCommentInfo>>;
    using Recommends = QList<std::shared_ptr<RXRecommendInfo>>;
    using Users = std::vector<std::shared_ptr<RXUser>>;

    // ---- Titles ----
    static constexpr char kCommentTitle[] = "回复详情";
    static constexpr char kPostTitle[] = "动态详情";
    static constexpr char kBookTitle[] = "书籍详情";
    static constexpr char kReviewTitle[] = "书评详情";
    static constexpr char kNoteTitle[] = "笔记详情";
    static constexpr char kUnderlineTitle[] = "划线详情";

    // ---- Loading ----
    static constexpr char kEntityPathFormat[] = "/entities/%1";
    static constexpr char kNoteEntityPath[] = "/notes/show_as_entity";
    static constexpr char kNoteIdParam[] = "id";
    static constexpr char kCommentsPath[] = "/entity_comments";
    static constexpr char kCommentsKey[] = "entity_comments";
    static constexpr char kTotalCommentsKey[] = "total_comments_count";
    static constexpr char kRecommendsPath[] = "/entities/recommends";
    static constexpr char kRecommendsKey[] = "recommends";
    static constexpr char kTotalRecommendsKey[] = "total_recommends_count";
    static constexpr char kGuidParam[] = "entity_guid";
    static constexpr char kCountParam[] = "count";
    static constexpr char kBeforeIdParam[] = "before_id";
    static constexpr qint64 kPageCount = 10;
    static constexpr qint64 kMissingPostCode = 1;
    static constexpr char kTweetNotExistKey[] = "This tweet does not exist";
    static constexpr char kLoadFailedKey[] = "Failed to load tweet info, try it again later";
    static constexpr char kCannotShowText[] = "该动态无法显示";
    static constexpr char kBackTitle[] = "返回";
    static constexpr qint64 kStopLoadMoreDelayMs = 300;
    static constexpr qint64 kQuotedTapDelayMs = 300;

    // ---- Look ----
    static constexpr int kBackgroundGrey = 252;
    static constexpr int kSeparatorGrey = 191;
    static constexpr int kLikeRowGrey = 242;
    static constexpr int kQuotedPressedGrey = 242;
    static constexpr int kQuotedGrey = 229;
    static constexpr char kNoCommentsImage[] = "No_Comments_For_This_ Moment";
    static constexpr char kNoCommentsText[] = "\n这条动态还没有动静呦\n  抢个沙发坐坐吧～";
    static constexpr qreal kNoCommentsHeightPhone = 300;
    static constexpr qreal kNoCommentsHeightPad = 600;
    static constexpr char kLikeCellIdentifier[] = "LikeBtnCell";
    static constexpr char kRecommendSectionIdentifier[] = "recommendSectionCell";
    static constexpr char kCommentCellIdentifier[] = "recommendCell";
    static constexpr char kShareImage[] = "Btn_Bar_Share";
    static constexpr char kDeleteImage[] = "Btn_Toolbar_Delete_New";
    static constexpr qreal kDeleteSpacePad = 24;
    static constexpr qreal kDeleteSpacePhone = 16;
    static constexpr char kAboutScheme[] = "about";
    static constexpr char kSearchTitleEnd[] = "》";

    // ---- Actions (the comment menu, dialogs, messages) ----
    static constexpr char kCommentLoginText[] = "评论请先登录Quiva阅读账号";
    static constexpr char kForwardLoginText[] = "转发请先登录Quiva阅读账号";
    static constexpr char kFavLoginText[] = "收藏请先登录Quiva阅读账号";
    static constexpr char kCopyTitle[] = "复制";
    static constexpr char kCancelTitle[] = "取消";
    static constexpr char kDeleteKey[] = "Delete";
    static constexpr char kConfirmKey[] = "Confirm";
    static constexpr char kDeletePostQuestion[] = "确定删除这条动态？";
    static constexpr char kDeleteCommentQuestion[] = "确定删除这条评论吗？";
    static constexpr char kDeleteTitle[] = "删除";
    static constexpr char kCopiedText[] = "内容已复制";
    static constexpr char kDeletePostFailedKey[] = "Failed to delete tweet info";
    static constexpr char kDeleteCommentFailedText[] = "删除评论失败，请稍后重试。";
    static constexpr qint64 kUpdateTweetDelayMs = 500;
    static constexpr double kHudSeconds = 1.0;

    // ---- Like and favourite ----
    static constexpr char kOwnPostLikeText[] = "不能给自己点赞!";
    static constexpr char kDeletedFavText[] = "不能收藏已被删除的动态。";
    static constexpr char kFavFailedText[] = "收藏动态失败，请稍后重试";
    static constexpr char kUnfavFailedText[] = "取消收藏失败，请稍后重试";
    static constexpr char kFavPath[] = "/favourites";
    // Posted after a favourite is added or removed; the favourites list and the profile reload.
    static constexpr char kFavouredNotification[] = "QV_MSG_LIST_NEED_REFRESH_TWEET_FAVOURED";
    static constexpr char kUnfavPath[] = "/favourites/delete";
    static constexpr char kLikeOffImage[] = "Btn_Toolbar_UnLike";
    static constexpr char kLikeOnImage[] = "Btn_Toolbar_Like";
    static constexpr double kLikeAnimationSeconds = 0.5;
    static constexpr double kUnlikeAnimationSeconds = 0.25;
    static constexpr double kPopScale = 2.5;
    static constexpr double kShrinkScale = 2;
    static constexpr char kLikeEvent[] = "动态详情_赞";
    static constexpr char kFavEvent[] = "动态详情_收藏";
    static constexpr char kShareEvent[] = "动态详情_分享";

    // `initWithTweetID:shouldShowComment:`: the post of `guid`, titled "回复详情".
    struct ByGuid {};
    DynamicDetailsVC(ByGuid, const QString& guid, bool shouldShowComment);
    // `initWithTweetInfo:shouldShowComment:`: `tweet` at once, then loaded again.
    DynamicDetailsVC(const std::shared_ptr<RXTweetInfo>& tweet, bool shouldShowComment);
    // `initWithNoteID:`: the public note of that server id shown as a post.
    explicit DynamicDetailsVC(qint64 noteServerID);
    // `initWithNote:andUser:andBook:`: one of the reader's own notes as a post; loads nothing.
    DynamicDetailsVC(const std::shared_ptr<BookNoteItem>& note, const std::shared_ptr<RXUser>& user,
                     const std::shared_ptr<BookModel>& book);
    ~DynamicDetailsVC() override;

    // The page title for `tweet` (null: "动态详情").
    static QString getVCTitle(const std::shared_ptr<RXTweetInfo>& tweet);

    // ---- State ----
    const QString& tweetGuid() const { return tweetGuid_; }
    const std::shared_ptr<RXTweetInfo>& tweet() const { return tweet_; }
    double tweetContentHeight() const { return tweetContentHeight_; }
    qint64 totalRecommentsCount() const { return totalRecommentsCount_; }
    qint64 pageCount() const { return pageCount_; }
    const Comments& allComments() const { return allComments_; }
    const Recommends& allRecommends() const { return allRecommends_; }
    HomeTimelineCell* topDetialCell() const { return topDetialCell_; }
    RecommendSectionCell* recommendSectionCell() const { return recommendSectionCell_; }
    ResultSectionView* noCommentsFooterView() const { return noCommentsFooterView_; }
    TweetDetailButtomToolbar* detailToolBar() const { return detailToolBar_; }
    TimeLineDynamicLikeBtnCell* likeBtnCell() const { return likeBtnCell_; }
    platform::AlertController* commentActionSheet() const { return commentActionSheet_; }
    const std::shared_ptr<RXCommentInfo>& commentToShowMenu() const { return commentToShowMenu_; }
    const std::shared_ptr<RXCommentInfo>& commentToDel() const { return commentToDel_; }
    const std::shared_ptr<RXRequest>& commentsRequest() const { return commentsRequest_; }
    const std::shared_ptr<RXRequest>& recommendsRequest() const { return recommendsRequest_; }
    qint64 noteServerID() const { return noteServerID_; }
    // The sharer of the share item (made on first use).
    TimelinePostSharer* sharer();
    // The favourite requests running now (their own, beside the page's slots).
    const std::shared_ptr<RXRequest>& favRequest() const { return favRequest_; }

    // ---- Loading ----
    void updateTweetInfo(const QString& guid);
    void updateComments();
    void loadMoreComments(qint64 commentID);
    void updateRecommends();
    void updateNavigateToolItems();
    void updateBookStateWithBook(const std::shared_ptr<RXTweetInfo>& tweet);
    bool isTweetContentChanged(const std::shared_ptr<RXTweetInfo>& tweet) const;
    void cancelCurrentCommentsRequest();
    void cancelCurrentRecommendsRequest();
    static qsizetype idxOfCommentList(qint64 commentID, const Comments& comments);
    static qsizetype idxToInsertCommentListWithDate(const QDateTime& date,
                                                    const Comments& comments);
    void setNoCommentsFooterView();
    void isShowNoCommentsFooterView();
    // Pops the page, or closes its panel when it is its stack's only page.
    void closeSingleTwVC() override;
    void closeSlideVC();
    void onMoreRecommendBtnPressed();
    // A reloaded post of some list ("RXTweetInfo need update notification").
    void onTweetUpdate(const std::shared_ptr<RXTweetInfo>& tweet);
    // What the infinite scrolling does at the bottom.
    void onLoadMore();
    // The body's link rules: whether a load of the body may go on.
    bool webViewShouldStartLoadWithRequest(platform::WebView* webView,
                                           const platform::WebViewRequest& request,
                                           NavigationType navigationType) override;
    void webViewDidFinishLoad(platform::WebView* webView) override;
    // The body's height arrives once the engine has measured it.
    void webViewDidChangeContentSize(platform::WebView* webView) override;
    // The base URL the post body is given under.
    static QUrl bodyBaseURL();

    // ---- Actions ----
    void tweetDetailButtomClickForwardBtn() override;
    void tweetDetailButtomClickCommentsBtn() override;
    void onReplyCommentBtnPressed(platform::View* sender,
                                  const std::shared_ptr<RXCommentInfo>& comment);
    void commentTweet(const QString& guid, const QString& commentContent, qint64 replyCommentID,
                      qint32 repostType, const QString& originalContent,
                      const Users& atUsers) override;
    void saveCommentToDraft(const QVariantMap& fields, const Users& atUsers);
    void onDidNetworkErr(const std::shared_ptr<RXRequest>& request, const NetError& error) override;
    void showDeleteConfirmAction();
    void deleteTweet();
    void tableviewCellLongPressed(platform::LongPressGestureRecognizer* recognizer);
    void showCommentPopoverMenu(const platform::IndexPath& indexPath);
    // The comment menu's choice: the destructive entry, "复制", or cancel (any other text).
    void actionSheetDidDismissWithButtonTitle(const QString& title);
    void showDeleteCommentConfirmAction();
    void deleteComment(const std::shared_ptr<RXCommentInfo>& comment);

    // ---- Sharing ----
    void onMoreBtnPressed();
    void shareTweet();
    QString getShareTitle() const;
    QString getShareContent() const;

    // ---- Like and favourite ----
    // The like row's button.
    void onRecommendBtnPressed(DuoStateButton* button) override;
    void onRecommendBtnPressed(DuoStateButton* button,
                               const std::shared_ptr<RXTweetInfo>& tweet) override;
    void tweetDetailButtomClickFavBtn() override;
    void addTweetToFav();
    void removeTweetFromFav();

    // ---- The table ----
    int numberOfSections(platform::TableView* tableView) override;
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    platform::View* viewForHeader(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForHeader(platform::TableView* tableView, int section) override;
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;
    bool
    gestureRecognizerShouldRecognizeSimultaneously(platform::GestureRecognizer* recognizer,
                                                   platform::GestureRecognizer* other) override;

    bool showNetworkErrView() const override { return true; }
    bool onErrorViewWillReload(ErrorView* errorView) override;

    enum Section { PostSection = 0, LikeSection = 1, LikersSection = 2, CommentSection = 3 };

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    // A send or a deletion in flight is left to end with its answer; a load is cancelled.
    void viewDidDisappear(bool animated) override;

private:
    void init(const std::shared_ptr<RXTweetInfo>& tweet, const QString& guid, qint64 noteID);
    // The like row, wired to the page and in the post's like state.
    void makeLikeBtnCell();
    bool isLocalNote() const { return tweetGuid_.isEmpty() && noteServerID_ == 0; }
    void didLoadTweet(const QString& reply);
    void didFailTweet(const QString& message, qint64 code);
    Comments commentsOf(const QString& reply) const;
    // The body's link rules for one address of the body's scheme.
    void openBodyLink(const QUrl& url);
    // A request in the page's current slot, its slot emptied when it ends.
    bool isCurrent(const std::weak_ptr<RXRequest>& request) const;
    // The full list of likers (MoreRecommendVC) of the post, with the likes loaded.
    std::unique_ptr<platform::ViewController> makeMoreRecommendVC() const;
    // The like button is back in the post's state after a refusal or a failure of the base.
    void restoreLikeState();
    // The favourite request, animation aside.
    void sendFavourite(bool adding);
    // The bar button's pop (on) or shrink (off) on the test clock.
    void animateToggle(DuoStateButton* button, bool turningOn, const char* offImage,
                       const char* onImage, std::function<void()> done);

    QString tweetGuid_;
    std::shared_ptr<RXTweetInfo> tweet_;
    double tweetContentHeight_ = -1;
    qint64 totalRecommentsCount_ = 0;
    qint64 pageCount_ = 0;
    Comments allComments_;
    Recommends allRecommends_;
    QPointer<HomeTimelineCell> topDetialCell_;
    QPointer<RecommendSectionCell> recommendSectionCell_;
    QPointer<ResultSectionView> noCommentsFooterView_;
    QPointer<TweetDetailButtomToolbar> detailToolBar_;
    QPointer<TimeLineDynamicLikeBtnCell> likeBtnCell_;
    QPointer<platform::AlertController> commentActionSheet_;
    std::shared_ptr<RXCommentInfo> commentToShowMenu_;
    std::shared_ptr<RXCommentInfo> commentToDel_;
    QPointer<TimelinePostSharer> sharer_;
    std::shared_ptr<RXRequest> commentsRequest_;
    std::shared_ptr<RXRequest> recommendsRequest_;
    std::shared_ptr<RXRequest> favRequest_;
    qint64 noteServerID_ = 0;
    bool measuring_ = false;
};
