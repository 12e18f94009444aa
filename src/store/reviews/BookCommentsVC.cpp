/*
 * Shows reviews from up to two sources, one list DAO for each source in use, in a single table.
 * Pulling down or scrolling on picks the DAO to ask; its answer comes back through didFinishDAO,
 * which rebuilds cellFrames_, the list the row methods read. In a mixed list the e-book rows stand
 * first and ebookCommentTotalCount_ marks where they end, while isHasLaodpaperBookComment_ tells
 * whether the printed reviews have answered since the last refresh.
 */
#include "src/store/reviews/BookCommentsVC.h"

#include "src/app/RXRightSlide.h"
#include "src/app/ScreenFactory.h"
#include "src/store/BookCommentCell.h"
#include "src/store/BookCommentCellFrameModel.h"
#include "src/store/BookCommentInfo.h"
#include "src/store/BookCommentListDao.h"
#include "src/store/BookCommentsVCDelegate.h"
#include "src/store/StoreMetrics.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/ModalPopup.h"
#include "src/ui/NaviBarItem.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/ProgressHud.h"
#include "platform/components/PullToRefresh.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"

namespace {

QString listText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

BookCommentsVC::BookCommentsVC(qint64 bookID, qint64 paperBookID, QObject* parent)
    : WithRXRequestTableViewController(platform::TableView::Style::Plain, parent)
    , bookID_(bookID)
    , paperBookID_(paperBookID) {
    // Equal ids mean the printed edition alone, so one DAO is made instead of two. Ids 7 and 9
    // make both, 7 and 0 only the e-book's, 0 and 9 or 9 and 9 only the printed one's, and 0 and 0
    // none.
    if (bookID != paperBookID) {
        if (bookID > 0) {
            ebookCommentListDao_ = BookCommentListDao::initWithEbookId(bookID);
            ebookCommentListDao_->setDelegate(this);
        }
        if (paperBookID > 0) {
            paperBookCommentListDao_ = BookCommentListDao::initWithPaperBookId(paperBookID);
            paperBookCommentListDao_->setDelegate(this);
        }
    } else if (paperBookID > 0) {
        paperBookCommentListDao_ = BookCommentListDao::initWithPaperBookId(paperBookID);
        paperBookCommentListDao_->setDelegate(this);
    }
}

// The DAOs are shared and handed out by the accessors, so they may outlive this controller;
// clearing their delegate keeps a late answer from reaching a destroyed object.
BookCommentsVC::~BookCommentsVC() {
    for (const auto& dao : {ebookCommentListDao_, paperBookCommentListDao_}) {
        if (dao) {
            dao->setDelegate(nullptr);
        }
    }
}

// A QObject delegate that has been destroyed reads as null. One that is no QObject cannot be
// tracked, so it is returned as set and has to be cleared before it goes away.
BookCommentsVCDelegate* BookCommentsVC::delegate() const {
    return delegateIsObject_ && !delegateObject_ ? nullptr : delegate_;
}

void BookCommentsVC::setDelegate(BookCommentsVCDelegate* delegate) {
    delegate_ = delegate;
    delegateObject_ = dynamic_cast<QObject*>(delegate);
    // A null delegateObject_ alone could mean a destroyed QObject or a delegate that never was
    // one; this flag, taken while the delegate is alive, tells the two apart.
    delegateIsObject_ = delegateObject_ != nullptr;
}

// When this is false, bookID_ is above 0 and differs from paperBookID_, so the constructor has
// made ebookCommentListDao_; refresh and loadMore use it without a null test on that ground.
bool BookCommentsVC::paperOnly() const {
    // A list without an e-book id reads its printed id as the same id given twice would.
    return bookID_ == paperBookID_ || bookID_ <= 0;
}

// ---- Life cycle ----

void BookCommentsVC::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
    setTitle(listText(kTitle));
    setEdgesForExtendedLayout(EdgeBottom);
    setExtendedLayoutIncludesOpaqueBars(true);
    platform::TableView* table = tableView();
    table->setBackgroundColor(ListCellStyle::rowGrey());
    table->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    const QPointer<BookCommentsVC> self(this);
    navigationItem()->setLeftBarButtonItem(
        NaviBarItem::backItemWithTarget(this, [self](platform::Control*, platform::Event*) {
            if (self && self->navigationController()) {
                self->navigationController()->popViewControllerAnimated(true);
            }
        }));
    if (isShowCommentBtn_) {
        ModalPopup::addRightItem(*navigationItem(), listText(kWriteReviewTitle), this,
                                 [self](platform::Control* sender, platform::Event*) {
                                     if (self) {
                                         self->onTapCommentBtn(sender);
                                     }
                                 });
    }
    platform::PullToRefresh::addTo(table, [self] {
        if (self) {
            self->refresh();
        }
    });
    platform::InfiniteScroll::addTo(table, [self] {
        if (self) {
            self->loadMore();
        }
    });
    // The first load goes through the pull-to-refresh handler, so that handler has to be installed
    // by now.
    platform::PullToRefresh::of(table)->triggerRefresh();
}

void BookCommentsVC::viewDidAppear(bool animated) {
    WithRXRequestTableViewController::viewDidAppear(animated);
    platform::AnalyticsClient::pageViews().beginLogPageView(listText(kPageName));
}

void BookCommentsVC::viewDidDisappear(bool animated) {
    WithRXRequestTableViewController::viewDidDisappear(animated);
    // The progress display's defaults are static and so shared with other screens; didFinishDAO
    // changes them for its hint, and leaving the screen sets them again.
    platform::ProgressHud::resetDefaultOffsetFromCenter();
    platform::ProgressHud::setDefaultFont(platform::systemFont(kHudFontSize));
    platform::AnalyticsClient::pageViews().endLogPageView(listText(kPageName));
}

void BookCommentsVC::onTapCommentBtn(platform::Control* sender) {
    if (BookCommentsVCDelegate* target = delegate()) {
        target->bookCommentsTapCommentBtn(sender);
    }
}

// ---- Loading ----

void BookCommentsVC::refresh() {
    // The rows go at once, but while a fetch runs the table is not reloaded until its answer or
    // failure arrives. Until then it may ask for rows that no longer exist, which cellForRow and
    // heightForRow allow for.
    cellFrames_.clear();
    if (paperBookCommentListDao_) {
        paperBookCommentListDao_->reloadData();
    }
    if (ebookCommentListDao_) {
        ebookCommentListDao_->reloadData();
    }
    if (paperOnly()) {
        if (paperBookID_ > 0 && paperBookCommentListDao_) {
            paperBookCommentListDao_->fetchData();
            return;
        }
    } else if (bookID_ > 0) {
        // Back to the state before any printed review: the end of the e-book list has to record
        // its row count again, and loadMore has to start the printed list from its beginning.
        ebookCommentTotalCount_ = 0;
        isHasLaodpaperBookComment_ = 0;
        ebookCommentListDao_->fetchData();
        return;
    }
    // Nothing to read: the list stays empty and the spinner stops.
    stopSpinners();
    if (isViewLoaded()) {
        tableView()->reloadData();
    }
}

void BookCommentsVC::loadMore() {
    if (paperOnly()) {
        if (paperBookID_ <= 0 || !paperBookCommentListDao_) {
            stopSpinners();
        } else if (paperBookCommentListDao_->hasMore()) {
            paperBookCommentListDao_->fetchMoreData();
        } else {
            stopSpinners();
        }
        return;
    }
    if (ebookCommentListDao_->hasMore()) {
        ebookCommentListDao_->fetchMoreData();
        return;
    }
    // A flag of 0 lets the first printed page be asked for whatever hasMore says before a fetch.
    // The flag turns 1 only when printed reviews arrive, so after a failed first read the next
    // scroll starts that list over.
    if (paperBookID_ > 0 &&
        (paperBookCommentListDao_->hasMore() || isHasLaodpaperBookComment_ == 0)) {
        if (isHasLaodpaperBookComment_ != 0) {
            paperBookCommentListDao_->fetchMoreData();
        } else {
            paperBookCommentListDao_->reloadData();
            paperBookCommentListDao_->fetchData();
        }
        return;
    }
    stopSpinners();
}

QList<std::shared_ptr<BookCommentCellFrameModel>>
BookCommentsVC::framesOf(const BookCommentListDao& dao) {
    const double width = view()->bounds().width();
    QList<std::shared_ptr<BookCommentCellFrameModel>> frames;
    for (const auto& info : dao.comments()) {
        auto frame = std::make_shared<BookCommentCellFrameModel>(width);
        frame->setCommentInfo(info);
        frames.append(frame);
    }
    return frames;
}

void BookCommentsVC::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>&) {
    if (&dao == ebookCommentListDao_.get()) {
        cellFrames_ = framesOf(*ebookCommentListDao_);
        if (!ebookCommentListDao_->hasMore() && paperBookID_ > 0) {
            platform::ProgressHud::setDefaultFont(platform::systemFont(kHintFontSize));
            if (!ListCellStyle::isPad()) {
                platform::ProgressHud::setDefaultOffsetFromCenter(
                    QPointF(0, view()->bounds().height() / 2));
            }
            platform::ProgressHud::showText(listText(kPaperHint));
            // Recorded at the end of the e-book list, because loadMore turns to the printed
            // reviews only after that; the branch below cuts the list at this count.
            ebookCommentTotalCount_ = cellFrames_.size();
        }
    } else if (&dao == paperBookCommentListDao_.get()) {
        if (paperOnly()) {
            cellFrames_ = framesOf(*paperBookCommentListDao_);
        } else {
            isHasLaodpaperBookComment_ = 1;
            // Keeps the e-book rows and replaces the printed ones. With 23 e-book rows and 10
            // printed reviews the list has 33; if the DAO then holds 20, cutting back to 23 and
            // appending gives 43, not 53.
            cellFrames_ = cellFrames_.mid(0, ebookCommentTotalCount_);
            cellFrames_.append(framesOf(*paperBookCommentListDao_));
        }
    }
    stopSpinners();
    tableView()->reloadData();
}

void BookCommentsVC::didFailDAO(QVBaseDAO&, const QVariantMap&) {
    // Rows stay after a failed further page; after a failed refresh the list is empty, because
    // refresh has already cleared it.
    stopSpinners();
    tableView()->reloadData();
}

void BookCommentsVC::stopSpinners() {
    if (!isViewLoaded()) {
        return;
    }
    if (platform::PullToRefresh* pull = platform::PullToRefresh::of(tableView())) {
        pull->stopAnimating();
    }
    if (platform::InfiniteScroll* more = platform::InfiniteScroll::of(tableView())) {
        more->stopAnimating();
    }
}

// ---- Rows ----

int BookCommentsVC::numberOfRows(platform::TableView*, int) {
    return int(cellFrames_.size());
}

platform::TableViewCell* BookCommentsVC::cellForRow(platform::TableView* table,
                                                    const platform::IndexPath& indexPath) {
    const QString identifier = QString::fromLatin1(BookCommentCell::kReuseIdentifier);
    auto* cell = static_cast<BookCommentCell*>(table->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new BookCommentCell(0, view()->bounds().width(), identifier);
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
        cell->setAccessoryType(platform::TableViewCell::AccessoryType::None);
        cell->setDelegate(this);
    }
    const int row = indexPath.row();
    cell->setCellFarmeModel(row < cellFrames_.size() ? cellFrames_[row] : nullptr);
    cell->setDelegate(this);
    const bool last = row == cellFrames_.size() - 1;
    // Of three rows, the first two have their line inset at both ends and the last has no inset;
    // only row 0 draws a head line.
    const qreal inset = last ? 0 : storemetrics::byIdiom(16, 24);
    cell->setSeparatorLineInset(inset);
    cell->setSeparatorLineTailInset(inset);
    cell->setDrawHeadLine(row == 0);
    return cell;
}

std::optional<qreal> BookCommentsVC::heightForRow(platform::TableView*,
                                                  const platform::IndexPath& indexPath) {
    const int row = indexPath.row();
    if (row < cellFrames_.size() && cellFrames_[row]) {
        return cellFrames_[row]->rowHeight();
    }
    return storemetrics::byIdiom(44, 48);
}

void BookCommentsVC::onUserBtnPressed(platform::Control*, const std::shared_ptr<RXUser>& user) {
    if (!user) {
        return;
    }
    std::unique_ptr<platform::ViewController> profile =
        ScreenFactory::shared().makeUserProfileSlideVC(user);
    if (profile) {
        // The release gives up ownership, so revealSlideVC has to take charge of the controller.
        RXRightSlide::revealSlideVC(*this, profile.release());
    }
}
