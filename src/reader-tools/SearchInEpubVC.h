#pragma once
// The search in the open book: the reader types a keyword, the book is searched chapter by
// chapter from the first one (one keyword search per chapter, a chapter's text read on a
// background queue), and the matches are listed under their chapters. The search pauses after
// each chapter that fills another screenful of rows and goes on when the list is scrolled to
// its end or a next match is asked for. Choosing a match closes the screen and the reading
// screen lays the navigator (previous, back to the results, next) over the page.
//
// A new search cancels the chapter searches of the previous one, and a chapter's results are
// filed only when they come from the search registered for that chapter and the current keyword.
// The reading screen makes it once per open book and keeps it. Main thread only.

#include "reader-tools/FTSearchKitDelegate.h"

#include "platform/views/Button.h"
#include "platform/views/SearchBar.h"
#include "platform/views/TableView.h"
#include "platform/views/ViewController.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <map>
#include <memory>

class EPub;
class FTSearchKit;
class FTSearchResult;
class SearchInEpubVCDelegate;
class SearchResultNavigator;

class SearchInEpubVC : public platform::ViewController,
                       public platform::TableViewDataSource,
                       public platform::TableViewDelegate,
                       public platform::SearchBarDelegate,
                       public FTSearchKitDelegate {
    Q_OBJECT

public:
    static constexpr char kCellIdentifier[] = "_SearchResultCell";
    static constexpr char kPlaceholder[] = "搜索";
    static constexpr char kPageViewName[] = "阅读_搜索页面_iOS";
    static constexpr char kNoResultsMessage[] = "无搜索结果";
    static constexpr char kFirstOneMessage[] = "已经是第一条";
    static constexpr char kLastOneMessage[] = "已经是最后一条";
    static constexpr char kBarBackgroundImage[] = "BG_Bar_Top";
    // The digest of the one-line row that measures how many rows fill the list.
    static constexpr char kOneLineDigest[] = "123";
    static constexpr qreal kBarBackgroundCap = 10;

    using Results = FTSearchKitDelegate::Results;

    // `initWithEpub:`.
    explicit SearchInEpubVC(std::shared_ptr<EPub> epub, QObject* parent = nullptr);
    ~SearchInEpubVC() override;

    platform::TableView* tableView() const { return tableView_; }
    platform::SearchBar* searchBar() const { return searchBar_; }
    const std::shared_ptr<EPub>& epub() const { return epub_; }

    // Made on first use over the view's bounds, stretching with its superview.
    SearchResultNavigator* resultNavigator();

    SearchInEpubVCDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(SearchInEpubVCDelegate* delegate);
    const QString& keyWord() const { return keyWord_; }
    qint64 progress() const { return progress_; }
    const std::map<qint64, std::shared_ptr<FTSearchKit>>& searchingKits() const {
        return searchingKits_;
    }
    const std::map<qint64, Results>& searchResults() const { return searchResults_; }
    bool waitNext() const { return waitNext_; }
    // A chapter's text is being read or a chapter search runs (a cancelled one does not count).
    bool isSearching() const;
    // How many one-line rows fill the list.
    qint64 resultCountPerPage();

    // ---- Search ----
    // Starts a search for the field's text (the keyboard's search key).
    void searchBarSearchButtonClicked(platform::SearchBar* searchBar) override;
    void searchBarTextDidChange(platform::SearchBar* searchBar, const QString& text) override;
    void searchBarCancelButtonClicked(platform::SearchBar* searchBar) override;
    void searchBarTextDidEndEditing(platform::SearchBar* searchBar) override;
    void beginSearchingAtChapter(qint64 chapterIndex);
    void continueSearchings();
    void cancelCurrentSearching();

    // ---- FTSearchKitDelegate ----
    void searchKit(FTSearchKit* kit, const Results& matches, qint64 page) override;
    void searchKitDidEndSearching(FTSearchKit* kit) override;

    // ---- Navigator ----
    void ontapPreviousButton();
    void ontapNextButton();
    void onTapSearchButton();
    void ontapNavigatorMask();
    void ontapBack();

    // ---- The list ----
    int numberOfSections(platform::TableView* tableView) override;
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(platform::ScrollView* scrollView) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void setupSearchBar();
    void applyThemeColours();
    void clearPreviousSearching();
    // The chapter's plain text was read: start its search unless a newer search began.
    void startKit(qint64 chapterIndex, const QString& keyWord, const QString& text);
    // Whether `kit` is the search registered for its chapter under the current keyword.
    bool isCurrentKit(const FTSearchKit* kit) const;
    const Results* resultsOfChapter(qint64 chapterIndex) const;
    void findMatchInNextChapter(qint64 chapterIndex);
    void tellDelegateJump(qint64 chapterIndex, const std::shared_ptr<FTSearchResult>& result,
                          bool backward);
    qint64 totalRows() const;
    qint64 chapterCount() const;
    void stopFooterAnimating();
    void hideKeyboard();

    QPointer<platform::SearchBar> searchBar_;
    const std::shared_ptr<EPub> epub_;
    std::map<qint64, Results> searchResults_;
    QPointer<SearchResultNavigator> resultNavigator_;
    qint64 curTheme_ = 0;
    bool waitNext_ = false;
    platform::WeakDelegate<SearchInEpubVCDelegate> delegate_;
    std::map<qint64, std::shared_ptr<FTSearchKit>> searchingKits_;
    QString keyWord_;
    qint64 progress_ = 0;
    // Chapter texts being read for a search, not yet handed to their chapter searches.
    int readingChapters_ = 0;
    QPointer<platform::Button> cancelBtn_;
    QPointer<platform::TableView> tableView_;
};
