/*
 * Shows a table without rows whose footer is as large as the table and carries the empty-state
 * picture. Each appearance reloads the table, which asks for the footer again and so passes a new
 * view to the owner's closure.
 */
#include "src/commerce/orders/ZestReadEmptyList.h"

#include "src/ui/ResultSectionView.h"

#include "platform/views/Image.h"
#include "platform/views/TableView.h"

ZestReadEmptyList::ZestReadEmptyList(QObject* parent)
    : WithRXRequestTableViewController(platform::TableView::Style::Plain, parent) {
    setTitle(QString::fromUtf8(kTitle));
}

void ZestReadEmptyList::viewDidAppear(bool animated) {
    WithRXRequestTableViewController::viewDidAppear(animated);
    tableView()->reloadData();
}

int ZestReadEmptyList::numberOfRows(platform::TableView*, int) {
    return 0;
}

platform::TableViewCell* ZestReadEmptyList::cellForRow(platform::TableView*,
                                                       const platform::IndexPath&) {
    // With no rows there is no cell to make, so null is never needed as a row.
    return nullptr;
}

platform::View* ZestReadEmptyList::viewForFooter(platform::TableView* tableView, int) {
    // The table lets a footer it drops go; a new one takes its place.
    auto* empty = new ResultSectionView(tableView->bounds());
    empty->setImage(platform::Image::named(QString::fromLatin1(kEmptyImageName)));
    // Called after the default picture is set, so whatever the closure changes on the view wins.
    if (willDisplayEmptyViewBlock_) {
        willDisplayEmptyViewBlock_(empty);
    }
    emptyView_ = empty;
    return empty;
}

std::optional<qreal> ZestReadEmptyList::heightForFooter(platform::TableView* tableView, int) {
    return tableView->bounds().height();
}
