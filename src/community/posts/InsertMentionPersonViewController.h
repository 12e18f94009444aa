#pragma once
// The @-user picker: while the search field is blank it lists the users mentioned lately (when
// asked for) and the users the reader follows, paged from the community server; text in the
// field switches to a paged search of users by nick name. A tap hands the user to the delegate
// and pops the picker (a picker at the root of its navigation is closed by the delegate). One
// request runs at a time: each new one cancels the one before. Main thread only.

#include "src/community/feed/TweetCellActionDelegate.h"
#include "src/community/posts/SelectMentionPersonDelegate.h"
#include "src/net/WithRXRequestTableViewController.h"

#include "platform/views/SearchBar.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <vector>

class RXUser;

class InsertMentionPersonViewController : public WithRXRequestTableViewController,
                                          public platform::SearchBarDelegate,
                                          public TweetCellActionDelegate {
    Q_OBJECT
    Q_PROPERTY(bool showRecentMention READ showRecentMention)

public:
    using Users = std::vector<std::shared_ptr<RXUser>>;

    static constexpr char kTitle[] = "选一位书友";
    static constexpr char kSearchBarImage[] = "BG_Bar_Top.png";
    static constexpr qreal kSearchBarCap = 10;
    static constexpr char kFriendCellIdentifier[] = "friendCell";
    static constexpr char kSearchResultCellIdentifier[] = "searchResultCell";
    // Localization keys of the headers and of a failed further page of followings.
    static constexpr char kRecentMentionsKey[] = "Recent mentions:";
    static constexpr char kFollowingsKey[] = "Mine followings:";
    static constexpr char kSearchResultsKey[] = "Search %@ results:";
    static constexpr char kLoadMoreFailedKey[] = "Load more following failed.";
    static constexpr char kSearchMoreFailedFormat[] = "Search user with %1 failed";
    static constexpr char kNoFollowingsText[] = "目前还没有关注任何人";
    static constexpr char kNoSearchResultFormat[] = "“%1”没有搜到任何结果，请换其他搜索关键词试试";
    // The requests.
    static constexpr char kFollowingsPath[] = "/follows/followings";
    static constexpr char kSearchPath[] = "/users/search";
    static constexpr char kUsersKey[] = "users";
    static constexpr char kBeforeUserIDParam[] = "before_user_id";
    static constexpr char kNickNameParam[] = "nick_name";
    static constexpr char kPageParam[] = "page";
    static constexpr double kErrorSeconds = 1.0;

    enum Section { RecentSection = 0, FollowingsSection = 1, SearchSection = 0 };

    // `initWithShowRecentMention:`: browse mode, search page 1; the recent mentions are copied
    // from the cache when they show.
    explicit InsertMentionPersonViewController(bool showRecentMention, QObject* parent = nullptr);
    ~InsertMentionPersonViewController() override;

    bool isDisplayingSearchResults() const { return isDisplayingSearchResults_; }
    bool showRecentMention() const { return showRecentMention_; }
    platform::SearchBar* searchBar() const { return searchBar_; }
    const Users& recentMentionedFriends() const { return recentMentionedFriends_; }
    const Users& searchResults() const { return searchResults_; }
    const Users& allFriends() const { return allFriends_; }
    qint64 curPageInSearch() const { return curPageInSearch_; }
    SelectMentionPersonDelegate* delegate() const { return delegate_.get(); }
    // Not owned.
    void setDelegate(SelectMentionPersonDelegate* delegate) { delegate_.reset(delegate); }

    void back();
    void close();

    // The first page of followings, replacing the list.
    void loadFollowings();
    // The infinite-scrolling action: a further page of the list on screen.
    void willLoadMore();
    // The followings after the user with that id.
    void loadMoreUsers(qint64 userID);
    // The first search page for `text` as typed.
    void searchRemotePerson(const QString& text);
    // The search page after `curPageInSearch` for the field's text.
    void loadMoreSearchResult();
    // Appends a page to the list on screen in one batch of inserted rows.
    void onDidLoadMoreUsers(Users users);

    // ---- Search field ----
    void searchBarTextDidChange(platform::SearchBar* searchBar, const QString& text) override;

    // ---- The table ----
    int numberOfSections(platform::TableView* tableView) override;
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    QString titleForHeader(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForHeader(platform::TableView* tableView, int section) override;
    platform::View* viewForHeader(platform::TableView* tableView, int section) override;
    QString titleForFooter(platform::TableView* tableView, int section) override;
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(platform::ScrollView* scrollView) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void setupLeftItem();
    using Reply = std::function<void(InsertMentionPersonViewController&, const QString&)>;
    using Failure = std::function<void(InsertMentionPersonViewController&, const QString&)>;

    // Cancels the running request and sends GET `path` as the current request; the blocks run
    // while the picker lives, after which the request is forgotten.
    void send(const QString& path, const QVariantMap& params, Reply onReply, Failure onFailure);
    void stopLoadMoreAnimation();
    void showError(const QString& text);
    // The users of the list on screen.
    Users& shownUsers();

    bool isDisplayingSearchResults_ = false;
    bool showRecentMention_ = false;
    QPointer<platform::SearchBar> searchBar_;
    Users recentMentionedFriends_;
    Users searchResults_;
    platform::WeakDelegate<SelectMentionPersonDelegate> delegate_;
    Users allFriends_;
    qint64 curPageInSearch_ = 1;
};
