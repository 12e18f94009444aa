/*
 * Builds the compose menu: a short table of options above a dimmed button that fills the rest of
 * the view. The constructor fixes the options, and the table's height, the row count and
 * popoverHeight all follow from their number. A tap on a row or on the dimmed area ends in report,
 * which passes the option's title, or a null string for the dimmed area, to the selection handler.
 * The table and the button exist only once the view has loaded, so their accessors load it first.
 */
#include "src/community/posts/TimelineMenuVC.h"

#include "src/community/feed/TimelineVC.h"
#include "src/community/posts/TimelineMenuCell.h"
#include "src/ui/ListCellStyle.h"

#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "platform/views/TableView.h"

namespace timelinemenuvc {

const QColor kTableColor(252, 252, 252);
const QColor kDimColor(0, 0, 0, 128);
// The navigation bar's height, taken off the application frame.
constexpr qreal kBarHeight = 44;

qreal rowHeight() {
    return ListCellStyle::isPad() ? TimelineMenuVC::kRowHeightPad : TimelineMenuVC::kRowHeightPhone;
}

} // namespace timelinemenuvc

TimelineMenuVC::TimelineMenuVC(QObject* parent)
    : platform::ViewController(parent)
    , optionsArray_{QString::fromUtf8(TimelineVC::kReviewMenuTitle),
                    QString::fromUtf8(TimelineVC::kPostMenuTitle)} {
    setObjectName(QStringLiteral("TimelineMenuVC"));
}

TimelineMenuVC::~TimelineMenuVC() = default;

void TimelineMenuVC::loadView() {
    const QRectF app = platform::Screen::mainScreen().applicationFrame();
    const qreal width = ListCellStyle::isPad() ? kPadWidth : app.width();
    auto* root =
        new platform::View(QRectF(0, kViewTop, width, app.height() - timelinemenuvc::kBarHeight));
    root->setBackgroundColor(Qt::transparent);
    root->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    root->setAutoresizesSubviews(true);
    setView(root);
}

void TimelineMenuVC::viewDidLoad() {
    using namespace timelinemenuvc;
    platform::ViewController::viewDidLoad();
    platform::View* root = view();
    // Beneath the options, the dimmed area that closes the menu.
    auto* dim = new platform::Button(platform::Button::Type::Custom, root->bounds());
    dim->setBackgroundColor(kDimColor);
    dim->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    dim->addTarget(this, &TimelineMenuVC::OnTabTableViewBlank, platform::Control::TouchUpInside);
    root->addSubview(dim);
    dimButton_ = dim;

    const qreal rows = rowHeight();
    // Exactly as high as its rows, two options giving twice the row height, which is why scrolling
    // can be switched off below.
    auto* table = new platform::TableView(
        QRectF(0, 0, root->bounds().width(), qreal(optionsArray_.size()) * rows),
        platform::TableView::Style::Plain);
    table->setBackgroundColor(kTableColor);
    table->setBackgroundView(nullptr);
    table->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    table->setRowHeight(rows);
    table->setScrollEnabled(false);
    table->setAutoresizingMask(platform::View::FlexibleWidth);
    table->setDataSource(this);
    table->setDelegate(this);
    root->addSubview(table);
    tableView_ = table;
}

// Loading first means a caller can ask for the table before the menu has been shown and still get
// a real one.
platform::TableView* TimelineMenuVC::tableView() {
    loadViewIfNeeded();
    return tableView_;
}

platform::Button* TimelineMenuVC::dimButton() {
    loadViewIfNeeded();
    return dimButton_;
}

// The same product as the table's height, worked out without loading the view.
qreal TimelineMenuVC::popoverHeight() {
    return qreal(optionsArray_.size()) * timelinemenuvc::rowHeight();
}

void TimelineMenuVC::OnTabTableViewBlank() {
    // No option has an empty title, so a handler can tell closing from a choice by the empty
    // string.
    report(QString());
}

int TimelineMenuVC::numberOfRows(platform::TableView*, int) {
    return int(optionsArray_.size());
}

platform::TableViewCell* TimelineMenuVC::cellForRow(platform::TableView* tableView,
                                                    const platform::IndexPath& indexPath) {
    const QString identifier = QString::fromLatin1(kCellIdentifier);
    auto* cell = qobject_cast<TimelineMenuCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new TimelineMenuCell(platform::TableViewCell::CellStyle::Subtitle, identifier);
    }
    // value() gives an empty string for a row outside the list instead of failing.
    const QString option = optionsArray_.value(indexPath.row());
    cell->textLabel()->setText(option);
    // Both line settings are made for new and reused cells alike, so a recycled row cannot keep
    // those of its former position.
    cell->setDrawHeadLine(indexPath.row() == 0);
    // The full-width line is tied to the post option's title, not to the last index, so reordering
    // the options would move it as well.
    cell->setShowWholeSeparatorLine(option == QString::fromUtf8(TimelineVC::kPostMenuTitle));
    return cell;
}

void TimelineMenuVC::didSelectRow(platform::TableView*, const platform::IndexPath& indexPath) {
    report(optionsArray_.value(indexPath.row()));
}

// Without a handler the choice is dropped silently.
void TimelineMenuVC::report(const QString& option) const {
    if (selectionHandler_) {
        // The handler may replace itself while it runs: call a copy.
        const SelectionHandler handler = selectionHandler_;
        handler(option);
    }
}
