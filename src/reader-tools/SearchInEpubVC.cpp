/*
 * Searches a book for a keyword, chapter by chapter, and lists the matches with one table section
 * per chapter. A search tap starts at chapter 0: the chapter's text is read on a background queue,
 * then a kit searches it and reports back through searchKit and searchKitDidEndSearching. When a
 * chapter ends, the next one follows until another screenful of rows is reached, after which the
 * footer or the navigator's next button asks for more. progress_ holds the chapter started last,
 * searchingKits_ the kits by chapter, and searchResults_ the matches. Picking a row hands the
 * position to the delegate and closes the screen, while the navigator steps between matches from
 * there.
 */
#include "reader-tools/SearchInEpubVC.h"

#include "app/RXRightSlideChild.h"
#include "app/RightSlideChild.h"
#include "app/SearchBarTitleView.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "epub/Chapter.h"
#include "epub/ChapterPagesInfo.h"
#include "epub/EPub.h"
#include "platform/components/ChineseTextConverter.h"
#include "platform/components/InfiniteScroll.h"
#include "platform/components/ProgressHud.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Button.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "reader-tools/FTSearchKit.h"
#include "reader-tools/FTSearchResult.h"
#include "reader-tools/ReaderCellColors.h"
#include "reader-tools/SearchInEpubVCDelegate.h"
#include "reader-tools/SearchResultCell.h"
#include "reader-tools/SearchResultNavigator.h"
#include "ui/PopupNavigationBar.h"
#include "util/ChineseConverter.h"

#include <algorithm>
#include <cmath>

namespace {

using Key = ReaderManager::ReaderColorKey;

QColor readerColor(qint64 key) {
    return ReaderManager::sharedManager().colorWithKey(key);
}

// The keyword as the book stores Chinese: a keyword typed in traditional characters finds the
// simplified text.
QString simplifiedKeyWord(const QString& text) {
    // When the converter returns no value, the text is searched as typed.
    return platform::ChineseTextConverter::sharedInstance()
        .convert(text, platform::ChineseTextConverter::Conversion::TraditionalToSimplified)
        .value_or(text);
}

} // namespace

SearchInEpubVC::SearchInEpubVC(std::shared_ptr<EPub> epub, QObject* parent)
    : ViewController(parent)
    , epub_(std::move(epub)) {}

// Kits are shared and may outlive this screen, so they are cancelled here. The observer must go
// too, since its callback captures this.
SearchInEpubVC::~SearchInEpubVC() {
    for (const auto& [chapter, kit] : searchingKits_) {
        kit->cancel();
    }
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void SearchInEpubVC::setDelegate(SearchInEpubVCDelegate* delegate) {
    delegate_.reset(delegate);
}

// ---- View life ----

void SearchInEpubVC::loadView() {
    auto* table = new platform::TableView(QRectF(), platform::TableView::Style::Plain);
    table->setDataSource(this);
    table->setDelegate(this);
    tableView_ = table;
    setView(table);
}

void SearchInEpubVC::viewDidLoad() {
    ViewController::viewDidLoad();
    platform::TableView* table = tableView();
    table->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    table->registerCellClass<SearchResultCell>(QLatin1String(kCellIdentifier));
    searchResults_.clear();
    setEdgesForExtendedLayout(EdgeBottom);
    setExtendedLayoutIncludesOpaqueBars(true);
    setupSearchBar();
    platform::InfiniteScroll::addTo(table, [this] { continueSearchings(); });
    // The text type decides whether rows are shown in simplified or traditional characters.
    // Results keep their stored form and are converted as cells are built and measured, so a
    // reload is enough and no new search is needed.
    platform::NotificationCenter::defaultCenter().addObserver(
        QLatin1String(ReaderManager::kTextTypeChangedNotification), nullptr,
        [this](const platform::Notification&) {
            if (tableView_) {
                tableView_->reloadData();
            }
        },
        this);
}

// Runs its setup once. The cancel button is remembered because hideKeyboard() and
// searchBarTextDidEndEditing() must enable it again after editing ends.
void SearchInEpubVC::setupSearchBar() {
    if (searchBar_) {
        return;
    }
    navigationItem()->setHidesBackButton(true);
    auto* bar = new platform::SearchBar();
    bar->setDelegate(this);
    bar->setPlaceholder(QString::fromUtf8(kPlaceholder));
    bar->setShowsCancelButton(true);
    bar->setTintColor(readerColor(Key::ReaderColorKeyAccent));
    bar->setSearchBarStyle(platform::SearchBar::Style::Minimal);
    SearchBarTitleView::place(*this, bar);
    searchBar_ = bar;
    cancelBtn_ = bar->cancelButton();
}

void SearchInEpubVC::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Drops a jump still pending from the navigator's next button, so that matches arriving while
    // the list is visible do not move the book.
    waitNext_ = false;
    searchBar_->becomeFirstResponder();
    ReaderManager& reader = ReaderManager::sharedManager();
    // The old theme has to be compared before curTheme_ is overwritten below, or the change would
    // go unnoticed.
    if (reader.needUpdateUIWithOldTheme(curTheme_)) {
        applyThemeColours();
    }
    curTheme_ = reader.readerTheme();
    if (platform::NavigationController* navigation = navigationController()) {
        if (auto* bar = qobject_cast<PopupNavigationBar*>(navigation->navigationBar())) {
            bar->setBGImage(ReaderManager::imageNamed(QLatin1String(kBarBackgroundImage),
                                                      Key::ReaderColorKeyBackground));
        }
    }
}

void SearchInEpubVC::applyThemeColours() {
    tableView_->setBackgroundColor(readerColor(Key::ReaderColorKeyBackground));
    // Visible rows are rebuilt so that updateUI() runs on them again under the new theme.
    tableView_->reloadData();
    const qreal cap = kBarBackgroundCap;
    // The cap insets keep the image's edges unstretched while its middle fills the width of the
    // bar.
    searchBar_->setBackgroundImage(
        ReaderManager::imageNamed(QLatin1String(kBarBackgroundImage), Key::ReaderColorKeyBackground)
            .resizableImage(platform::EdgeInsets{cap, cap, cap, cap}));
    searchBar_->searchTextField()->setTextColor(readerColor(Key::ReaderColorKeyText));
    if (platform::InfiniteScroll* footer = platform::InfiniteScroll::of(tableView_)) {
        footer->setTextColor(readerColor(Key::ReaderColorKeyText));
    }
}

void SearchInEpubVC::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    platform::AnalyticsClient::pageViews().beginLogPageView(QString::fromUtf8(kPageViewName));
}

void SearchInEpubVC::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    // Leaving the screen cancels the kits but keeps keyWord_, progress_ and the results, which the
    // navigator's buttons still use while the book is in front.
    cancelCurrentSearching();
    platform::AnalyticsClient::pageViews().endLogPageView(QString::fromUtf8(kPageViewName));
}

void SearchInEpubVC::hideKeyboard() {
    if (searchBar_) {
        searchBar_->resignFirstResponder();
    }
    // The field's cancel button closes the screen also while the keyboard is down.
    if (cancelBtn_) {
        cancelBtn_->setEnabled(true);
    }
}

// ---- Search ----

void SearchInEpubVC::searchBarSearchButtonClicked(platform::SearchBar* searchBar) {
    hideKeyboard();
    clearPreviousSearching();
    keyWord_ = simplifiedKeyWord(searchBar->text());
    beginSearchingAtChapter(0);
    platform::ProgressHud::showWithStatus(QString());
}

// Editing the text stops the running kits but leaves the old keyword and its rows in place until
// the search button is tapped.
void SearchInEpubVC::searchBarTextDidChange(platform::SearchBar*, const QString&) {
    cancelCurrentSearching();
}

void SearchInEpubVC::searchBarCancelButtonClicked(platform::SearchBar*) {
    cancelCurrentSearching();
    ontapBack();
}

void SearchInEpubVC::searchBarTextDidEndEditing(platform::SearchBar*) {
    if (cancelBtn_) {
        cancelBtn_->setEnabled(true);
    }
}

// Results are emptied before the reload, so the table asks for zero rows. readingChapters_ is not
// reset, because chapter reads still under way count themselves down in startKit().
void SearchInEpubVC::clearPreviousSearching() {
    // Searches still running for the previous keyword must not file their results now.
    for (const auto& [chapter, kit] : searchingKits_) {
        kit->cancel();
    }
    searchResults_.clear();
    searchingKits_.clear();
    tableView_->reloadData();
}

void SearchInEpubVC::beginSearchingAtChapter(qint64 chapterIndex) {
    // Looks at the kit of the chapter started last, before progress_ moves on. While that kit is
    // unfinished or searching, the call is ignored. This matters because the footer, the next
    // button and the end of a chapter can all ask for more.
    const auto running = searchingKits_.find(progress_);
    if (running != searchingKits_.end()) {
        const FTSearchKit& kit = *running->second;
        if (!kit.isFinished() || kit.isSearching()) {
            return;
        }
    }
    progress_ = chapterIndex;
    const EPub::Chapters chapters = epub_->chapterAry();
    // Stays null for an index outside the book, which then leads to a search over an empty text.
    std::shared_ptr<Chapter> chapter;
    if (chapterIndex >= 0 && chapterIndex < qint64(chapters.size())) {
        chapter = chapters[size_t(chapterIndex)];
    }
    const QString keyWord = keyWord_;
    // Counted here and taken back in startKit(), so isSearching() is true also during the read,
    // when no kit exists yet.
    ++readingChapters_;
    QPointer<SearchInEpubVC> self(this);
    // The background block works on copies of the chapter, index and keyword and does not touch
    // the screen. The guarded pointer is tested back on the main queue, so a screen closed during
    // the read is skipped.
    platform::DispatchQueue::global(platform::DispatchQueue::Priority::High)
        ->async([self, chapter, chapterIndex, keyWord] {
            QString text;
            if (chapter) {
                text = chapter->pagesInfo()->attriStr()->string();
            }
            platform::DispatchQueue::main()->async([self, chapterIndex, keyWord, text] {
                if (self) {
                    self->startKit(chapterIndex, keyWord, text);
                }
            });
        });
}

void SearchInEpubVC::startKit(qint64 chapterIndex, const QString& keyWord, const QString& text) {
    // Counted down before the keyword check, so that a read dropped as outdated still balances the
    // increment made when it was started.
    --readingChapters_;
    if (keyWord != keyWord_) {
        return;
    }
    auto kit = FTSearchKit::initWithKeyWord(keyWord, text);
    kit->setTag(chapterIndex);
    kit->setDelegate(this);
    // Tag, delegate and map entry are in place before the search begins, because isCurrentKit()
    // finds a reporting kit by its tag and ignores one that is not in the map.
    searchingKits_[chapterIndex] = kit;
    kit->beginSearchAtPage(1);
}

// An ended kit is erased from the map, so one that remains and is not cancelled counts as still at
// work.
bool SearchInEpubVC::isSearching() const {
    return readingChapters_ > 0 ||
           std::any_of(searchingKits_.begin(), searchingKits_.end(),
                       [](const auto& entry) { return !entry.second->isCancelled(); });
}

// A report counts when the kit is the very object filed for its chapter and has the current
// keyword. If chapter 3 is searched again, the earlier kit for chapter 3 has the same tag but is
// another object, so its report is ignored.
bool SearchInEpubVC::isCurrentKit(const FTSearchKit* kit) const {
    const auto it = searchingKits_.find(kit->tag());
    return it != searchingKits_.end() && it->second.get() == kit && kit->keyWord() == keyWord_;
}

// Called by the footer and at the end of a chapter. In a book of 10 chapters with progress_ at 9,
// 10 < 10 fails and the footer stops. The same happens before a first keyword is set, so the
// footer does not spin without a search.
void SearchInEpubVC::continueSearchings() {
    if (!keyWord_.isEmpty() && progress_ + 1 < chapterCount()) {
        beginSearchingAtChapter(progress_ + 1);
    } else {
        stopFooterAnimating();
    }
}

// Kits stay in the map after being cancelled. Dropping them together with their rows is left to
// clearPreviousSearching().
void SearchInEpubVC::cancelCurrentSearching() {
    for (const auto& [chapter, kit] : searchingKits_) {
        kit->cancel();
    }
    platform::ProgressHud::dismiss();
}

void SearchInEpubVC::searchKit(FTSearchKit* kit, const Results& matches, qint64) {
    if (!isCurrentKit(kit)) {
        return;
    }
    const qint64 chapterIndex = kit->tag();
    // A report replaces the chapter's list and does not add to it. An empty one is filed too, but
    // the table is left alone and waitNext_ stays set, so a later chapter can still answer the
    // next button.
    searchResults_[chapterIndex] = matches;
    if (matches.empty()) {
        return;
    }
    tableView_->reloadSections({int(chapterIndex)}, platform::TableView::RowAnimation::Automatic);
    platform::ProgressHud::dismiss();
    // The next button ran out of known matches earlier and is waiting. The flag is cleared before
    // the jump, so further reports do not move the book again.
    if (waitNext_) {
        waitNext_ = false;
        resultNavigator()->nextButton()->setEnabled(true);
        tellDelegateJump(chapterIndex, matches.front(), false);
    }
}

void SearchInEpubVC::searchKitDidEndSearching(FTSearchKit* kit) {
    if (!isCurrentKit(kit)) {
        return;
    }
    const qint64 chapterIndex = kit->tag();
    // This copy keeps the kit alive after its map entry is erased, as its results are read below.
    // The erase also has to come before continueSearchings(), whose guard looks into the map.
    const std::shared_ptr<FTSearchKit> ended = searchingKits_[chapterIndex];
    searchingKits_.erase(chapterIndex);

    const qint64 total = totalRows();
    const qint64 perPage = resultCountPerPage();
    const std::optional<Results> found = ended->allResults();
    const qint64 count = found ? qint64(found->size()) : 0;
    // Goes on while this chapter has not completed another screenful. With 10 rows per page, a
    // total of 8 with 5 new gives 0 and 0, so the search continues; a total of 12 with 5 new gives
    // 0 and 1, so it stops. A chapter without matches leaves both sides equal and so continues. A
    // page size of 0 is tested first to avoid dividing by it.
    if (perPage == 0 || (total - count) / perPage == total / perPage) {
        continueSearchings();
    } else {
        stopFooterAnimating();
    }
    if (chapterIndex == chapterCount() - 1) {
        stopFooterAnimating();
        // Judged by all chapters together, so the message appears when the last chapter ends and
        // no chapter has given a match.
        if (total == 0) {
            platform::ProgressHud::showInfoWithStatus(QString::fromUtf8(kNoResultsMessage));
        }
    }
}

// Estimates from the height of a row with a one-line digest and rounds up: a table 600 high with
// rows of 70 gives 8.57, so 9. Zero means that no row height could be worked out, and the caller
// handles it.
qint64 SearchInEpubVC::resultCountPerPage() {
    const qreal width = tableView_->bounds().width();
    const qreal rowHeight =
        SearchResultCell::cellHeightWithFTSearchResult(QLatin1String(kOneLineDigest), width);
    if (rowHeight <= 0) {
        return 0;
    }
    return qint64(std::ceil(tableView_->bounds().height() / rowHeight));
}

qint64 SearchInEpubVC::totalRows() const {
    qint64 total = 0;
    for (const auto& [chapter, results] : searchResults_) {
        total += qint64(results.size());
    }
    return total;
}

qint64 SearchInEpubVC::chapterCount() const {
    return qint64(epub_->chapterAry().size());
}

void SearchInEpubVC::stopFooterAnimating() {
    if (platform::InfiniteScroll* footer = platform::InfiniteScroll::of(tableView_)) {
        footer->stopAnimating();
    }
}

// nullptr means that nothing has been reported for the chapter, while an empty list means a report
// without matches. The pointer leads into searchResults_, so it should not be kept across changes
// to that map.
const SearchInEpubVC::Results* SearchInEpubVC::resultsOfChapter(qint64 chapterIndex) const {
    const auto it = searchResults_.find(chapterIndex);
    return it == searchResults_.end() ? nullptr : &it->second;
}

// ---- Navigator ----

SearchResultNavigator* SearchInEpubVC::resultNavigator() {
    // Built once, on first use, and then reused with its targets attached, so the buttons keep
    // their enabled state between showings.
    if (!resultNavigator_) {
        auto* navigator = new SearchResultNavigator(view()->bounds());
        navigator->setAutoresizingMask(platform::View::FlexibleWidth |
                                       platform::View::FlexibleHeight);
        // Kept by the screen while it is off the page.
        navigator->setParent(this);
        navigator->maskView()->addTarget(this, &SearchInEpubVC::ontapNavigatorMask,
                                         platform::Control::TouchUpInside |
                                             platform::Control::TouchDragInside);
        navigator->previousButton()->addTarget(this, &SearchInEpubVC::ontapPreviousButton,
                                               platform::Control::TouchUpInside);
        navigator->searchButton()->addTarget(this, &SearchInEpubVC::onTapSearchButton,
                                             platform::Control::TouchUpInside);
        navigator->nextButton()->addTarget(this, &SearchInEpubVC::ontapNextButton,
                                           platform::Control::TouchUpInside);
        resultNavigator_ = navigator;
    }
    return resultNavigator_;
}

void SearchInEpubVC::tellDelegateJump(qint64 chapterIndex,
                                      const std::shared_ptr<FTSearchResult>& result,
                                      bool backward) {
    if (const Results* results = resultsOfChapter(chapterIndex)) {
        // Finds the row by comparing shared pointers, so the very object filed in the list must be
        // passed. If it is not there, the list stays where it is but the delegate is still told to
        // jump.
        const auto it = std::find(results->begin(), results->end(), result);
        if (it != results->end() && isViewLoaded()) {
            tableView_->scrollToRow(
                platform::IndexPath(int(chapterIndex), int(it - results->begin())),
                backward ? platform::TableView::ScrollPosition::Middle
                         : platform::TableView::ScrollPosition::Top,
                false);
        }
    }
    if (SearchInEpubVCDelegate* target = delegate()) {
        target->jumpToBookPositionWithChapterIdx(chapterIndex,
                                                 qint64(result->keyWordRange().location));
    }
}

void SearchInEpubVC::ontapNextButton() {
    SearchResultNavigator* navigator = resultNavigator();
    // Disabled while a match is looked for, so that repeated taps do not pile up. It is enabled
    // again where a match is found, at once or later in searchKit().
    navigator->nextButton()->setEnabled(false);
    navigator->previousButton()->setEnabled(true);
    platform::TextRange page;
    qint64 chapter = 0;
    if (SearchInEpubVCDelegate* target = delegate()) {
        target->currentDisplayingRange(page, chapter);
    }
    // A negative end is raised to 0 first, as it would turn into a huge number in the unsigned
    // comparison. With a page ending at 200, a match at 150 is passed over and one at 200 is
    // taken.
    const quint64 pageEnd = quint64(std::max<qsizetype>(0, page.end()));
    if (const Results* results = resultsOfChapter(chapter)) {
        for (const auto& result : *results) {
            if (result->keyWordRange().location >= pageEnd) {
                navigator->nextButton()->setEnabled(true);
                tellDelegateJump(chapter, result, false);
                return;
            }
        }
    }
    // Set before the search goes on, so that the next non-empty report in searchKit() makes the
    // jump if no known chapter has a match.
    waitNext_ = true;
    findMatchInNextChapter(chapter);
}

void SearchInEpubVC::findMatchInNextChapter(qint64 chapterIndex) {
    // Chapters already started are tried first. From chapter 2 with progress_ at 5, chapters 3, 4
    // and 5 are looked at, and chapter 6 is requested after that. If a running kit makes that
    // request return early, the kit's own matches can still answer waitNext_.
    for (qint64 k = chapterIndex + 1; k <= progress_; ++k) {
        const Results* results = resultsOfChapter(k);
        if (results && !results->empty()) {
            waitNext_ = false;
            resultNavigator()->nextButton()->setEnabled(true);
            tellDelegateJump(k, results->front(), false);
            return;
        }
    }
    if (progress_ + 1 < chapterCount()) {
        beginSearchingAtChapter(progress_ + 1);
    } else {
        // The book has no further chapter, so nothing is left to wait for. The next button stays
        // disabled until the user steps back or picks a row.
        waitNext_ = false;
        platform::ProgressHud::showImage(platform::Image(), QString::fromUtf8(kLastOneMessage));
    }
}

// Looks among known matches and starts no search, since chapters are searched from 0 upwards. If
// nothing is found, the previous button stays disabled until the next button or a row is tapped.
void SearchInEpubVC::ontapPreviousButton() {
    SearchResultNavigator* navigator = resultNavigator();
    navigator->previousButton()->setEnabled(false);
    navigator->nextButton()->setEnabled(true);
    platform::TextRange page;
    qint64 chapter = 0;
    if (SearchInEpubVCDelegate* target = delegate()) {
        target->currentDisplayingRange(page, chapter);
    }
    std::shared_ptr<FTSearchResult> found;
    qint64 foundChapter = chapter;
    if (const Results* results = resultsOfChapter(chapter)) {
        const quint64 pageStart = quint64(std::max<qsizetype>(0, page.location));
        // Walks from the end to get the nearest match before the page, relying on the list being
        // in text order. For a page starting at 200 and matches at 50, 150 and 210, it takes 150.
        for (auto it = results->rbegin(); it != results->rend(); ++it) {
            if ((*it)->keyWordRange().location < pageStart) {
                found = *it;
                break;
            }
        }
    }
    // Skipped when the current chapter gave a match. Otherwise it goes back chapter by chapter and
    // takes the last match of the nearest one that has any.
    for (qint64 k = chapter - 1; !found && k >= 0; --k) {
        const Results* results = resultsOfChapter(k);
        if (results && !results->empty()) {
            found = results->back();
            foundChapter = k;
        }
    }
    if (found) {
        navigator->previousButton()->setEnabled(true);
        tellDelegateJump(foundChapter, found, true);
    } else {
        platform::ProgressHud::showImage(platform::Image(), QString::fromUtf8(kFirstOneMessage));
    }
}

void SearchInEpubVC::onTapSearchButton() {
    if (SearchInEpubVCDelegate* target = delegate()) {
        target->revealSearchVC(this);
    }
}

void SearchInEpubVC::ontapNavigatorMask() {
    // The delegate hears of the removal before it happens, while the navigator is still in its
    // superview.
    if (SearchInEpubVCDelegate* target = delegate()) {
        target->searchResultNavigatorWillBeRemoved();
    }
    // Kept by the screen (its QObject parent) for the next choice of a row.
    resultNavigator()->removeFromSuperview();
}

void SearchInEpubVC::ontapBack() {
    hideKeyboard();
    RXRightSlideChild::closeSlideVC(*this);
}

// ---- The list ----

int SearchInEpubVC::numberOfSections(platform::TableView*) {
    // Chapters without matches get an empty section too, so a section number equals its chapter
    // index. reloadSections(), scrollToRow() and the row methods depend on that.
    return int(chapterCount());
}

int SearchInEpubVC::numberOfRows(platform::TableView*, int section) {
    const Results* results = resultsOfChapter(section);
    return results ? int(results->size()) : 0;
}

platform::TableViewCell* SearchInEpubVC::cellForRow(platform::TableView* tableView,
                                                    const platform::IndexPath& indexPath) {
    auto* cell = static_cast<SearchResultCell*>(
        tableView->dequeueReusableCell(QLatin1String(kCellIdentifier), indexPath));
    const Results* results = resultsOfChapter(indexPath.section());
    if (!results || indexPath.row() >= int(results->size())) {
        return cell;
    }
    const std::shared_ptr<FTSearchResult>& result = (*results)[size_t(indexPath.row())];
    // The title is looked up when a row is first shown and then kept in the result, so rows that
    // are not scrolled to cost no lookup.
    if (result->title().isEmpty()) {
        const EPub::Chapters chapters = epub_->chapterAry();
        if (indexPath.section() < int(chapters.size())) {
            result->setTitle(epub_->naviTitleOfChapter(chapters[size_t(indexPath.section())],
                                                       qint64(result->keyWordRange().location)));
        }
    }
    cell->textLabel()->setText(result->title());
    QString digest = result->string();
    QString keyWord = result->keyWord();
    // Digest and keyword are converted together so that they stay in the same script when handed
    // to the cell. Both are local copies, and the stored result keeps its text for later
    // comparisons.
    if (!ReaderManager::sharedManager().isSimplifiedMode()) {
        ChineseConverter::converterToHKChinese(digest);
        ChineseConverter::converterToHKChinese(keyWord);
    }
    cell->setDigest(digest, keyWord);
    cell->updateUI();
    return cell;
}

std::optional<qreal> SearchInEpubVC::heightForRow(platform::TableView* tableView,
                                                  const platform::IndexPath& indexPath) {
    const Results* results = resultsOfChapter(indexPath.section());
    if (!results || indexPath.row() >= int(results->size())) {
        return 0;
    }
    QString digest = (*results)[size_t(indexPath.row())]->string();
    // Measures the digest in the same script that cellForRow() shows, as a different text could
    // wrap differently and give the wrong height.
    if (!ReaderManager::sharedManager().isSimplifiedMode()) {
        ChineseConverter::converterToHKChinese(digest);
    }
    return SearchResultCell::cellHeightWithFTSearchResult(digest, tableView->bounds().width());
}

void SearchInEpubVC::didSelectRow(platform::TableView*, const platform::IndexPath& indexPath) {
    const Results* results = resultsOfChapter(indexPath.section());
    if (!results || indexPath.row() >= int(results->size())) {
        return;
    }
    // Holds its own reference to the result, so it stays valid while the delegate and the closing
    // of the screen run.
    const std::shared_ptr<FTSearchResult> result = (*results)[size_t(indexPath.row())];
    SearchResultNavigator* navigator = resultNavigator();
    // Both buttons start enabled for a newly picked row, whatever an earlier walk through the
    // matches left them at.
    navigator->previousButton()->setEnabled(true);
    navigator->nextButton()->setEnabled(true);
    if (SearchInEpubVCDelegate* target = delegate()) {
        target->gotoChapterIdx(indexPath.section(), qint64(result->keyWordRange().location),
                               result->keyWord());
    }
    ontapBack();
}

void SearchInEpubVC::scrollViewWillBeginDragging(platform::ScrollView*) {
    hideKeyboard();
}
