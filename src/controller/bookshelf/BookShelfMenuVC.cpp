/*
 * Builds a table of titles over a dimming button and reports what was tapped. The rows live in
 * optionsArray_: reloadMenuWithType fills it and sizes the table, and the table's callbacks read
 * it back by index. Rows are told apart by their title alone, both for the check mark and for the
 * full-width line, and the same title goes to the selection handler and to analytics. A chosen
 * display mode is saved before the table reloads, since the cells read the saved mode to place the
 * check mark.
 */
#include "src/controller/bookshelf/BookShelfMenuVC.h"

#include "src/app/AppManager.h"
#include "src/controller/bookshelf/BookShelfMenuCell.h"
#include "src/controller/bookshelf/UserDefaults+BookShelfDisplayMode.h"
#include "src/data/QVTeamInfoModel.h"

#include "platform/core/DeviceProfile.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "platform/views/TableView.h"

namespace {

// The menu's table and the dimmed area behind it.
const QColor kTableColor(252, 252, 252);
const QColor kDimColor(0, 0, 0, 128);
// The height of the bar above the menu, taken off the application frame.
constexpr qreal kBarHeight = 44;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

// Only these three titles are saved as the display mode; the other rows are plain commands that
// leave the check mark where it is.
bool isDisplayMode(const QString& title) {
    return title == text(BookShelfDisplayMode::kCoverMode) ||
           title == text(BookShelfDisplayMode::kNameSortMode) ||
           title == text(BookShelfDisplayMode::kTimeSortMode);
}

// The last rows of the two menus.
bool isLastRow(const QString& title) {
    // Must stay in step with the ends of the lists in optionsForType: both variants of the library
    // menu's final row are named, and a new final row needs its title here to get the full-width
    // line.
    return title == text(BookShelfDisplayMode::kTimeSortMode) ||
           title == text(BookShelfMenuVC::kPeopleReadingRow) ||
           title == text(BookShelfMenuVC::kTeamZestReadRow);
}

// The enterprise service's reading list shows only in the enterprise edition of a company.
bool showsTeamReading() {
    const AppManager& app = AppManager::sharedManager();
    const std::shared_ptr<QVTeamInfoModel> team = app.teamInfo();
    return team && team->isCompanyVersion() && app.currentIsTeamVesion();
}

} // namespace

BookShelfMenuVC::BookShelfMenuVC(QObject* parent)
    : platform::ViewController(parent) {}

BookShelfMenuVC::~BookShelfMenuVC() = default;

void BookShelfMenuVC::loadView() {
    const QRectF app = platform::Screen::mainScreen().applicationFrame();
    const qreal width = isPad() ? kPadWidth : app.width();
    // An application frame 647 high gives a view 603 high, which from a top of 64 ends at 667.
    auto* root = new platform::View(QRectF(0, kViewTop, width, app.height() - kBarHeight));
    root->setBackgroundColor(Qt::transparent);
    root->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    root->setAutoresizesSubviews(true);

    // Added before the table so that the table lies over it; taps below the table's rows reach
    // this button.
    auto* dim = new platform::Button(platform::Button::Type::Custom, root->bounds());
    dim->setBackgroundColor(kDimColor);
    dim->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    dim->addTarget(this, &BookShelfMenuVC::onTapDimButton, platform::Control::TouchUpInside);
    root->addSubview(dim);
    dimButton_ = dim;

    auto* table = new platform::TableView(root->bounds(), platform::TableView::Style::Plain);
    table->setBackgroundColor(kTableColor);
    table->setBackgroundView(nullptr);
    table->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    table->setRowHeight(isPad() ? kRowHeightPad : kRowHeightPhone);
    table->setScrollEnabled(false);
    table->setDataSource(this);
    table->setDelegate(this);
    root->addSubview(table);
    tableView_ = table;
    setView(root);
}

platform::TableView* BookShelfMenuVC::tableView() {
    // The table exists only after loadView, so this lets a caller fill and measure the menu before
    // it is shown.
    loadViewIfNeeded();
    return tableView_;
}

platform::Button* BookShelfMenuVC::dimButton() {
    loadViewIfNeeded();
    return dimButton_;
}

QStringList BookShelfMenuVC::optionsForType(int type) {
    switch (type) {
    case LibraryMenu:
        return {
            text(kBoughtRow),     text(kZestRow),
            text(kBorrowedRow),   text(kYunPanRow),
            text(kWiFiUploadRow), text(showsTeamReading() ? kTeamZestReadRow : kPeopleReadingRow)};
    case ShelfToolsMenu:
        return {text(kEditRow), text(kSearchRow), text(BookShelfDisplayMode::kCoverMode),
                text(BookShelfDisplayMode::kNameSortMode),
                text(BookShelfDisplayMode::kTimeSortMode)};
    default:
        return {};
    }
}

void BookShelfMenuVC::reloadMenuWithType(int type) {
    if (type == LibraryMenu || type == ShelfToolsMenu) {
        optionsArray_ = optionsForType(type);
    }
    platform::TableView* table = tableView();
    if (!optionsArray_.isEmpty()) {
        QRectF frame = table->frame();
        // Six library rows make 6 * 44 = 264 on a phone and 6 * 48 = 288 on a tablet.
        // popoverHeight reads this height back, so it is right only after a reload.
        frame.setHeight(optionsArray_.size() * table->rowHeight());
        table->setFrame(frame);
    }
    table->reloadData();
}

qreal BookShelfMenuVC::popoverHeight() {
    return tableView()->frame().height();
}

int BookShelfMenuVC::numberOfRows(platform::TableView*, int) {
    return int(optionsArray_.size());
}

platform::TableViewCell* BookShelfMenuVC::cellForRow(platform::TableView* tableView,
                                                     const platform::IndexPath& indexPath) {
    const QString identifier = text(kCellIdentifier);
    auto* cell = qobject_cast<BookShelfMenuCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new BookShelfMenuCell(platform::TableViewCell::CellStyle::Default, identifier);
    }
    const QString& title = optionsArray_.at(indexPath.row());
    // A dequeued cell still carries its previous row's state, so the title, the check mark and
    // both line settings are set on each pass.
    cell->textLabel()->setText(title);
    cell->setShowCheckMark(title == BookShelfDisplayMode::qv_shelf_selectedMenu());
    cell->setShowWholeSeparatorLine(isLastRow(title));
    cell->setDrawHeadLine(indexPath.row() == 0);
    return cell;
}

void BookShelfMenuVC::didSelectRow(platform::TableView* tableView,
                                   const platform::IndexPath& indexPath) {
    // Copied: the handler may close the menu and reload the rows.
    const QString title = optionsArray_.value(indexPath.row());
    if (isDisplayMode(title)) {
        BookShelfDisplayMode::qv_shelf_setSelectedMenu(title);
        tableView->reloadData();
    }
    if (selectionHandler_) {
        // The handler may replace itself; run a copy.
        const SelectionHandler handler = selectionHandler_;
        handler(title);
    }
    // Uses only the local title and constants, as the handler has already run and may have changed
    // the menu's rows.
    platform::AnalyticsClient::eventsAndPages().event(text(kSelectEvent), title);
}

void BookShelfMenuVC::onTapDimButton() {
    if (selectionHandler_) {
        // As in didSelectRow, a copy runs so that the handler may be replaced during the call. The
        // null title tells it that no row was chosen.
        const SelectionHandler handler = selectionHandler_;
        handler(QString());
    }
}
