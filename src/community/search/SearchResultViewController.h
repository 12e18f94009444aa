#pragma once
// The community's search page: one search bar drives three tables lying on top of each other,
// one visible at a time: the history (hot words, the reader's recent searches, "清空历史"),
// the suggestions while typing (up to five users, then up to five posts) and the results of a
// committed search (the users found over the posts found, paged, or an empty-result view). The
// result rows are timeline rows with every post action. Every text change and every committed
// search first cancels what is in flight, so a late answer for an older text never reaches the
// lists. Main thread only.

#include "community/feed/HomeTimelineViewController.h"
#include "community/search/SearchHistoryHeaderView.h"

#include "platform/views/SearchBar.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>

class AddAnalysisLogDAO;
class KeyWordDAO;

namespace platform {
class Button;
class Label;
} // namespace platform

class SearchResultViewController : public HomeTimelineViewController,
                                   public platform::SearchBarDelegate,
                                   public HotSearchViewDelegate {
    Q_OBJECT

public:
    static constexpr char kUsersSearchPath[] = "/users/search";
    static constexpr char kTweetsSearchPath[] = "/entities/search";
    static constexpr char kNickNameParam[] = "nick_name";
    static constexpr char kQueryParam[] = "query";
    static constexpr char kPageParam[] = "page";
    static constexpr int kSuggestionCount = 5;
    static constexpr char kPlaceholder[] = "搜索用户昵称、动态";
    static constexpr char kClearHistoryText[] = "清空历史";
    static constexpr char kRelatedUsersTitle[] = "相关用户";
    static constexpr char kRelatedTweetsTitle[] = "相关动态";
    static constexpr char kNoResultText[] = "\n社区中暂无您搜索的内容";
    static constexpr char kNoResultImage[] = "Bookstore_Icon_Search_Null";
    static constexpr char kSearchFailedText[] = "搜索失败";
    static constexpr char kConnectionFailureKey[] = "A connection failure occurred";
    static constexpr char kHistoryCellIdentifier[] = "searchHistoryCell";
    static constexpr char kRealtimeCellIdentifier[] = "realtimeSearchCell";
    static constexpr qint64 kSearchFailedCode = 51;
    static constexpr qint64 kConnectionFailedCode = 1;
    static constexpr qint64 kDeselectMs = 300;
    static constexpr int kTableGrey = 242;
    static constexpr int kFooterGrey = 252;
    static constexpr int kFooterTextGrey = 165;
    static constexpr int kFooterRuleGrey = 191;

    // Which table shows.
    enum class State { History, Suggestions, Results };

    explicit SearchResultViewController(QObject* parent = nullptr);
    ~SearchResultViewController() override;

    // ---- Fields ----
    platform::SearchBar* searchBar() const { return searchBar_; }
    platform::Button* cancelBtn() const { return cancelBtn_; }
    SearchHistoryHeaderView* searchHistoryHeaderView() const { return searchHistoryHeaderView_; }
    platform::Label* searchHistoryFooterView() const { return searchHistoryFooterView_; }
    platform::View* searchResultHeaderView() const { return searchResultHeaderView_; }
    ResultSectionView* searchResultFooterView() const { return searchResultFooterView_; }
    const QString& keyword() const { return keyword_; }
    const std::shared_ptr<RXRequest>& usersRequest() const { return usersRequest_; }
    const std::shared_ptr<RXRequest>& tweetsRequest() const { return tweetsRequest_; }
    const std::shared_ptr<RXRequest>& usersRealtimeRequest() const { return usersRealtimeRequest_; }
    const std::shared_ptr<RXRequest>& tweetsRealtimeRequest() const {
        return tweetsRealtimeRequest_;
    }
    KeyWordDAO* keyWordDAO() const { return keyWordDAO_.get(); }
    AddAnalysisLogDAO* addSearchLogDAO() const { return addSearchLogDAO_.get(); }
    // A suggestion row: a user or a post.
    struct Suggestion {
        std::shared_ptr<RXUser> user;
        std::shared_ptr<RXTweetInfo> tweet;
    };
    // Suggestion rows: users first, then posts.
    const std::vector<Suggestion>& realtimeSearchData() const { return realtimeSearchData_; }
    const Users& allUsers() const { return allUsers_; }
    qint64 page() const { return page_; }
    State state() const;

    // ---- The search bar ----
    void searchBarSearchButtonClicked(platform::SearchBar* searchBar) override;
    void searchBarTextDidChange(platform::SearchBar* searchBar, const QString& text) override;
    void searchBarCancelButtonClicked(platform::SearchBar* searchBar) override;
    // The bar disables Cancel when editing ends; it stays usable.
    void searchBarTextDidEndEditing(platform::SearchBar* searchBar) override;
    void scrollViewWillBeginDragging(platform::ScrollView* scrollView) override;

    // A hot word was tapped: searched as it stands (nothing for an empty one).
    void searchWithHotWord(const QString& word) override;
    // The users header's "全部": every user found, in a list of their own.
    void userButtonCellClickFindMoreUsers() override;

    // ---- Searches ----
    // Commits a search for `text` (the Search key, a history row, a hot word).
    void searchResultWithKeyWord(const QString& text);
    void loadSearchUserResultForRealTimeSearchWithKeyword(const QString& text);
    void loadTweetSearchResultForRealTimeSearchWithKeyword(const QString& text);
    void loadSearchUserResultForClickSearchWithKeyword(const QString& text, bool isChangeKeyWord);
    void loadTweetSearchResultForClickSearchWithKeyword(const QString& text);
    // Cancels and forgets the four searches (and the page's own request).
    void cancelCurrentRequest();

    // ---- History ----
    void saveSearchHistoryWithKeyWord(const QString& text);
    // The row's delete button: removes the keyword its title names.
    void deleteHistoryWord(platform::Button* sender);
    void deleteAllHistoryWord();
    // Arranges the hot-word header and the footer for what there is, and reloads the history.
    void tableViewOneReloadData();

    // Chooses between the empty-result view and the users header.
    void isShowSearchResultFooterView();
    // Opens the post's detail (by its origin's guid when it has none of its own).
    void setRightSlideViewControllerWith(const std::shared_ptr<RXTweetInfo>& tweet);
    // The page closes: dismissed, or back one page.
    void close();
    void back();

    // Pull-to-refresh and paging of the result table, for the committed keyword.
    void configurePullToRefresh() override;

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
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void buildSearchBar();
    platform::TableView* makeTable(bool shown);
    void buildHistoryFooter();
    void enterState(State state);
    // Clears a request slot, cancelling a running request.
    static void cancelSlot(std::shared_ptr<RXRequest>& slot);
    void stopResultIndicators();
    void refreshResults();
    void loadMoreResults();
    void hideKeyboard();
    qreal rowHeight() const;

    QPointer<platform::SearchBar> searchBar_;
    QPointer<platform::Button> cancelBtn_;
    QPointer<SearchHistoryHeaderView> searchHistoryHeaderView_;
    QPointer<platform::Label> searchHistoryFooterView_;
    QPointer<platform::View> searchResultHeaderView_;
    QPointer<ResultSectionView> searchResultFooterView_;
    QString keyword_;
    std::shared_ptr<RXRequest> usersRequest_;
    std::shared_ptr<RXRequest> tweetsRequest_;
    std::shared_ptr<RXRequest> usersRealtimeRequest_;
    std::shared_ptr<RXRequest> tweetsRealtimeRequest_;
    std::unique_ptr<KeyWordDAO> keyWordDAO_;
    std::vector<Suggestion> realtimeSearchData_;
    Users allUsers_;
    qint64 page_ = 1;
    bool keyboardShown_ = false;
    std::unique_ptr<AddAnalysisLogDAO> addSearchLogDAO_;
};

Q_DECLARE_METATYPE(std::shared_ptr<RXUser>)
