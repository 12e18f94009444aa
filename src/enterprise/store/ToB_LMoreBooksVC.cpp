/*
 * Shows a list of books in a table, filled either page by page from a server function or from a
 * fixed list, with a QEBItemListDao behind both. The first load, a retry and each further page all
 * end in onItemListDaoDidFinish, which decides whether the list is empty, refreshes the table and
 * stops the scroll spinner. An empty list is shown as a table-high footer whose button either
 * loads again or leads to the book store. Tapping a book pushes its page.
 */
#include "src/enterprise/store/ToB_LMoreBooksVC.h"

#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/RXRightSlideChild.h"
#include "src/app/ScreenFactory.h"
#include "src/data/BookModel.h"
#include "src/store/BSBookListTableCell.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/NavigationController.h"

namespace {

// The footer's button after a network failure.
const QColor kOfflineButtonTint(165, 165, 165);

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

// Takes ownership of the dao; the two public ways of filling the list below both delegate to this
// constructor.
ToB_LMoreBooksVC::ToB_LMoreBooksVC(std::unique_ptr<QEBItemListDao> dao, const QString& title,
                                   QObject* parent)
    : WithRXRequestTableViewController(platform::TableView::Style::Plain, parent)
    , displayTitle_(title)
    , netDAO_(std::move(dao)) {
    setObjectName(QStringLiteral("ToB_LMoreBooksVC"));
    setHidesBottomBarWhenPushed(true);
}

ToB_LMoreBooksVC::ToB_LMoreBooksVC(const QString& functionID, const QString& title, QObject* parent)
    : ToB_LMoreBooksVC(std::make_unique<QEBItemListDao>(functionID, kPageSize), title, parent) {}

ToB_LMoreBooksVC::ToB_LMoreBooksVC(const QEBItemListDao::Books& books, const QString& title,
                                   QObject* parent)
    : ToB_LMoreBooksVC(std::make_unique<QEBItemListDao>(books), title, parent) {}

ToB_LMoreBooksVC::~ToB_LMoreBooksVC() = default;

void ToB_LMoreBooksVC::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
    setTitle(displayTitle_);
    RXRightSlideChild::setupCloseOrBackBarButtonItem(*this);
    platform::TableView* table = tableView();
    table->registerCellClass<BSBookListTableCell>(
        QString::fromLatin1(BSBookListTableCell::kReuseIdentifier));
    showEmpty_ = false;
    // The callbacks may run after this controller is gone, so each one checks the weak pointer,
    // the inner one again when its fetch ends.
    QPointer<ToB_LMoreBooksVC> weak(this);
    platform::InfiniteScroll::addTo(table, [weak] {
        if (!weak) {
            return;
        }
        if (weak->netDAO_->hasMore()) {
            weak->netDAO_->fetchMoreData([weak] {
                if (weak) {
                    weak->onItemListDaoDidFinish();
                }
            });
        } else {
            // No fetch starts in this case, so nothing else would stop the spinner.
            weak->stopInfiniteScrolling();
        }
    });
    // Loading comes last because a fixed list finishes at once, and the finish step reloads a
    // table that needs its cell class registered.
    loadBooksData();
}

// The begin and end calls of the page log both take their name from here, so the two match as long
// as the title does not change in between.
QString ToB_LMoreBooksVC::pageViewName() const {
    return text(kPageViewFormat).arg(displayTitle_);
}

void ToB_LMoreBooksVC::viewWillAppear(bool animated) {
    WithRXRequestTableViewController::viewWillAppear(animated);
    platform::AnalyticsClient::pageViews().beginLogPageView(pageViewName());
}

void ToB_LMoreBooksVC::viewDidAppear(bool animated) {
    WithRXRequestTableViewController::viewDidAppear(animated);
    if (showEmpty_) {
        // Emptied before the table had its size (a fixed list loads at once): the footer
        // takes the table's height now.
        tableView()->reloadData();
    }
}

void ToB_LMoreBooksVC::viewDidDisappear(bool animated) {
    WithRXRequestTableViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(pageViewName());
}

// ---- Actions ----

void ToB_LMoreBooksVC::loadBooksData() {
    // Cleared before the request, so that a viewDidAppear during a retry does not reload the table
    // for an outdated empty state.
    showEmpty_ = false;
    QPointer<ToB_LMoreBooksVC> weak(this);
    netDAO_->fetchData([weak] {
        if (weak) {
            weak->onItemListDaoDidFinish();
        }
    });
}

void ToB_LMoreBooksVC::OnTabGoBookStore() {
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->popToRootViewControllerAnimated(false);
    }
    // The block captures nothing of this controller, so the notification is still posted if the
    // pop has destroyed it.
    platform::DispatchQueue::after(kOpenBookStoreDelayMs, platform::DispatchQueue::main(), [] {
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(RXWillOpenBookStoreNotification));
    });
}

void ToB_LMoreBooksVC::stopInfiniteScrolling() {
    // The scroll helper is added in viewDidLoad, so before that there is nothing to stop.
    if (!isViewLoaded()) {
        return;
    }
    if (platform::InfiniteScroll* more = platform::InfiniteScroll::of(tableView())) {
        more->stopAnimating();
    }
}

void ToB_LMoreBooksVC::onItemListDaoDidFinish() {
    // The callback carries no result, so emptiness is judged by the list alone: if a request fails
    // while books remain in the list, the books stay on show and no footer appears.
    showEmpty_ = netDAO_->dataArr().isEmpty();
    if (isViewLoaded()) {
        platform::TableView* table = tableView();
        // With rows on screen the table is reloaded without animation; otherwise section 0 is
        // reloaded with one, which covers the change between the empty footer and the first books.
        if (!table->visibleCells().empty()) {
            table->reloadData();
        } else {
            table->beginUpdates();
            table->reloadSections({0}, platform::TableView::RowAnimation::Automatic);
            table->endUpdates();
        }
    }
    stopInfiniteScrolling();
}

// ---- The table ----

int ToB_LMoreBooksVC::numberOfRows(platform::TableView*, int) {
    return int(netDAO_->dataArr().size());
}

std::optional<qreal> ToB_LMoreBooksVC::heightForRow(platform::TableView*,
                                                    const platform::IndexPath&) {
    return BSBookListTableCell::cellHeight();
}

platform::TableViewCell* ToB_LMoreBooksVC::cellForRow(platform::TableView* tableView,
                                                      const platform::IndexPath& indexPath) {
    const QEBItemListDao::Books& books = netDAO_->dataArr();
    const int row = indexPath.row();
    auto* cell = static_cast<BSBookListTableCell*>(tableView->dequeueReusableCell(
        QString::fromLatin1(BSBookListTableCell::kReuseIdentifier), indexPath));
    // A row outside the list gives the cell a null book, so a stale index never reads past the
    // end.
    cell->setBook(row >= 0 && row < books.size() ? books.at(row) : nullptr);
    return cell;
}

ResultSectionView* ToB_LMoreBooksVC::makeEmptyFooter() {
    auto* footer = new ResultSectionView(tableView()->bounds());
    footer->setImage(platform::Image::named(text(kEmptyImageName)));
    // Only an error from the HTTP client's domain offers a reload. Any other cause, including a
    // request that succeeded with no books, shows the module-gone text and the way to the store.
    if (netDAO_->networkError().domain == QLatin1String(kHttpClientErrorDomain)) {
        footer->setLittleTitle(text(kNetworkFailureText));
        footer->redBtn()->setTintColor(kOfflineButtonTint);
        footer->setRedBtnTitle(text(kReloadTitle), this, &ToB_LMoreBooksVC::loadBooksData);
    } else {
        footer->setLittleTitle(text(kModuleGoneText));
        footer->setRedBtnTitle(text(kGoBookStoreTitle), this, &ToB_LMoreBooksVC::OnTabGoBookStore);
    }
    return footer;
}

platform::View* ToB_LMoreBooksVC::viewForFooter(platform::TableView*, int) {
    if (!showEmpty_) {
        emptyFooter_ = nullptr;
        return nullptr;
    }
    // A new footer is built at each request, so its text and button follow the dao's latest error.
    emptyFooter_ = makeEmptyFooter();
    return emptyFooter_;
}

// Tests the same flag as viewForFooter, so the height and the view change together; both take
// effect only when the table asks again.
std::optional<qreal> ToB_LMoreBooksVC::heightForFooter(platform::TableView* tableView, int) {
    return showEmpty_ ? tableView->bounds().height() : 0.0;
}

void ToB_LMoreBooksVC::didSelectRow(platform::TableView*, const platform::IndexPath& indexPath) {
    const QEBItemListDao::Books& books = netDAO_->dataArr();
    const int row = indexPath.row();
    platform::NavigationController* navigation = navigationController();
    if (row < 0 || row >= books.size() || !books.at(row) || !navigation) {
        return;
    }
    const BookModel& book = *books.at(row);
    // A module's own books may be printed editions: those open by their printed book's id.
    const qint64 id =
        !book.isEBook() && book.paperBookId() >= 1 ? book.paperBookId() : book.bookID();
    // A printed book with bookID 12 and paperBookId 34 opens 34; with paperBookId 0, or as an
    // e-book, it opens 12. release() gives up ownership of the new controller as it is pushed.
    navigation->pushViewController(ScreenFactory::shared().makeBookSlideVC2(id).release(), true);
}
