/*
 * Fills a book row, opens the book behind a tapped row, stops the loading indicators and shows the
 * connection toast, for pages that pass in their own list of books on each call. No state is kept
 * here between calls, so drawing and tapping each check the row against the list they are given.
 */
#include "src/store/detail/BookListPageRows.h"

#include "src/app/ScreenFactory.h"
#include "src/data/BookModel.h"
#include "src/store/BSBookListTableCell.h"
#include "src/ui/RXExtention.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TableView.h"

namespace booklistpage {

namespace {

constexpr char kCodeKey[] = "code";
constexpr double kToastSeconds = 1;

} // namespace

platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                    const QList<std::shared_ptr<BookModel>>& books,
                                    const platform::IndexPath& indexPath) {
    const QString identifier = QString::fromLatin1(BSBookListTableCell::kReuseIdentifier);
    auto* cell = static_cast<BSBookListTableCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new BSBookListTableCell(platform::TableViewCell::CellStyle::Default, identifier);
    }
    // A row outside the list still yields a cell rather than null; no book is set on it here.
    if (indexPath.row() < 0 || indexPath.row() >= books.size()) {
        return cell;
    }
    cell->setBook(books.at(indexPath.row()));
    // With three books, row 2 gives 2 + 1 == 3 and its line runs full width. Both insets are set
    // either way, because a reused cell may carry those of another row.
    const bool last = indexPath.row() + 1 == books.size();
    cell->setSeparatorLineInset(last ? 0 : kSeparatorInset);
    cell->setSeparatorLineTailInset(last ? 0 : kSeparatorInset);
    return cell;
}

void openBook(platform::ViewController& page, const QList<std::shared_ptr<BookModel>>& books,
              const platform::IndexPath& indexPath) {
    if (indexPath.row() < 0 || indexPath.row() >= books.size() || !page.navigationController()) {
        return;
    }
    std::unique_ptr<platform::ViewController> detail =
        ScreenFactory::shared().makeBookSlideVC2(books.at(indexPath.row())->bookID());
    // release() hands the page over to the navigation controller; when the factory gives none,
    // nothing is pushed.
    if (detail) {
        page.navigationController()->pushViewController(detail.release(), true);
    }
}

void stopIndicators(platform::TableView* tableView) {
    if (!tableView) {
        return;
    }
    // Either indicator may be missing, so each is looked up and stopped on its own.
    if (auto* refresh = platform::PullToRefresh::of(tableView)) {
        refresh->stopAnimating();
    }
    if (auto* more = platform::InfiniteScroll::of(tableView)) {
        more->stopAnimating();
    }
}

void showFailure(const QVariantMap& userInfo) {
    // A reply without a code reads as 0, which is not 1, so it shows no toast.
    if (userInfo.value(QString::fromLatin1(kCodeKey)).toLongLong() == kConnectionFailureCode) {
        RXExtention::showErrorWithStatusDuration(
            platform::localizedString(QString::fromLatin1(kConnectionFailureKey)), kToastSeconds);
    }
}

} // namespace booklistpage
