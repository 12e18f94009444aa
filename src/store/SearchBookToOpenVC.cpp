/*
 * Searches the store for one book name and lists the matches, each opening its detail screen.
 * viewDidLoad creates and starts the DAO, whose replies replace searchResults_, the list that the
 * table callbacks read. Scrolling to the end calls loadMore for the next page. Success, failure
 * and running out of pages each pass through stopControls, so the loading indicators end.
 */
#include "src/store/SearchBookToOpenVC.h"

#include "src/app/ScreenFactory.h"
#include "src/data/BookModel.h"
#include "src/store/BSBookListTableCell.h"
#include "src/store/SearchResultDAO.h"
#include "src/ui/RXExtention.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/views/NavigationController.h"

namespace {

QString searchToOpenText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

SearchBookToOpenVC::SearchBookToOpenVC(const QString& bookName, QObject* parent)
    : RightSlideTableViewController(platform::TableView::Style::Plain, parent)
    , bookNameQuery_(bookName) {
    setObjectName(QStringLiteral("SearchBookToOpenVC"));
    setHidesBottomBarWhenPushed(false);
    setTitle(searchToOpenText(kTitleFormat).arg(bookName));
}

SearchBookToOpenVC::~SearchBookToOpenVC() {
    // The DAO exists from viewDidLoad on, so it is null if the view never loaded. Clearing the
    // delegate keeps a late reply from reaching a destroyed screen.
    if (searchResultDAO_) {
        searchResultDAO_->setDelegate(nullptr);
    }
}

void SearchBookToOpenVC::viewDidLoad() {
    RightSlideTableViewController::viewDidLoad();
    tableView()->registerCellClass<BSBookListTableCell>(
        QString::fromLatin1(BSBookListTableCell::kReuseIdentifier));
    searchResultDAO_ = std::make_unique<SearchResultDAO>();
    searchResultDAO_->setDelegate(this);
    searchResultDAO_->setSearchType(SearchResultDAO::kFullSearchType);
    // Delegate, search type and keyword are all in place before fetchData starts the search.
    searchResultDAO_->setKeyWord(bookNameQuery_);
    searchResultDAO_->reloadData();
    searchResultDAO_->fetchData();
    // The handler is handed to the table's scroll control and might outlive this screen; the
    // QPointer turns null then, and the call does nothing.
    QPointer<SearchBookToOpenVC> self(this);
    platform::InfiniteScroll::addTo(tableView(), [self] {
        if (self) {
            self->loadMore();
        }
    });
}

void SearchBookToOpenVC::loadMore() {
    SearchResultDAO& dao = *searchResultDAO_;
    dao.setCurrentPage(dao.currentPage() + 1);
    dao.reloadData();
    // The page is raised first and put back when it passes the total. On page 3 of 3 it becomes 4,
    // returns to 3, and the indicators stop without a request.
    if (dao.currentPage() > dao.searchResultEbookTotalPage()) {
        dao.setCurrentPage(dao.currentPage() - 1);
        stopControls();
        return;
    }
    dao.reloadData();
    dao.fetchData();
}

void SearchBookToOpenVC::stopControls() {
    if (auto* refresh = platform::PullToRefresh::of(tableView())) {
        refresh->stopAnimating();
    }
    if (auto* more = platform::InfiniteScroll::of(tableView())) {
        more->stopAnimating();
    }
}

int SearchBookToOpenVC::numberOfRows(platform::TableView*, int) {
    return int(searchResults_.size());
}

platform::TableViewCell* SearchBookToOpenVC::cellForRow(platform::TableView* table,
                                                        const platform::IndexPath& indexPath) {
    const QString identifier = QString::fromLatin1(BSBookListTableCell::kReuseIdentifier);
    // The cast relies on viewDidLoad having registered this class under the same identifier.
    auto* cell = static_cast<BSBookListTableCell*>(table->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new BSBookListTableCell(platform::TableViewCell::CellStyle::Default, identifier);
    }
    // A row outside the results gives back the cell without setting a book, rather than reading
    // past the list.
    if (indexPath.row() >= 0 && indexPath.row() < searchResults_.size()) {
        cell->setBook(searchResults_[indexPath.row()]);
    }
    return cell;
}

std::optional<qreal> SearchBookToOpenVC::heightForRow(platform::TableView*,
                                                      const platform::IndexPath&) {
    return BSBookListTableCell::cellHeight();
}

QString SearchBookToOpenVC::titleForFooter(platform::TableView*, int) {
    // This is a key, not the final wording; didFinishDAO passes the same key on with the text that
    // names the searched book.
    return QString::fromLatin1(kZeroResultKey);
}

void SearchBookToOpenVC::didSelectRow(platform::TableView* table,
                                      const platform::IndexPath& indexPath) {
    if (indexPath.row() < 0 || indexPath.row() >= searchResults_.size()) {
        return;
    }
    // A printed book (shown when no e-book matches) opens by its own id.
    const BookModel& book = *searchResults_[indexPath.row()];
    // The condition covers both tests before the "?". An e-book uses bookID, a printed book with
    // paper id 55 uses 55, and a printed book whose paper id is 0 falls back to bookID.
    std::unique_ptr<platform::ViewController> detail = ScreenFactory::shared().makeBookSlideVC2(
        book.isEBook() || book.paperBookId() <= 0 ? book.bookID() : book.paperBookId());
    // Ownership is released only when there is a controller to push onto; otherwise the unique_ptr
    // deletes the unused screen.
    if (detail && navigationController()) {
        navigationController()->pushViewController(detail.release(), true);
    }
}

void SearchBookToOpenVC::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>&) {
    if (&dao != searchResultDAO_.get()) {
        return;
    }
    // Replaces the rows rather than appending to them, and comes before the table reload because
    // numberOfRows and cellForRow read this list.
    searchResults_ = searchResultDAO_->books();
    tableView()->reloadData();
    // The zero-result footer exists once the table has laid out, so that it takes the text.
    tableView()->layoutIfNeeded();
    onDidUpdateNewest(QString::fromLatin1(kZeroResultKey), searchResults_.isEmpty(),
                      searchToOpenText(kZeroResultFormat).arg(bookNameQuery_));
    stopControls();
}

void SearchBookToOpenVC::didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) {
    if (&dao != searchResultDAO_.get()) {
        return;
    }
    // A missing code reads as 0. Codes other than the two below show no message, yet the
    // indicators still stop.
    const qint64 code = userInfo.value(QString::fromLatin1(SearchResultDAO::kCodeKey)).toLongLong();
    if (code == kSearchFailedCode) {
        RXExtention::showErrorWithStatusDuration(searchToOpenText(kSearchFailedText), 1);
    } else if (code == kConnectionFailureCode) {
        RXExtention::showErrorWithStatusDuration(
            platform::localizedString(searchToOpenText(kConnectionFailureKey)), 1);
    }
    stopControls();
}
