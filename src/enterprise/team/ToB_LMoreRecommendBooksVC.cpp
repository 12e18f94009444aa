/*
 * Lists books in a plain table from an array given at construction, with no request of its own in
 * these methods. viewDidLoad registers the cell class that cellForRow later dequeues, and a tap
 * pushes the page made for the chosen book's id. The display title serves both as the navigation
 * title and as part of the analytics page name, which is logged from appearing to disappearing.
 */
#include "src/enterprise/team/ToB_LMoreRecommendBooksVC.h"

#include "src/app/RXRightSlideChild.h"
#include "src/app/ScreenFactory.h"
#include "src/enterprise/team/BSReadingBookListTableCell.h"
#include "src/store/StoreMetrics.h"

#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/NavigationController.h"

ToB_LMoreRecommendBooksVC::ToB_LMoreRecommendBooksVC(const TeamReadBookModel::Books& books,
                                                     const QString& title, QObject* parent)
    : WithRXRequestTableViewController(platform::TableView::Style::Plain, parent)
    , dataArr_(books)
    , displayTitle_(title) {
    setObjectName(QStringLiteral("ToB_LMoreRecommendBooksVC"));
    // Set in the constructor because it has to hold before the controller is pushed.
    setHidesBottomBarWhenPushed(true);
}

ToB_LMoreRecommendBooksVC::~ToB_LMoreRecommendBooksVC() = default;

void ToB_LMoreRecommendBooksVC::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
    setTitle(displayTitle_);
    RXRightSlideChild::setupCloseOrBackBarButtonItem(*this);
    tableView()->registerCellClass<BSReadingBookListTableCell>(
        QString::fromLatin1(BSReadingBookListTableCell::kReuseIdentifier));
}

QString ToB_LMoreRecommendBooksVC::pageViewName() const {
    // Begin and end must log the same name to pair up; both build it here from displayTitle_,
    // which is set only at construction.
    return QString::fromUtf8(kPageViewFormat).arg(displayTitle_);
}

void ToB_LMoreRecommendBooksVC::viewWillAppear(bool animated) {
    WithRXRequestTableViewController::viewWillAppear(animated);
    platform::AnalyticsClient::pageViews().beginLogPageView(pageViewName());
}

void ToB_LMoreRecommendBooksVC::viewDidDisappear(bool animated) {
    WithRXRequestTableViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(pageViewName());
}

int ToB_LMoreRecommendBooksVC::numberOfRows(platform::TableView*, int) {
    return int(dataArr_.size());
}

std::optional<qreal> ToB_LMoreRecommendBooksVC::heightForRow(platform::TableView*,
                                                             const platform::IndexPath&) {
    return BSReadingBookListTableCell::cellHeight();
}

platform::TableViewCell*
ToB_LMoreRecommendBooksVC::cellForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) {
    // The static cast relies on viewDidLoad having registered BSReadingBookListTableCell under
    // this same identifier; change the two together.
    auto* cell = static_cast<BSReadingBookListTableCell*>(tableView->dequeueReusableCell(
        QString::fromLatin1(BSReadingBookListTableCell::kReuseIdentifier), indexPath));
    cell->setSeparatorLineInset(storemetrics::byIdiom(16, 24));
    const int row = indexPath.row();
    // Cells are reused, so the book is set on every pass, with null for a row outside the array,
    // rather than leaving the previous row's book in place.
    cell->setBook(row >= 0 && row < dataArr_.size() ? dataArr_.at(row) : nullptr);
    return cell;
}

void ToB_LMoreRecommendBooksVC::didSelectRow(platform::TableView*,
                                             const platform::IndexPath& indexPath) {
    const int row = indexPath.row();
    platform::NavigationController* navigation = navigationController();
    if (row < 0 || row >= dataArr_.size() || !dataArr_.at(row) || !navigation) {
        return;
    }
    // release() gives up the unique ownership, so the page must be handed to the navigation
    // controller in the same step; that is why a missing controller returns earlier.
    navigation->pushViewController(
        ScreenFactory::shared().makeBookSlideVC2(dataArr_.at(row)->ebookId()).release(), true);
}
