/*
 * Pages a category's books into dataArray_, which backs the table's rows. A pull or a scroll to
 * the end sets the page number on the request object, cancels what it is fetching and sends the
 * request; the reply comes back through didFinishDAO or didFailDAO. The page number is the shared
 * state: a reply carries no page of its own here, so the number on the request object decides
 * whether books replace or extend the list. It therefore has to be set before the request and put
 * back when no page arrives.
 */
#include "src/store/BookStoreCategoryListVC.h"

#include "src/app/NKNavigationController.h"
#include "src/app/RXRightSlideChild.h"
#include "src/app/ScreenFactory.h"
#include "src/data/BookModel.h"
#include "src/net/NetError.h"
#include "src/store/BSBookListTableCell.h"
#include "src/store/BookClassificationDAO.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/PopupNavigationBar.h"
#include "src/ui/RXExtention.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TableView.h"

namespace {

constexpr char kListFunctionIdKey[] = "functionId";
constexpr char kListCodeKey[] = "code";

// The texts hold Chinese characters, so they need decoding as UTF-8: the four characters of
// kNoDataText take 12 bytes, which fromLatin1 would turn into 12 wrong ones. The plain ASCII keys
// go through fromLatin1.
QString listText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

BookStoreCategoryListVC::BookStoreCategoryListVC(qint64 cateID, QObject* parent)
    : RightSlideTableViewController(platform::TableView::Style::Plain, parent)
    , cateID_(cateID)
    , bookClassificationDAO_(std::make_unique<BookClassificationDAO>()) {
    bookClassificationDAO_->setDelegate(this);
    setHidesBottomBarWhenPushed(true);
}

BookStoreCategoryListVC::~BookStoreCategoryListVC() {
    // The request object is a member and is destroyed only after this body, so the link back to
    // this half-destroyed controller is cut first.
    bookClassificationDAO_->setDelegate(nullptr);
}

void BookStoreCategoryListVC::viewDidLoad() {
    RightSlideTableViewController::viewDidLoad();
    platform::TableView* table = tableView();
    table->setBackgroundColor(ListCellStyle::pageGrey());
    // cellForRow dequeues by this identifier and casts without a check, so the class registered
    // here must stay BSBookListTableCell.
    table->registerCellClass<BSBookListTableCell>(
        QString::fromLatin1(BSBookListTableCell::kReuseIdentifier));

    auto* search = new NaviBarItem(
        this, [this](platform::Control*, platform::Event*) { onSearchBtnPressed(); }, QString(),
        QString::fromLatin1(kSearchImage));
    // The button's handler captures a bare this; as a child of the controller the button is
    // deleted with it.
    search->setParent(this);
    navigationItem()->setRightBarButtonItem(search);
    RXRightSlideChild::setupCloseOrBackBarButtonItem(*this);

    // The handlers are stored with the table's components, so they hold a weak pointer and do
    // nothing once the controller is gone.
    QPointer<BookStoreCategoryListVC> weak(this);
    platform::PullToRefresh* refresh = platform::PullToRefresh::addTo(table, [weak] {
        if (weak) {
            weak->refreshFirstPage();
        }
    });
    platform::InfiniteScroll::addTo(table, [weak] {
        if (weak) {
            weak->loadNextPage();
        }
    });
    // Starts the first load along the same path as a user's pull, so it comes after the handlers
    // are attached.
    refresh->triggerRefresh();
}

// ---- Pages ----

void BookStoreCategoryListVC::refreshFirstPage() {
    BookClassificationDAO& dao = *bookClassificationDAO_;
    dao.setCategoryBookListPage(1);
    // Cancels a page still on its way; its reply would otherwise be read as page 1 and replace the
    // list.
    dao.reloadData();
    dao.requestBookListWithCatId(cateID_, BookClassificationDAO::kRootId, kFirstPageSortKey,
                                 kSortType, kPageSize);
}

void BookStoreCategoryListVC::loadNextPage() {
    BookClassificationDAO& dao = *bookClassificationDAO_;
    dao.setCategoryBookListPage(dao.categoryBookListPage() + 1);
    dao.reloadData();
    // The page was raised before this test. With 3 pages in all and page 3 shown, it becomes 4, 3
    // < 4 holds, it goes back to 3 and no request is sent. The animation must be stopped here
    // because no reply will do it.
    if (dao.categoryBookListTotalPage() < dao.categoryBookListPage()) {
        // The last page is shown already.
        dao.setCategoryBookListPage(dao.categoryBookListPage() - 1);
        stopAnimations();
        return;
    }
    dao.requestBookListWithCatId(cateID_, BookClassificationDAO::kRootId, kNextPageSortKey,
                                 kSortType, kPageSize);
}

void BookStoreCategoryListVC::stopAnimations() {
    platform::TableView* table = tableView();
    if (!table) {
        return;
    }
    // Both are stopped because a reply does not tell which of the two gestures asked for it.
    if (auto* refresh = platform::PullToRefresh::of(table)) {
        refresh->stopAnimating();
    }
    if (auto* more = platform::InfiniteScroll::of(table)) {
        more->stopAnimating();
    }
}

void BookStoreCategoryListVC::didFinishDAO(QVBaseDAO& dao,
                                           const std::optional<QVariantMap>& userInfo) {
    // A reply that fails this test changes no books, but the animations still stop and the table
    // still reloads below.
    if (&dao == bookClassificationDAO_.get() && userInfo &&
        userInfo->value(QString::fromLatin1(kListFunctionIdKey)).toString() ==
            QLatin1String(BookClassificationDAO::kCategoryBookListFunction)) {
        const auto books = BookClassificationDAO::booksOf(*userInfo);
        // Page 1 replaces the list and later pages extend it: 20 books, then 7 more, give 27 rows.
        // An empty page 1 shows the message and leaves the earlier rows in place; an empty later
        // page adds nothing, silently.
        if (bookClassificationDAO_->categoryBookListPage() == 1) {
            if (!books.isEmpty()) {
                dataArray_ = books;
            } else {
                RXExtention::showErrorWithStatusDuration(listText(kNoDataText), kErrorSeconds);
            }
        } else {
            dataArray_.append(books);
        }
    }
    stopAnimations();
    if (tableView()) {
        tableView()->reloadData();
    }
}

void BookStoreCategoryListVC::didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) {
    if (&dao != bookClassificationDAO_.get()) {
        return;
    }
    BookClassificationDAO& classification = *bookClassificationDAO_;
    // Takes back the step made by loadNextPage, so that the next scroll asks for the same page
    // again: a failed page 4 returns to 3, and the next load asks for 4. Page 1 stays 1.
    if (classification.categoryBookListPage() > 1) {
        classification.setCategoryBookListPage(classification.categoryBookListPage() - 1);
    }
    const qint64 code = userInfo.value(QString::fromLatin1(kListCodeKey)).toLongLong();
    // The total-page key is tested before the code, so it wins when both apply. Other failures
    // show no message and only stop the animations.
    if (userInfo.contains(QString::fromLatin1(BookClassificationDAO::kTotalPageKey))) {
        // A category without pages has nothing to show; the connection is fine.
        RXExtention::showErrorWithStatusDuration(listText(kNoDataText), kErrorSeconds);
    } else if (code == NetError::kConnectionFailure) {
        RXExtention::showErrorWithStatusDuration(
            platform::localizedString(QString::fromLatin1(kConnectionFailureKey)), kErrorSeconds);
    }
    stopAnimations();
}

// ---- The table ----

int BookStoreCategoryListVC::numberOfRows(platform::TableView*, int) {
    return int(dataArray_.size());
}

platform::TableViewCell* BookStoreCategoryListVC::cellForRow(platform::TableView* tableView,
                                                             const platform::IndexPath& indexPath) {
    auto* cell = static_cast<BSBookListTableCell*>(tableView->dequeueReusableCell(
        QString::fromLatin1(BSBookListTableCell::kReuseIdentifier), indexPath));
    // A row past the end of the list gets its cell back without a book set, instead of an
    // out-of-range read.
    if (indexPath.row() < dataArray_.size()) {
        cell->setBook(dataArray_.at(indexPath.row()));
    }
    return cell;
}

std::optional<qreal> BookStoreCategoryListVC::heightForRow(platform::TableView*,
                                                           const platform::IndexPath&) {
    return BSBookListTableCell::cellHeight();
}

void BookStoreCategoryListVC::didSelectRow(platform::TableView*,
                                           const platform::IndexPath& indexPath) {
    if (indexPath.row() < 0 || indexPath.row() >= dataArray_.size()) {
        return;
    }
    // Without a navigation controller the detail page is not even created, so release() cannot
    // leave it without an owner.
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->pushViewController(
            ScreenFactory::shared()
                .makeBookSlideVC2(dataArray_.at(indexPath.row())->bookID())
                .release(),
            true);
    }
}

void BookStoreCategoryListVC::onSearchBtnPressed() {
    std::unique_ptr<platform::ViewController> search =
        ScreenFactory::shared().makeSearchInBookStoreVC();
    // On a pad the search is pushed onto the current stack; if there is none, the unique_ptr
    // deletes it. Elsewhere it is presented modally inside a navigation controller of its own,
    // which supplies the bar. The event below is logged in every case.
    if (search) {
        if (ListCellStyle::isPad()) {
            if (platform::NavigationController* navigation = navigationController()) {
                navigation->pushViewController(search.release(), true);
            }
        } else {
            auto* navigation = new NKNavigationController(
                platform::NavigationController::barOfClass<PopupNavigationBar>());
            navigation->setViewControllers({search.release()}, false);
            navigation->setModalPresentationStyle(
                platform::ViewController::ModalPresentationStyle::FormSheet);
            presentViewController(navigation, true);
        }
    }
    platform::AnalyticsClient::eventsAndPages().event(listText(kEventCategory),
                                                      listText(kSearchEvent));
}
