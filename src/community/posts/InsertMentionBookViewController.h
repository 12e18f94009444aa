#pragma once
// The 《book》 picker: while the search field is blank it lists the books mentioned lately and
// the e-books the reader has been reading (from the local database, a page at a time); text in
// the field runs the store search and pages through its results. A search that finds nothing
// offers the store's missing-book form. A tap hands the book to the delegate and pops the
// picker; a picker that cannot go back has a close item that leaves closing to the delegate.
// Main thread.

#include "src/community/posts/SelectMentionBookDelegate.h"
#include "src/net/QVBaseDAO.h"
#include "src/net/WithRXRequestTableViewController.h"

#include "platform/views/SearchBar.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>
#include <vector>

class BookModel;
class ResultSectionView;
class SearchResultDAO;

class InsertMentionBookViewController : public WithRXRequestTableViewController,
                                        public platform::SearchBarDelegate,
                                        public DAODelegate {
    Q_OBJECT
    Q_PROPERTY(bool canGoBack READ canGoBack)

public:
    using Books = std::vector<std::shared_ptr<BookModel>>;

    // Localization keys.
    static constexpr char kTitleKey[] = "Select a book";
    static constexpr char kRecentMentionsKey[] = "Recent mentions:";
    static constexpr char kSearchResultsKey[] = "Search %@ results:";
    static constexpr char kConnectionFailureKey[] = "A connection failure occurred";
    static constexpr char kReadingHeader[] = "最近在读图书：";
    static constexpr char kNoReadingImage[] = "Icon_Empty";
    static constexpr char kNoReadingText[] = "\n您目前还没有阅读过任何图书";
    static constexpr char kNoResultImage[] = "Lack_Registration_Book";
    static constexpr char kNoResultText[] = "\n书城暂无您搜索的书籍\n试试缺书登记吧～";
    static constexpr char kLackBookTitle[] = "缺书登记";
    static constexpr char kSearchBarImage[] = "SearchBar_Bg.png";
    static constexpr qreal kSearchBarVerticalCap = 10;
    static constexpr qreal kSearchBarHorizontalCap = 110;
    // The empty states fill the table but for this much.
    static constexpr qreal kEmptyStateShortening = 64;
    static constexpr qint64 kConnectionFailureCode = 1;
    static constexpr double kSearchFailedSeconds = 3.0;
    static constexpr double kConnectionFailureSeconds = 1.0;
    static constexpr qint64 kEmptyLoadMoreStopMs = 500;

    enum Section { RecentSection = 0, ReadingSection = 1, SearchSection = 0 };

    // `initWithStyle:`: browse mode, can go back, reading page 1, the recent mentions copied.
    explicit InsertMentionBookViewController(
        platform::TableView::Style style = platform::TableView::Style::Plain,
        QObject* parent = nullptr);
    ~InsertMentionBookViewController() override;

    bool isDisplayingSearchResults() const { return isDisplayingSearchResults_; }
    bool canGoBack() const { return canGoBack_; }
    // Before the view loads.
    void setCanGoBack(bool canGoBack) { canGoBack_ = canGoBack; }
    platform::SearchBar* searchBar() const { return searchBar_; }
    const Books& recentMentionedBooks() const { return recentMentionedBooks_; }
    const Books& candidateBooks() const { return candidateBooks_; }
    const Books& searchResults() const { return searchResults_; }
    // Null until the view loads.
    SearchResultDAO* searchResultDAO() const { return searchResultDAO_.get(); }
    qint64 curPageInCurrReading() const { return curPageInCurrReading_; }
    SelectMentionBookDelegate* delegate() const { return delegate_.get(); }
    // Not owned.
    void setDelegate(SelectMentionBookDelegate* delegate) { delegate_.reset(delegate); }

    void back();
    // The close item: the delegate closes the picker.
    void dismiss();
    // The red button of the empty search: the missing-book form with the field's text.
    void lackBookRegist();

    void getLocalCandidateBooks();
    void loadMoreCandidateBooks(qint64 page);
    void searchBooksWithKey(const QString& key);
    // The infinite-scrolling action.
    void loadMore();

    // ---- Search field ----
    void searchBarTextDidChange(platform::SearchBar* searchBar, const QString& text) override;
    void searchBarSearchButtonClicked(platform::SearchBar* searchBar) override;

    // ---- The store search ----
    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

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
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(platform::ScrollView* scrollView) override;

    // The empty state under the list on screen, or null while the list has books.
    ResultSectionView* emptyStateView() const;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void setupLeftItem();
    void reloadForHeight();
    // The empty state wanted under `section` of the mode on screen.
    bool wantsEmptyState(int section) const;
    ResultSectionView* makeEmptyState(platform::TableView& table);
    void stopSpinners();
    void leaveSearch();

    bool isDisplayingSearchResults_ = false;
    bool canGoBack_ = true;
    QPointer<platform::SearchBar> searchBar_;
    Books recentMentionedBooks_;
    platform::WeakDelegate<SelectMentionBookDelegate> delegate_;
    Books candidateBooks_;
    Books searchResults_;
    std::unique_ptr<SearchResultDAO> searchResultDAO_;
    qint64 curPageInCurrReading_ = 1;
    qreal laidOutHeight_ = 0;
    QPointer<ResultSectionView> readingEmptyView_;
    QPointer<ResultSectionView> searchEmptyView_;
};
