#pragma once
// The store's search page: a search bar as the title, the scan button on the left and "取消"
// on the right, and one of three lists at a time: the start list (the three newest searches of
// the user and the store's hot words), the suggestion list (titles of matching e-books, asked
// on every keystroke) and the result list (e-books, then printed books as the user scrolls on;
// the missing-book offer when nothing is found). Keywords posted with
// "RXWillOpenBookStoreSearchUseKeyWordNotification_" (the shelf's and the bought list's search,
// a scanned code) are searched at once. Main thread.

#include "src/app/ModalVC.h"
#include "src/net/QVBaseDAO.h"

#include "platform/views/SearchBar.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>
#include <vector>

class AddAnalysisLogDAO;
class BookModel;
class KeyWordDAO;
class ResultSectionView;
class SearchResultDAO;
struct SearchHistoryModel;

namespace platform {
class Button;
class TableView;
struct Notification;
} // namespace platform

class SearchInBookStoreVC : public ModalVC, public platform::SearchBarDelegate, public DAODelegate {
    Q_OBJECT

public:
    using History = std::vector<std::shared_ptr<SearchHistoryModel>>;

    static constexpr char kWillOpenBookStoreSearchUseKeyWordNotification[] =
        "RXWillOpenBookStoreSearchUseKeyWordNotification_";
    static constexpr char kKeywordKey[] = "keyword";
    static constexpr char kIsScanKey[] = "isScan";
    static constexpr char kScanPrefix[] = "ISBN:";
    static constexpr char kPlaceholder[] = "书名 / 作者 / 出版社";
    static constexpr char kCancelTitle[] = "取消";
    static constexpr char kScanImage[] = "Btn_Bar_Scan";
    static constexpr char kClearImage[] = "Icon_Clear";
    static constexpr char kHistoryTitle[] = "历史搜索";
    static constexpr char kHotWordsTitle[] = "热门搜索";
    static constexpr char kHistoryCellIdentifier[] = "historySearchCell";
    static constexpr char kKeyWordCellIdentifier[] = "keyWordCell";
    static constexpr char kPaperBookCellIdentifier[] = "BSBookListTableCell_paperBook";
    static constexpr char kZestBookCellIdentifier[] = "BSBookListTableCell_zestRead";
    static constexpr char kNoResultImage[] = "Lack_Registration_Book";
    static constexpr char kNoResultText[] = "\n书城暂无您搜索的书籍\n试试缺书登记吧～";
    static constexpr char kLackBookTitle[] = "缺书登记";
    static constexpr char kEbooksLoadedText[] = "电子书加载完毕,向上滑动可加载纸书";
    static constexpr char kConnectionFailureKey[] = "A connection failure occurred";
    static constexpr char kPageViewName[] = "书城_搜索_iOS";
    static constexpr char kSubmoduleEvent[] = "书城_子模块";
    static constexpr char kLackBookLabel[] = "搜索结果_缺书登记_PV";
    static constexpr int kShownHistoryCount = 3;
    static constexpr qreal kTitleBandHeight = 32;
    static constexpr qreal kHudFontSize = 12;
    static constexpr qreal kHudDefaultFontSize = 14;

    explicit SearchInBookStoreVC(QObject* parent = nullptr);
    ~SearchInBookStoreVC() override;

    platform::SearchBar* searchBar() const { return searchBar_; }
    platform::TableView* tableView() const { return tableView_; }
    platform::TableView* realtimeSearchTableView() const { return realtimeSearchTableView_; }
    platform::TableView* searchResultTableView() const { return searchResultTableView_; }
    SearchResultDAO& searchResultDAO() const { return *searchResultDAO_; }
    KeyWordDAO& keyWordDAO() const { return *keyWordDAO_; }
    AddAnalysisLogDAO& addSearchLogDAO() const { return *addSearchLogDAO_; }
    const History& historyArr() const { return historyArr_; }
    bool isFirstAppear() const { return isFirstAppear_; }
    const QString& keyword() const { return keyword_; }
    qint64 searchType() const { return searchType_; }
    const std::shared_ptr<BookModel>& bookModel() const { return bookModel_; }
    static QString userPin();

    // Runs a search of `key`: 2 suggestions, 3 a full search.
    void searchBooksWithKey(const QString& key, qint64 type);
    void bookStoreSearchUseKeyWord(const platform::Notification& notification);
    void saveSearchHistoryWithKeyWord(const QString& keyWord);
    // The delete button of a history row.
    void deleteHistoryWord(platform::Button* button);
    void lackBookRegist();
    void onScanBtnPressed();
    void cancel();
    void fetchDataWhenFirstAppear();

    // ---- Search bar ----
    void searchBarTextDidChange(platform::SearchBar* searchBar, const QString& text) override;
    void searchBarSearchButtonClicked(platform::SearchBar* searchBar) override;

    // ---- The three tables ----
    int numberOfSections(platform::TableView* tableView) override;
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(platform::ScrollView* scrollView) override;

    // ---- Requests ----
    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    enum class Shown { Start, Suggestions, Results };

    void setupSearchBar();
    void setupTables();
    platform::TableView* makeTable();
    void show(Shown list);
    void reloadHistory();
    // The start list's heading band of `title`.
    platform::View* titleBand(const QString& title) const;
    platform::View* noResultView();
    platform::TableViewCell* historyCell(int row);
    platform::TableViewCell* keyWordCell(int row);
    platform::TableViewCell* suggestionCell(int row);
    platform::TableViewCell* resultCell(int row);
    std::shared_ptr<BookModel> bookAt(int row) const;
    // Shows `text` in the search bar, keeps it in the history and searches it in full.
    void searchChosen(const QString& shown, const QString& saved);
    void openResult(int row);
    void refreshResults();
    void loadMoreResults();
    void stopResultControls();
    void handleSearchReport();
    void closeKeyboard();

    bool isFirstAppear_ = true;
    QPointer<platform::TableView> tableView_;
    QPointer<platform::TableView> realtimeSearchTableView_;
    QPointer<platform::TableView> searchResultTableView_;
    std::unique_ptr<KeyWordDAO> keyWordDAO_;
    std::unique_ptr<SearchResultDAO> searchResultDAO_;
    History historyArr_;
    QPointer<platform::SearchBar> searchBar_;
    std::shared_ptr<BookModel> bookModel_;
    QString keyword_;
    qint64 searchType_ = 0;
    // The last search sent has reported: a repeat of it shows what is held.
    bool searchReported_ = false;
    std::unique_ptr<AddAnalysisLogDAO> addSearchLogDAO_;
    QPointer<ResultSectionView> noResultView_;
};
