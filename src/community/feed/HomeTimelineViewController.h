#pragma once
// The community timeline and the base of every list of community posts. Made with the public
// constructor it is the plain timeline of the community tab: three pages side by side under a
// title bar (the square's reviews, the friends' posts under recommended users, the discover
// menu). Subclasses (one user's posts, favourites, search, the notification lists) are made
// through the protected constructor and keep only the friends machinery on a single table of
// their own (tableViewTwo): refresh and load-more with their paging keys, the merge, the
// state footers, the rows, the post actions (like, comment, forward, share) and the upkeep on
// app-wide events. The class operations are the post-cell factory every screen showing posts
// uses. Main thread only; request replies reach a list only while it exists.

#include "src/app/RightSlideViewController.h"
#include "src/community/feed/TLSortTypeHeaderView.h"
#include "src/community/feed/TimelineMainView.h"
#include "src/community/people/CircleFriendsHeadView.h"
#include "src/community/people/UserRecommendsVC.h"
#include "src/community/posts/ReplyCommentDelegate.h"
#include "src/community/posts/TweetButtomToolbar.h"
#include "src/net/QVBaseDAO.h"
#include "src/ui/ResultSectionView.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <map>
#include <memory>
#include <vector>

class BSBanner;
class BSBooksInfo;
class FoundModel;
class HomeTimelineCell;
class RXTweetInfo;
class RXUser;
class RecommendUsersDao;
class TimeLineSquareDAO;
class TimelinePostSharer;

namespace platform {
class Image;
struct Notification;
class TableView;
} // namespace platform

class HomeTimelineViewController : public RightSlideViewController,
                                   public DAODelegate,
                                   public CircleFriendsHeadViewActionDelegate,
                                   public TimelineMainViewDelegate,
                                   public TLSortTypeHeaderViewDelegate,
                                   public TweetButtomToolbarClickDelegate,
                                   public ReplyCommentDelegate {
    Q_OBJECT

public:
    using Tweets = std::vector<std::shared_ptr<RXTweetInfo>>;
    using Users = std::vector<std::shared_ptr<RXUser>>;

    // ---- Class operations: the post-cell factory ----
    static constexpr char kDeletedSummary[] = "动态已删除";
    static constexpr char kUnderlineLeadIn[] = "做了划线｜";

    // The row for `tweet` in form `cellType`: a cell the table keeps for reuse under the
    // identifier of the entry's kind, as it is (the caller sets the entry), else a new one of
    // that kind as wide as the table.
    static HomeTimelineCell* generateCellWith(const std::shared_ptr<RXTweetInfo>& tweet,
                                              platform::TableView* tableView, qint32 cellType);
    // The height of that row at the table's width.
    static double generateCellHeightWith(const std::shared_ptr<RXTweetInfo>& tweet,
                                         platform::TableView* tableView, qint32 cellType);
    // The reuse identifier of the row kind that shows `tweet`.
    static QString cellIdentifierWith(const std::shared_ptr<RXTweetInfo>& tweet);
    // One line that stands for `tweet` in lists of search results and messages.
    static QString generateCellContentWith(const std::shared_ptr<RXTweetInfo>& tweet);

    // ---- Texts, keys and paths ----
    static constexpr char kSquareTitle[] = "广场";
    static constexpr char kFriendsTitle[] = "朋友圈";
    static constexpr char kDiscoverTitle[] = "发现";
    static constexpr char kRecommendTitle[] = "推荐关注";
    static constexpr char kEntitiesPath[] = "/entities";
    static constexpr char kEntitiesKey[] = "entities";
    static constexpr char kCountParam[] = "count";
    static constexpr char kSinceGuidParam[] = "since_guid";
    static constexpr char kBeforeGuidParam[] = "before_guid";
    static constexpr char kRecommendGuidKey[] = "recommend_guid";
    static constexpr char kLoadMoreFailedFormat[] = "Load more tweets err:%1";
    static constexpr char kNoNetworkImage[] = "Please_Check_Network_Again";
    static constexpr char kEmptyImage[] = "Icon_Empty";
    static constexpr char kNoNetworkText[] = "\n请重新检查网络～";
    static constexpr char kNotLoginText[] = "\n登录Quiva账号即可查看社区精彩内容";
    static constexpr char kNoDataText[] = "\n加载数据失败";
    static constexpr char kReloadTitle[] = "重新加载";
    static constexpr char kLoginTitle[] = "登录Quiva账号";
    // The pin of the last login, kept so that only a change of account wipes what the
    // previous one left (drafts, recent mentions, the cached timeline).
    static constexpr char kLastLoginPinKey[] = "HomeTimelineLastLoginPin";
    static constexpr int kLoggedInPageCount = 30;
    static constexpr int kLoggedOutPageCount = 2;
    static constexpr int kSquarePage = 0;
    static constexpr int kFriendsPage = 1;
    static constexpr int kDiscoverPage = 2;
    static constexpr qint64 kStopLoadMoreDelayMs = 300;
    static constexpr qint64 kDeselectDelayMs = 500;
    static constexpr double kHudSeconds = 1.0;
    static constexpr int kWhite252 = 252;
    // The code of a refused list, which the lists pass over in silence.
    static constexpr qint64 kForbiddenCode = 403;

    // ---- Post actions ----
    static constexpr char kCommentPath[] = "/entity_comments";
    static constexpr char kCommentGuidField[] = "entity_comment[entity_guid]";
    static constexpr char kCommentContentField[] = "entity_comment[content]";
    static constexpr char kCommentReplyToField[] = "entity_comment[reply_to_entity_comment_id]";
    static constexpr char kCommentRepostField[] = "entity_comment[repost]";
    static constexpr char kCommentOrigContentField[] = "entity_comment[orig_content]";
    static constexpr char kAtUserIdsField[] = "at_user_ids";
    static constexpr char kCommentLoginText[] = "评论请先登录Quiva阅读账号";
    static constexpr char kForwardLoginText[] = "转发请先登录Quiva阅读账号";
    static constexpr char kNoGuidLikeText[] = "该条动态暂不支持点赞!";
    static constexpr char kOwnPostLikeText[] = "不能给自己点赞!";
    static constexpr char kTooShortFormat[] = "请至少输入%1个字符";
    static constexpr char kTooLongFormat[] = "最多只能输入%1字符，已超出%2字";
    static constexpr char kSentText[] = "发表成功";
    static constexpr char kSendFailedText[] = "发表失败";
    static constexpr char kDraftSavedTitle[] = "添加评论/转发失败，已保存至设置->草稿箱";
    static constexpr char kDraftSavedButton[] = "确定";
    static constexpr int kMinTextLength = 1;
    static constexpr int kMaxTextLength = 3000;
    static constexpr qint32 kRepostComment = 0;
    static constexpr qint32 kRepostForward = 3;

    // ---- Recommended users ----
    static constexpr char kRecommendUsersPath[] = "/users/recommend_user";
    static constexpr char kRecommendListTitle[] = "推荐列表";
    static constexpr char kFollowLoginText[] = "关注请先登录Quiva阅读账号";

    // ---- Square and discover ----
    static constexpr char kSquareCellIdentifier[] = "homeTimelineSquareCell";
    static constexpr char kFoundCellIdentifier[] = "homeTimelineFoundCell";
    static constexpr char kFoundResource[] = "foundData.plist";
    static constexpr char kAlreadySignedText[] = "今天已签到，明天再来吧~";
    static constexpr char kReadCardInfoPath[] = "/readCardInfo.html";
    static constexpr qint64 kSpecialPriceSid = 253;
    static constexpr double kFoundRowHeight = 62.5;
    static constexpr qint32 kSignSource = 3;

    // `initWithTweets:updateURI:loadMoreURI:` of the plain timeline: the cached friends posts
    // (or none) and the refresh and load-more paths ("/entities" for both). With no posts the
    // cached paging keys are cleared.
    HomeTimelineViewController(Tweets tweets, const QString& updateURI, const QString& loadMoreURI,
                               QObject* parent = nullptr);
    ~HomeTimelineViewController() override;

    // The list is the community tab's three-page timeline, not a subclass.
    bool isPlainTimeline() const { return plainTimeline_; }

    // ---- Fields ----
    bool hasNew() const { return hasNew_; }
    void setHasNew(bool hasNew) { hasNew_ = hasNew; }
    bool nextUpdateReplaceAll() const { return nextUpdateReplaceAll_; }
    void setNextUpdateReplaceAll(bool replace) { nextUpdateReplaceAll_ = replace; }
    platform::ViewController* slideParentVC() const;
    void setSlideParentVC(platform::ViewController* host);
    platform::TableView* tableViewOne() const { return tableViewOne_; }
    platform::TableView* tableViewTwo() const { return tableViewTwo_; }
    platform::TableView* tableViewThree() const { return tableViewThree_; }
    CircleFriendsHeadView* circleFriendsHeadView() const { return circleFriendsHeadView_; }
    // Receives the friends cells' actions; null: the list itself.
    TweetCellActionDelegate* tweetCellActionDelegate() const { return tweetCellActionDelegate_; }
    void setTweetCellActionDelegate(TweetCellActionDelegate* delegate) {
        tweetCellActionDelegate_ = delegate;
    }
    const QString& updateURI() const { return updateURI_; }
    void setUpdateURI(const QString& uri) { updateURI_ = uri; }
    const QString& loadMoreURI() const { return loadMoreURI_; }
    void setLoadMoreURI(const QString& uri) { loadMoreURI_ = uri; }
    const QString& sinceGuid() const { return sinceGuid_; }
    const QString& beforeGuid() const { return beforeGuid_; }
    const QString& recommendGuid() const { return recommendGuid_; }
    Tweets& allTweets() { return allTweets_; }
    const Tweets& allTweets() const { return allTweets_; }
    Tweets& allSquareTweets() { return allSquareTweets_; }
    const Tweets& allSquareTweets() const { return allSquareTweets_; }
    qint32 cellType() const { return cellType_; }
    void setCellType(qint32 type) { cellType_ = type; }
    // 30 while a user is logged in, else 2, whatever was stored.
    int pageCount() const;
    void setPageCount(int count) { storedPageCount_ = count; }
    const std::shared_ptr<RXRequest>& circleFriendsRequest() const { return circleFriendsRequest_; }
    const std::shared_ptr<RXRequest>& recommendUserRequest() const { return recommendUserRequest_; }
    const std::shared_ptr<RXRequest>& commentRequest() const { return commentRequest_; }
    ResultSectionView* notLoginViewOne() const { return notLoginViewOne_; }
    ResultSectionView* notDataViewOne() const { return notDataViewOne_; }
    ResultSectionView* notInternetViewOne() const { return notInternetViewOne_; }
    ResultSectionView* notLoginViewTwo() const { return notLoginViewTwo_; }
    ResultSectionView* notDataViewTwo() const { return notDataViewTwo_; }
    ResultSectionView* notInternetViewTwo() const { return notInternetViewTwo_; }
    UserRecommendsVC* usersVC() const { return usersVC_; }
    const Users& usersArray() const { return usersArray_; }
    const std::vector<std::shared_ptr<FoundModel>>& foundDataSource() const {
        return foundDataSource_;
    }
    TimelineMainView* layoutContainerView() const { return layoutContainerView_; }
    TLSortTypeHeaderView* sortBtn() const { return sortBtn_; }
    std::shared_ptr<RXTweetInfo> tweet() const { return tweet_.lock(); }
    void setTweet(const std::shared_ptr<RXTweetInfo>& tweet) { tweet_ = tweet; }
    std::shared_ptr<RXTweetInfo> selectedtTweet() const { return selectedtTweet_.lock(); }
    RecommendUsersDao* recommendUserDao() const { return recommendUserDao_.get(); }
    TimeLineSquareDAO* squareDao() const { return squareDao_.get(); }
    qint32 sortType() const { return sortType_; }
    // The page the title bar shows (the friends page for a subclass).
    int currentPageIndex() const;

    // ---- Friends list: the operations subclasses replace or call ----
    // Refresh: the posts newer than `since` (none: the newest page).
    virtual void updateNewest(const QString& since);
    // Load-more: the posts older than `before`.
    virtual void loadMore(const QString& before);
    // Merges a refresh's post dictionaries into allTweets.
    virtual void onDidUpdateNewest(const QVariantList& entities);
    // The zero-result footer of the base stays reachable beside the merge.
    using WithRXRequestViewController::onDidUpdateNewest;
    // Appends a load-more's post dictionaries.
    virtual void onDidLoadMore(const QVariantList& entities);
    // The reply key that holds the posts ("entities").
    virtual QString tweetsKey() const { return QString::fromLatin1(kEntitiesKey); }
    // Each keeps a non-empty guid and ignores an empty one.
    void objectForSinceGuid(const QString& guid);
    void objectForBeforeGuid(const QString& guid);
    void objectForRecommendGuid(const QString& guid);
    // Installs the pull-to-refresh and infinite-scrolling handlers of the tables.
    virtual void configurePullToRefresh();
    // State header and footer of a table, then a reload.
    virtual void tableViewOneReload();
    virtual void tableViewTwoReload();
    // Only the friends table's header.
    void tableViewTwoReloadHeadView();
    // Saves the friends posts and the paging keys (only while logged in).
    void saveToCached();
    // The index in allTweets of the first post with that guid; -1 when none.
    int tweetIdxWithGuid(const QString& guid) const;
    void deleteTweetFromTableView(const QString& guid);
    // Marks the post last opened from the list deleted and reloads its row.
    void changeTweetFromTableView(const QString& guid);
    void deselect();
    void cancelCircleFriendsRequest();
    void removeAllObserver();
    // Starts the pull-to-refresh of a table (and so its handler).
    void triggerRefresh(platform::TableView* table);
    // Stops both spinners of a table.
    void stopAnimations(platform::TableView* table);

    // ---- The three answers a notification list gives differently ----
    // Its cells hide the bottom toolbar.
    virtual bool hidesCellToolbar() const { return false; }
    // Its rows are the toolbar's height shorter, less two intervals.
    virtual bool hasCompactRows() const { return false; }
    // A deleted post is marked (the one last opened) instead of removed.
    virtual bool marksDeletedTweet() const { return false; }

    // ---- Notifications ----
    void onDidDeleteSingleTweet(const platform::Notification& notification);
    void onDidFollowUser(const platform::Notification& notification);
    void onDidUnFollowUser(const platform::Notification& notification);
    void onUpdateProfile(const platform::Notification& notification);
    void onWantToClearAllTweets(const platform::Notification& notification);
    virtual void onDidAccountChanged(const platform::Notification& notification);
    void onRefresh(const platform::Notification& notification);
    void onDidNeedUpdateSingleTweet(const platform::Notification& notification);

    // ---- State footers' buttons ----
    void reloadDataWhenNoData();
    void onTapLoginBtn();

    // ---- Pager and sort header ----
    void tapTimelineToolBarWithButtonIndex(int index) override;
    void tlSortTypeHeaderViewWithClickType(int clickType) override;

    // ---- Post actions ----
    void tweetButtomToolbarClickRecommendBtn(TweetButtomToolbarBtn* sender,
                                             const std::shared_ptr<RXTweetInfo>& tweet) override;
    void tweetButtomToolbarClickCommentsBtn(TweetButtomToolbarBtn* sender,
                                            const std::shared_ptr<RXTweetInfo>& tweet) override;
    void tweetButtomToolbarClickForwardBtn(TweetButtomToolbarBtn* sender,
                                           const std::shared_ptr<RXTweetInfo>& tweet) override;
    void tweetButtomToolbarClickShareBtn(TweetButtomToolbarBtn* sender,
                                         const std::shared_ptr<RXTweetInfo>& tweet) override;
    // Sends a comment or forward handed back by the reply composer.
    void commentTweet(const QString& guid, const QString& commentContent, qint64 replyCommentID,
                      qint32 repostType, const QString& originalContent,
                      const Users& atUsers) override;
    // A failed send becomes a draft, with everything that was sent.
    static void saveCommentToDraft(const QVariantMap& fields, const Users& atUsers);
    // Shares tweet() (null sender: from a toolbar).
    void shareTweet(platform::View* sender);
    // The list's sharer (made on first use, a child of the list).
    TimelinePostSharer* sharer();
    // The "at_user_ids" value for `content`: the ids of the users named in it, each once, in
    // order, joined by ","; empty when none qualifies.
    static QString atUserIdsFor(const QString& content, const Users& atUsers);

    // ---- Recommended users ----
    void updateRecommendUserList(qint64 unused);
    void cancelRecommendUserRequest();
    // The "users" array of a reply; empty when missing or not JSON.
    static QVariantList getRawReaults(const QString& reply);
    void userButtonCellClickFocusButton(platform::Button* button,
                                        const std::shared_ptr<RXUser>& user) override;
    void userButtonCellClickFindMoreUsers() override;
    void circleFriendsHeadViewDidClickOneKeyAttentionBtn(platform::Button* button) override;
    void openFindSNSFriends();

    // ---- Square and discover ----
    void gotoBookStoreVCWithBanner(const std::shared_ptr<BSBanner>& banner,
                                   const std::shared_ptr<BSBooksInfo>& booksInfo);
    // The discover entry with that "foundId" was chosen.
    void openFoundEntry(const std::shared_ptr<FoundModel>& entry);

    // ---- DAOs ----
    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

    // ---- The tables' questions ----
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;

protected:
    // For subclasses: a list with a single table of its own, which it builds in viewDidLoad
    // (setTableViewTwo) on the plain view it gets.
    enum class SubclassList { Single };
    HomeTimelineViewController(SubclassList, Tweets tweets, const QString& updateURI,
                               const QString& loadMoreURI, QObject* parent = nullptr);

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void setTableViewOne(platform::TableView* table) { tableViewOne_ = table; }
    void setTableViewTwo(platform::TableView* table) { tableViewTwo_ = table; }
    void setTableViewThree(platform::TableView* table) { tableViewThree_ = table; }
    void setCircleFriendsHeadView(CircleFriendsHeadView* head) { circleFriendsHeadView_ = head; }
    // Turns post dictionaries into posts, skipping those that make none.
    static Tweets tweetsOf(const QVariantList& entities);
    // The cell of the visible rows of `table` that shows this very post, or null.
    static HomeTimelineCell* visibleCellOf(platform::TableView* table,
                                           const std::shared_ptr<RXTweetInfo>& tweet);

private:
    void buildPlainTimelineView();
    void makeUsersVC();
    void openTweetDetail(const std::shared_ptr<RXTweetInfo>& tweet);
    platform::TableViewCell* squareCellForRow(platform::TableView* tableView,
                                              const platform::IndexPath& indexPath);
    double squareHeightForRow(platform::TableView* tableView, const platform::IndexPath& indexPath);
    void didSelectSquareRow(const platform::IndexPath& indexPath);
    platform::TableViewCell* foundCellForRow(platform::TableView* tableView,
                                             const platform::IndexPath& indexPath);
    ResultSectionView* makeStateView(const char* image, const char* text, const char* button,
                                     void (HomeTimelineViewController::*action)());
    void addObservers();
    void loadFoundData();
    void openComposer(const std::shared_ptr<RXTweetInfo>& tweet, qint32 repostType);
    // A logged-out handler stops the table's spinners and shows its state (false); else the
    // footer goes and the table reloads before the request (true).
    bool beginTableHandler(platform::TableView* table,
                           void (HomeTimelineViewController::*reload)());
    // The friends GET on updateURI with the page size, requestParams() and `params`.
    std::shared_ptr<RXRequest> friendsRequest(QVariantMap params) const;
    void requestSquare();
    void loadMoreSquare();
    void refreshFriends();
    void loadMoreFriends();
    void likeTweet(const std::shared_ptr<RXTweetInfo>& tweet);
    void followUser(platform::Button* button, const std::shared_ptr<RXUser>& user);
    void didFinishRecommendCheck();
    // Set a table's header or footer only when it changes.
    void showTableHeader(platform::TableView* table, platform::View* header);
    static void showTableFooter(platform::TableView* table, platform::View* footer);
    // The account of this login differs from the last login's (the pin is kept in the user
    // defaults either way).
    static bool loginChangedAccount();

    const bool plainTimeline_;
    bool hasNew_ = false;
    bool nextUpdateReplaceAll_ = false;
    QPointer<platform::TableView> tableViewOne_;
    QPointer<platform::TableView> tableViewTwo_;
    QPointer<platform::TableView> tableViewThree_;
    QPointer<CircleFriendsHeadView> circleFriendsHeadView_;
    TweetCellActionDelegate* tweetCellActionDelegate_ = nullptr;
    QString updateURI_;
    QString loadMoreURI_;
    QString sinceGuid_;
    QString beforeGuid_;
    QString recommendGuid_;
    Tweets allTweets_;
    Tweets allSquareTweets_;
    qint32 cellType_ = 0;
    int storedPageCount_ = kLoggedInPageCount;
    std::shared_ptr<RXRequest> circleFriendsRequest_;
    std::shared_ptr<RXRequest> recommendUserRequest_;
    QPointer<ResultSectionView> notLoginViewOne_;
    QPointer<ResultSectionView> notDataViewOne_;
    QPointer<ResultSectionView> notInternetViewOne_;
    QPointer<ResultSectionView> notLoginViewTwo_;
    QPointer<ResultSectionView> notDataViewTwo_;
    QPointer<ResultSectionView> notInternetViewTwo_;
    QPointer<UserRecommendsVC> usersVC_;
    Users usersArray_;
    std::vector<std::shared_ptr<FoundModel>> foundDataSource_;
    QPointer<TimelineMainView> layoutContainerView_;
    QPointer<TLSortTypeHeaderView> sortBtn_;
    std::weak_ptr<RXTweetInfo> tweet_;
    std::weak_ptr<RXTweetInfo> selectedtTweet_;
    std::unique_ptr<RecommendUsersDao> recommendUserDao_;
    std::unique_ptr<TimeLineSquareDAO> squareDao_;
    // The comment or forward being sent: it is not the screen's current request, which goes
    // when the screen disappears, since a send ends only with its answer.
    std::shared_ptr<RXRequest> commentRequest_;
    QPointer<TimelinePostSharer> sharer_;
    // The height of each table's header when it was set.
    std::map<const platform::TableView*, qreal> tableHeaderHeights_;
    qint32 sortType_ = 0;
};
