/*
 * Lists an EPUB's navigation points as a table of contents and passes a tapped entry to the
 * delegate as a reading position. Rows map one to one onto allNaviPoints_, and heights, cells and
 * selection all look their entry up through pointAt. Page numbers appear only once every chapter
 * has been calculated for the current reading style, which is checked at each appearance. Row
 * heights depend on the table's width, so the width last measured is remembered and a change
 * reloads the rows.
 */
#include "reader-tools/EpubCatalogVC.h"

#include "controller/bookshelf/read/BookPositionGotoProtocol.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "epub/Chapter.h"
#include "epub/NaviPoint.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Label.h"
#include "reader-tools/NaviPointTableViewCell.h"
#include "reader-tools/ReadingBookInfoHeaderView.h"

using platform::IndexPath;

EpubCatalogVC::EpubCatalogVC(EPub::NaviPoints naviPoints, const std::shared_ptr<BookModel>& book,
                             QObject* parent)
    : BaseReadSideVC(platform::TableView::Style::Plain, parent)
    , allNaviPoints_(std::move(naviPoints)) {
    if (book) {
        bkTitle_ = book->title();
        author_ = book->author();
        isTryRead_ = book->bookSource() == BookModel::SourceTrial;
    }
}

EpubCatalogVC::~EpubCatalogVC() = default;

// Compares ids and not addresses, so a different object for the same point is found too. Null
// entries are skipped, and the first match wins if an id occurs twice.
qint64 EpubCatalogVC::indexOfNaviPoint(const std::shared_ptr<NaviPoint>& point) const {
    if (!point) {
        return kNotFound;
    }
    for (std::size_t row = 0; row < allNaviPoints_.size(); ++row) {
        if (allNaviPoints_[row] && allNaviPoints_[row]->pointID() == point->pointID()) {
            return qint64(row);
        }
    }
    return kNotFound;
}

void EpubCatalogVC::reloadTableView() {
    tableView()->reloadData();
}

// ---- Life cycle ----

void EpubCatalogVC::viewDidLoad() {
    platform::TableView* table = tableView();
    // Before the base hands the table its rows.
    table->registerCellClass<NaviPointTableViewCell>(QString::fromLatin1(kCellIdentifier));
    // Set ahead of the base call, since the rows it loads may already ask for page numbers.
    bookPrePageCount_ = 1;
    BaseReadSideVC::viewDidLoad();
    header_ =
        ReadingBookInfoHeaderView::installIn(*table, table->bounds().width(), bkTitle_, author_);
    // A change of text type reloads the table, so titles and heights are worked out again.
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(ReaderManager::kTextTypeChangedNotification), nullptr,
        [this](const platform::Notification&) { reloadTableView(); }, this);
}

void EpubCatalogVC::viewWillAppear(bool animated) {
    BaseReadSideVC::viewWillAppear(animated);
    const std::shared_ptr<EPub> book = epub_.lock();
    // A book that no longer exists counts as unfinished, which leaves the page numbers blank.
    const bool finished =
        book && !book->hasUncalculatedChapters(ReaderManager::sharedManager().readStyle());
    // Reloads only when the answer has changed, to fill in the page numbers or clear them.
    if (finished != hasFinishedCalculation_) {
        hasFinishedCalculation_ = finished;
        reloadTableView();
    }
}

void EpubCatalogVC::viewDidAppear(bool animated) {
    BaseReadSideVC::viewDidAppear(animated);
    const qint64 row = indexOfNaviPoint(currNaviPoint_);
    // Runs after any reload from viewWillAppear. A current point that is null or not in the list
    // selects nothing.
    if (row != kNotFound) {
        tableView()->selectRow(IndexPath(0, int(row)), false,
                               platform::TableView::ScrollPosition::Middle);
    }
    platform::AnalyticsClient::pageViews().beginLogPageView(QString::fromUtf8(kPageViewName));
}

void EpubCatalogVC::viewDidDisappear(bool animated) {
    BaseReadSideVC::viewDidDisappear(animated);
    // Must use the same name as the matching begin call in viewDidAppear.
    platform::AnalyticsClient::pageViews().endLogPageView(QString::fromUtf8(kPageViewName));
}

void EpubCatalogVC::viewDidLayoutSubviews() {
    BaseReadSideVC::viewDidLayoutSubviews();
    // Row heights depend on the width: a panel that got its width after the rows were
    // measured (the tablet sheet) measures them again.
    const qreal width = tableView()->bounds().width();
    // A negative width means no row has been measured yet. After a change, say from 320 to 540,
    // the reload makes heightForRow record 540, so later layout passes do not reload again.
    if (measuredWidth_ >= 0 && width != measuredWidth_) {
        reloadTableView();
    }
    if (header_) {
        header_->refitIn(*tableView());
    }
}

// ---- Rows ----

std::shared_ptr<NaviPoint> EpubCatalogVC::pointAt(const IndexPath& indexPath) const {
    const int row = indexPath.row();
    // An empty or outdated index path gives null, as can an entry of the list itself, so callers
    // test the result.
    if (row < 0 || std::size_t(row) >= allNaviPoints_.size()) {
        return nullptr;
    }
    return allNaviPoints_[std::size_t(row)];
}

int EpubCatalogVC::numberOfRows(platform::TableView*, int) {
    return int(allNaviPoints_.size());
}

QString EpubCatalogVC::pageNumberText(NaviPoint& point) const {
    const std::shared_ptr<Chapter> chapter = point.chapter();
    if (!chapter) {
        return QString();
    }
    const qint64 pageIndex = chapter->getPageIdxWithOffset(point.offsetInChapter());
    const qint64 chapterOffset = chapter->currentPageOffsetInBook();
    // Checked before the cast to unsigned, which would turn a negative value into a huge page
    // number.
    if (pageIndex < 0 || chapterOffset < 0) {
        return QString();
    }
    // Page index 4 in a chapter that starts at offset 20 shows as 25, with the 1 set in
    // viewDidLoad making the count start at one.
    return QString::number(quint64(pageIndex + chapterOffset) + bookPrePageCount_);
}

platform::TableViewCell* EpubCatalogVC::cellForRow(platform::TableView* tableView,
                                                   const IndexPath& indexPath) {
    auto* cell = static_cast<NaviPointTableViewCell*>(
        tableView->dequeueReusableCell(QString::fromLatin1(kCellIdentifier), indexPath));
    const std::shared_ptr<NaviPoint> point = pointAt(indexPath);
    if (!cell || !point) {
        return cell;
    }
    QRectF frame = cell->frame();
    // The same width heightForRow measures with, so the title wraps as its height assumed.
    frame.setWidth(tableView->bounds().width());
    cell->setFrame(frame);
    cell->updateTitle(point->title(), qint64(point->level()));
    // Cells are reused, so both branches set the disabled state and the page label; otherwise a
    // row could keep those of an earlier entry.
    if (point->hasChapterContent()) {
        cell->setTextDisabled(false);
        cell->pageLbl()->setText(hasFinishedCalculation_ ? pageNumberText(*point) : QString());
    } else {
        cell->setTextDisabled(true);
        cell->pageLbl()->setText(QString());
    }
    return cell;
}

std::optional<qreal> EpubCatalogVC::heightForRow(platform::TableView* tableView,
                                                 const IndexPath& indexPath) {
    const std::shared_ptr<NaviPoint> point = pointAt(indexPath);
    if (!point) {
        return std::nullopt;
    }
    measuredWidth_ = tableView->bounds().width();
    return NaviPointTableViewCell::cellHeightForTitle(point->title(), qint64(point->level()),
                                                      measuredWidth_);
}

IndexPath EpubCatalogVC::willSelectRow(platform::TableView*, const IndexPath& indexPath) {
    const std::shared_ptr<NaviPoint> point = pointAt(indexPath);
    // In a trial book, entries without content can be selected too, so that didSelectRow can lead
    // to the locked position. Elsewhere the empty path refuses the selection.
    if (point && (point->hasChapterContent() || isTryRead_)) {
        return indexPath;
    }
    return IndexPath();
}

void EpubCatalogVC::didSelectRow(platform::TableView*, const IndexPath& indexPath) {
    const std::shared_ptr<NaviPoint> point = pointAt(indexPath);
    if (!point) {
        return;
    }
    if (point->hasChapterContent()) {
        // Without a delegate there is no jump, but the panel's back action below still runs.
        if (delegate_) {
            delegate_->jumpToBookPositionWithChapterIdx(point->chapterID(),
                                                        point->offsetInChapter());
        }
    } else if (delegate_ && delegate_->answersGotoLockedPosition()) {
        delegate_->gotoLockedPosition();
    }
    // Runs for every existing entry, after the delegate has been given the new position.
    onTapBackToRead(nullptr);
}

void EpubCatalogVC::scrollViewDidScroll(platform::ScrollView* scrollView) {
    // The header follows this table's scrolling only.
    if (header_ && scrollView == tableView()) {
        header_->setOffset(scrollView->contentOffset());
    }
}
