// The list kinds of the option dialog: the check-mark list (0), sections (4), text rows (7),
// the item table (11) and the dark drop-down menu (12). Rows are built once, from what the
// data source answers while the dialog is laid out.

#include "platform/core/Clock.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/ScrollView.h"
#include "platform/views/TableView.h"
#include "platform/views/Window.h"
#include "src/ui/ItemsCell.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/ui/ToastStyle.h"

#include <algorithm>

using namespace toaststyle;
using platform::Label;
using platform::View;

namespace {

// Lays out the kinds that offer rows and reports a tapped row to the delegate. Kinds 0, 4, 7 and
// 12 ask the data source for a count and then for the contents of each row; kind 11 takes its rows
// from itemsArray_ and lets a table view ask this class for cells. Kinds 0, 4 and 7 begin with a
// maximum box height, add up the rows and shrink the box when these need less, leaving the rest to
// scrolling. Rows of kinds 0 and 12 carry a tag, a base plus the row number, which the tap
// handlers turn back into the row.
constexpr char kChecked[] = "QVButton.bundle/iButton_I_01@2x.png";
constexpr char kUnchecked[] = "QVButton.bundle/iButton_I_02@2x.png";
// Drawn at 2x and 3x like every picture of the bundle.
constexpr char kArrowImage[] = "QVToastView.bundle/arrow@2x.png";
constexpr char kItemCellIdentifier[] = "itemCell";
constexpr char kMenuDotColor[] = "#f23030";
constexpr qreal kMinRowHeight = 46;
constexpr qreal kListTextWidth = 200;
constexpr qreal kRowsTextWidth = 234;
// Used both for the height of the table's frame and as the answer to heightForRow; the two have to
// agree, or the table would cut rows or leave space under them.
constexpr qreal kItemRowHeight = 70;
constexpr qreal kMenuWidth = 150;
constexpr qreal kMenuRowHeight = 42;
// Half of kMenuWidth: the menu is centred under its anchor as long as the anchor is at least this
// far from both sides of the window.
constexpr qreal kMenuEdge = 75;
constexpr qreal kMenuArrowWidth = 15;
constexpr qreal kFlashDelayMs = 350;

Label* addTextLabel(View* parent, const QRectF& frame, qreal fontSize, const char* color,
                    const QString& text) {
    auto* label = new Label(frame);
    label->setNumberOfLines(0);
    label->setTextAlignment(platform::TextAlignment::Left);
    label->setBackgroundColor(Qt::transparent);
    label->setTextColor(hex(color));
    label->setFont(platform::systemFont(fontSize));
    label->setText(text);
    parent->addSubview(label);
    return label;
}

platform::ScrollView* addRowsView(View* box) {
    auto* rows = new platform::ScrollView();
    rows->setBackgroundColor(Qt::transparent);
    box->addSubview(rows);
    return rows;
}

// The height of `text` in `fontSize` at `width`, however long.
qreal measuredHeight(const QString& text, qreal fontSize, qreal width) {
    // Empty text takes no space at all, not the height of one blank line.
    if (text.isEmpty()) {
        return 0;
    }
    // A temporary label that never enters a view. Its font and line setting have to match those
    // addTextLabel uses, or the measured height would not fit the text shown.
    Label measure;
    measure.setFont(platform::systemFont(fontSize));
    measure.setNumberOfLines(0);
    measure.setText(text);
    return measure.sizeThatFits(QSizeF(width, 0)).height();
}

} // namespace

// ---- Kind 0: single choice with check marks ----

void QVOptionalToastView::setupCheckList() {
    titleLabel_->setTextAlignment(platform::TextAlignment::Center);
    placeTitle(platform::systemFont(17), 18);
    const qreal titleBottom = titleLabel_->frame().bottom();
    // The most the box may take. Leaving `up` aside, the list then gets 309.5 - 79.5 = 230, and
    // longer content scrolls.
    qreal boxHeight = up(titleBottom + 309.5);
    list_ = new platform::ScrollView();
    contentView_->addSubview(list_);
    // Reads boxHeight by reference, so a second call after boxHeight has changed gives the list
    // its final frame.
    const auto placeList = [&] {
        list_->setFrame(
            QRectF(0, up(titleBottom + 8), kBoxWidth, up(boxHeight - 79.5 - titleBottom)));
    };
    // The list needs its width before setupListUI, which takes the row width from the list's
    // frame.
    placeList();
    // Set before the rows are built, because setupListUI gives the check mark to the row that
    // equals selectRow_.
    selectRow_ = 0;
    setupListUI();
    if (dataSource_.get() != nullptr) {
        // The reverse of placeList: from the height of the rows to that of the box. Rows of 138 in
        // total give a list of 133, so the last 5, under the last row's text, lie below the edge.
        const qreal fitted = up(titleBottom + list_->contentSize().height() - 5 + 79.5);
        if (fitted < boxHeight) {
            boxHeight = fitted;
            placeList();
        }
    }
    // Comes after the final placeList, since the scroll limit depends on the list's height.
    selectRow(0, false);
    const QRectF list = list_->frame();
    placeBothButtons(up(list.y() + list.height() + 15.5), 12, 143, 117);
    setBoxHeight(boxHeight);
}

void QVOptionalToastView::setupListUI() {
    QVOptionalToastViewDataSource* source = dataSource_.get();
    if (source == nullptr) {
        return;
    }
    const qint64 rows = source->numberOfRowsInToastView(this);
    if (rows < 1) {
        return;
    }
    // Asked once for all rows. Without an answer the label keeps its own line setting.
    const std::optional<qint64> lineLimit = source->maxnumOfEachCellTextLineInToastView(this);
    const qreal width = list_->frame().width();
    qreal y = 0;
    for (qint64 row = 0; row < rows; ++row) {
        // Created without a height, which depends on the text; the real frame follows once the
        // text has been measured.
        auto* control = new platform::Control(QRectF(0, up(y), width, 0));
        control->setBackgroundColor(Qt::transparent);
        // checkMark and selectRow find the row by this tag, and checkBox gets the row number back
        // from it.
        control->setTag(int(kListRowTag + row));
        control->addTarget(this, &QVOptionalToastView::checkBox, platform::Control::TouchUpInside);
        list_->addSubview(control);

        auto* mark = new platform::ImageView(QRectF(12, 15, 18, 18));
        mark->setImage(image(row == selectRow_ ? kChecked : kUnchecked, 2));
        mark->setTag(kListCheckTag);
        control->addSubview(mark);

        auto* text = new Label(QRectF(46, 14, kListTextWidth, 0));
        text->setBackgroundColor(Qt::transparent);
        text->setTextColor(hex(kMessageColor));
        text->setFont(platform::systemFont(16));
        text->setTextAlignment(platform::TextAlignment::Left);
        text->setLineBreakMode(platform::LineBreakMode::TruncateTail);
        if (lineLimit) {
            text->setNumberOfLines(int(*lineLimit));
        }
        text->setText(source->toastViewTitleForRow(this, row));
        text->setTag(kListTextTag);
        const QSizeF fits = text->text().isEmpty() ? QSizeF(kListTextWidth, 0)
                                                   : text->sizeThatFits(QSizeF(kListTextWidth, 0));
        text->setFrame(QRectF(46, 14, kListTextWidth, fits.height()));
        control->addSubview(text);

        // Centres the mark on the text. Text 20 high spans 14 to 34 and the mark 15 to 33, both
        // with their middle at 24; with several lines the mark moves down along with it.
        mark->setFrame(QRectF(12, text->frame().height() / 2 + 5, 18, 18));
        auto* line = new platform::ImageView(QRectF(12, up(text->frame().bottom() + 13), 248, 1));
        line->setImage(image(kLineImage, 2));
        line->setTag(kListLineTag);
        control->addSubview(line);

        // 14 above and 14 below the text. Text 17 high would give 45, so the row is raised to 46
        // and its line moved to 45, the last unit of the row; text 30 high gives 58.
        qreal rowHeight = text->frame().bottom() + 14;
        if (rowHeight < kMinRowHeight) {
            rowHeight = kMinRowHeight;
            line->setFrame(QRectF(12, 45, 248, 1));
        }
        control->setFrame(QRectF(0, up(y), width, rowHeight));
        // The next row starts from the real bottom of this one, so rows of different heights do
        // not overlap.
        y = control->frame().bottom();
    }
    list_->setContentSize(QSizeF(width, up(y)));
}

// Does nothing when the list or the row does not exist, so callers may pass a row that was never
// built.
void QVOptionalToastView::checkMark(qint64 row, bool checked) {
    View* control = list_ ? list_->viewWithTag(int(kListRowTag + row)) : nullptr;
    if (control == nullptr) {
        return;
    }
    if (auto* mark = dynamic_cast<platform::ImageView*>(control->viewWithTag(kListCheckTag))) {
        mark->setImage(image(checked ? kChecked : kUnchecked, 2));
    }
}

void QVOptionalToastView::selectRow(qint64 row, bool animated) {
    // The old mark goes first: when `row` is already selected, the reverse order would leave it
    // without a mark.
    checkMark(selectRow_, false);
    selectRow_ = row;
    checkMark(row, true);
    View* control = list_ ? list_->viewWithTag(int(kListRowTag + row)) : nullptr;
    if (control == nullptr) {
        return;
    }
    // Half the row's y scrolls the row into view, but never past either end of the rows: a
    // short list would otherwise show its first row cut under the title and space below the
    // last one.
    const qreal maxOffset =
        std::max<qreal>(0, list_->contentSize().height() - list_->frame().height());
    // Rows of 138 in a list of 133 leave a maxOffset of 5: the row at 92 asks for 46 and gets 5.
    // With a maxOffset of 230 a row at 184 gets 92. maxOffset is kept from going negative because
    // std::clamp needs its lower bound to be no greater than the upper one.
    const QPointF offset(0, std::clamp<qreal>(control->frame().y() / 2, 0, maxOffset));
    if (animated) {
        // The dialog may be gone when the animation runs its closure, so the list is held by a
        // guarded pointer.
        QPointer<platform::ScrollView> list(list_);
        View::animate(0.1, [list, offset] {
            if (list) {
                list->setContentOffset(offset);
            }
        });
    } else {
        list_->setContentOffset(offset);
    }
}

// Unlike selectRow this does not scroll, as the user has just touched the row. selectRow_ changes
// before the delegate is told, so a callback that asks for the selection gets the new row.
void QVOptionalToastView::checkBox(platform::Control* row) {
    checkMark(selectRow_, false);
    const qint64 tapped = row->tag() - kListRowTag;
    checkMark(tapped, true);
    selectRow_ = tapped;
    tellDelegate([&](QVOptionalToastViewDelegate& d) { d.toastViewDidSelectRow(this, tapped); });
}

// ---- Kind 4: sections ----

void QVOptionalToastView::setupSections() {
    titleLabel_->setTextColor(hex("#f15353"));
    placeTitle(platform::systemFont(20), 18);
    const qreal titleBottom = titleLabel_->frame().bottom();
    // Upper limit of the box; it leaves the rows 310 - 94 = 216, leaving `up` aside. Without a
    // data source the box keeps this height and has no rows.
    qreal boxHeight = up(titleBottom + 310);
    if (QVOptionalToastViewDataSource* source = dataSource_.get()) {
        rowsView_ = addRowsView(contentView_);
        qreal y = 0;
        const qint64 sections = source->numberOfSectionsInToastView(this);
        for (qint64 section = 0; section < sections; ++section) {
            const QString heading = source->toastViewTitleForSection(this, section);
            const QString detail = source->toastViewDetailForSection(this, section);
            const qreal h1 = heightForString(heading, platform::systemFont(16), kRowsTextWidth);
            const qreal h2 = heightForString(detail, platform::systemFont(14), kRowsTextWidth);
            addTextLabel(rowsView_, QRectF(19, y + 18, kRowsTextWidth, h1), 16, kTitleColor,
                         heading);
            addTextLabel(rowsView_, QRectF(19, y + h1 + 28, kRowsTextWidth, h2), 14, kMessageColor,
                         detail);
            // y ends up at the bottom of the detail text, and the next heading starts 18 below it.
            // With h1 = 20 and h2 = 34 the heading is at 18, the detail at 48, y becomes 82 and
            // the next heading is at 100.
            y += h1 + h2 + 28;
        }
        const qreal fitted = up(y + titleBottom + 94);
        if (fitted < boxHeight) {
            boxHeight = fitted;
        }
        // Same 94 as in `fitted`, so a box that was shrunk gives the rows exactly what they need.
        // The area ends 91 above the bottom of the box, 18 above the separator.
        rowsView_->setFrame(QRectF(0, titleBottom + 3, kBoxWidth, boxHeight - titleBottom - 94));
        rowsView_->setContentSize(QSizeF(kBoxWidth, y + 20));
    }
    addSeparator(QRectF(12, boxHeight - 73, 248, 1));
    doneButton_->setFrame(QRectF(12, up(boxHeight - 56.5), 248, 40));
    useLargeDoneButton();
    setBoxHeight(boxHeight);
}

// ---- Kind 7: text rows ----

void QVOptionalToastView::setupSubtitleList() {
    placeTitle(platform::systemFont(20), 25);
    const qreal titleBottom = titleLabel_->frame().bottom();
    qreal boxHeight = up(titleBottom + 310);
    if (QVOptionalToastViewDataSource* source = dataSource_.get()) {
        rowsView_ = addRowsView(contentView_);
        qreal y = 0;
        const qint64 rows = source->numberOfRowsInSubtitleListToastView(this);
        for (qint64 row = 0; row < rows; ++row) {
            const QString text = source->toastViewSubtitleForRow(this, row);
            // Measured without a limit on the height, so a long row is shown whole and the scroll
            // view takes up the excess.
            const qreal h = measuredHeight(text, 15, kRowsTextWidth);
            addTextLabel(rowsView_, QRectF(19, y, kRowsTextWidth, h), 15, kMessageColor, text);
            y += h + 10;
        }
        // Every row adds a gap of 10 and the last one is taken off again: three rows of 18 bring y
        // to 84 and the content to 74. Without rows there is no gap to remove, and the subtraction
        // would give -10.
        const qreal contentHeight = rows > 0 ? y - 10 : 0;
        const qreal fitted = up(contentHeight + titleBottom + 103);
        if (fitted < boxHeight) {
            boxHeight = fitted;
        }
        // At most 310 - 103 = 207 high, leaving `up` aside; when the box was shrunk, the height
        // matches the content and there is nothing to scroll.
        rowsView_->setFrame(QRectF(0, titleBottom + 15, kBoxWidth, boxHeight - titleBottom - 103));
        rowsView_->setContentSize(QSizeF(kBoxWidth, contentHeight));
    }
    addSeparator(QRectF(12, boxHeight - 73, 248, 1));
    placeButtonRow(boxHeight - 56.5, 12, 143, 117, 12, 248);
    setBoxHeight(boxHeight);
}

// ---- Kind 11: item table ----

void QVOptionalToastView::setupItems() {
    const QFont titleFont = platform::systemFont(15);
    titleLabel_->setTextColor(hex("#252525"));
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setFont(titleFont);
    titleLabel_->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    titleLabel_->setText(title_);
    // A title counts for at most 110 in height; an empty one takes none and moves up from 25 to 1,
    // so the line below it closes the gap.
    const qreal titleHeight =
        title_.isEmpty() ? 0 : titleLabel_->sizeThatFits(QSizeF(kTitleWidth, 110)).height();
    titleLabel_->setFrame(QRectF(16, title_.isEmpty() ? 1 : 25, kTitleWidth, titleHeight));
    titleLabel_->setTextAlignment(takesLines(titleHeight, titleFont)
                                      ? platform::TextAlignment::Left
                                      : platform::TextAlignment::Center);

    const auto* topLine = addSeparator(QRectF(13, titleLabel_->frame().bottom() + 10, 246, 1));
    int visibleRows = 3;
    // A title this tall leaves room for only two rows, except on a screen exactly 667 high, which
    // keeps three.
    if (titleHeight > 100) {
        visibleRows = platform::Screen::mainScreen().bounds().height() == 667 ? 3 : 2;
    }
    // When not all items fit, 30 of the next row stays visible as a hint that the table scrolls:
    // four items give 3 * 70 + 30 = 240, while three fit exactly in 210.
    const auto items = int(itemsArray_.size());
    const qreal tableHeight =
        items > visibleRows ? visibleRows * kItemRowHeight + 30 : items * kItemRowHeight;
    itemTableView_ =
        new platform::TableView(QRectF(13, topLine->frame().bottom() + 5, 253, tableHeight),
                                platform::TableView::Style::Plain);
    itemTableView_->setBackgroundColor(Qt::transparent);
    itemTableView_->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    // cellForRow asks for cells by this identifier, so the class is registered before the table
    // gets its data source.
    itemTableView_->registerCellClass<ItemsCell>(QString::fromLatin1(kItemCellIdentifier));
    itemTableView_->setDataSource(this);
    itemTableView_->setDelegate(this);
    contentView_->addSubview(itemTableView_);
    // At most three rows are visible, so from four items on the table always scrolls, and the
    // indicators point that out.
    if (items >= 4) {
        // The dialog can close during the delay; the guarded pointer then turns the call into
        // nothing.
        QPointer<platform::TableView> table(itemTableView_);
        platform::Clock::current().schedule(
            kFlashDelayMs,
            [table] {
                if (table) {
                    table->flashScrollIndicators();
                }
            },
            itemTableView_);
    }

    const QFont smallFont = platform::systemFont(11);
    Label measure;
    measure.setFont(smallFont);
    measure.setNumberOfLines(0);
    measure.setLineBreakMode(platform::LineBreakMode::TruncateTail);
    measure.setText(detailText_);
    // The small print may take 80, or 60 when the tall title has already cut the table to two
    // rows. Without text the label is 0 high, and only the gaps above and below it remain.
    const qreal smallHeight =
        detailText_.isEmpty()
            ? 0
            : measure.sizeThatFits(QSizeF(246, visibleRows == 2 ? 60 : 80)).height();
    auto* smallPrint = addTextLabel(
        contentView_, QRectF(13, itemTableView_->frame().bottom() + 10, 246, smallHeight), 11,
        "#4d4d4d", detailText_);
    smallPrint->setLineBreakMode(platform::LineBreakMode::TruncateTail);

    const auto* line = addSeparator(QRectF(13, smallPrint->frame().bottom() + 10, 246, 1));
    placeButtonRow(line->frame().bottom() + 15, 13, 143, 116, 13, 246);
    // The box is closed last, 15 below the done button, because its height depends on title, table
    // and small print.
    setBoxHeight(doneButton_->frame().bottom() + 15);
}

int QVOptionalToastView::numberOfRows(platform::TableView* tableView, int section) {
    Q_UNUSED(tableView);
    Q_UNUSED(section);
    return int(itemsArray_.size());
}

platform::TableViewCell* QVOptionalToastView::cellForRow(platform::TableView* tableView,
                                                         const platform::IndexPath& indexPath) {
    auto* cell = dynamic_cast<ItemsCell*>(
        tableView->dequeueReusableCell(QString::fromLatin1(kItemCellIdentifier), indexPath));
    // The cast gives null for a cell of another class, and the row is checked because at() must
    // not be called beyond the end of the list.
    if (cell != nullptr && indexPath.row() < itemsArray_.size()) {
        cell->setupWithDic(itemsArray_.at(indexPath.row()).toMap());
    }
    return cell;
}

std::optional<qreal> QVOptionalToastView::heightForRow(platform::TableView* tableView,
                                                       const platform::IndexPath& indexPath) {
    Q_UNUSED(tableView);
    Q_UNUSED(indexPath);
    return kItemRowHeight;
}

void QVOptionalToastView::didSelectRow(platform::TableView* tableView,
                                       const platform::IndexPath& indexPath) {
    // Removes the highlight before the delegate is told, since the callback may close the dialog;
    // after it the table is not touched again. The dialog does not close itself here.
    tableView->deselectRow(indexPath, false);
    const qint64 row = indexPath.row();
    tellDelegate([&](QVOptionalToastViewDelegate& d) { d.toastViewDidSelectItemRow(this, row); });
}

// ---- Kind 12: drop-down menu ----

void QVOptionalToastView::setupMenu() {
    setBackgroundColor(Qt::transparent);
    contentView_->setImage(platform::Image());
    contentView_->setBackgroundColor(QColor(42, 45, 50, int(0.9 * 255)));
    contentView_->setCornerRadius(3);

    QVOptionalToastViewDataSource* source = dataSource_.get();
    const std::optional<qint64> answered =
        source != nullptr ? source->numberOfRowsInMenuToastView(this) : std::nullopt;
    // A missing source or a missing answer counts as 0 rows, and the result is kept within 0 and
    // kMaxMenuRows. As the loop below does not run for 0 rows, it can use `source` without a check
    // of its own.
    const qint64 rows = std::clamp<qint64>(answered.value_or(0), 0, kMaxMenuRows);

    platform::Window* host = customWindow();
    QRectF anchor;
    // The anchor view's frame is relative to its superview, so it is converted from there to the
    // window. Without a superview the anchor stays an empty rectangle at the origin and the menu
    // opens at the top left.
    if (customView_ && customView_->superview() != nullptr) {
        anchor = customView_->superview()->convertRectToView(customView_->frame(), host);
    }
    menuShowInPoint_ = QPointF(anchor.center().x(), anchor.bottom());
    const qreal windowWidth = host != nullptr ? host->bounds().width() : bounds().width();

    const qreal height = rows > 0 ? rows * kMenuRowHeight : 20;
    // Centred under the anchor, or 10 from the side when the anchor is too close to it. In a
    // window 375 wide, an anchor at 200 gives x = 125, one at 60 gives 10, and one at 350 gives
    // 215, so that the menu ends at 365.
    qreal x = menuShowInPoint_.x() - kMenuEdge;
    if (menuShowInPoint_.x() < kMenuEdge) {
        x = 10;
    } else if (windowWidth - menuShowInPoint_.x() < kMenuEdge) {
        x = windowWidth - 160;
    }
    contentView_->setFrame(QRectF(x, menuShowInPoint_.y() + 7.5, kMenuWidth, height));

    // Keeps the arrow under the anchor even when the menu was shifted: for the anchor at 350 it is
    // 350 - 215 - 7.5 = 127.5, which puts its middle at 350. The limits keep it off the corners:
    // an anchor at 370 would give 147.5 and gets 130.
    arrowX_ = std::clamp<qreal>(menuShowInPoint_.x() - x - 7.5, 20, 130);
    // The arrow lies above the top edge of the menu and overlaps it by 0.1, so no gap shows
    // between them. It would vanish if contentView_ clipped its subviews.
    arrowView_ = new platform::ImageView(QRectF(arrowX_, -6.9, kMenuArrowWidth, 7));
    arrowView_->setImage(
        platform::Image(utilThemedImageNamed(QString::fromLatin1(kArrowImage)).qimage(), 2));
    arrowView_->setBackgroundColor(Qt::transparent);
    contentView_->addSubview(arrowView_);

    for (qint64 row = 0; row < rows; ++row) {
        auto* button =
            new platform::Button(platform::Button::Type::Custom,
                                 QRectF(0, row * kMenuRowHeight, kMenuWidth, kMenuRowHeight));
        button->setBackgroundColor(Qt::transparent);
        button->setShowsTouchWhenHighlighted(true);
        // menuButtonAction subtracts the same base to learn which row was tapped.
        button->setTag(int(kMenuRowTag + row));
        button->addTarget(this, &QVOptionalToastView::menuButtonAction,
                          platform::Control::TouchUpInside);
        contentView_->addSubview(button);

        auto* icon = new platform::ImageView(QRectF(13, 10, 22, 22));
        icon->setImage(source->toastViewImageForMenuRow(this, row).value_or(platform::Image()));
        button->addSubview(icon);
        // No line after the last row, where it would run along the bottom edge of the menu.
        if (row < rows - 1) {
            auto* separator = new View(QRectF(10, 41, 130, 0.5));
            separator->setBackgroundColor(QColor(192, 192, 192, int(0.6 * 255)));
            separator->setAlpha(0.6);
            button->addSubview(separator);
        }
        auto* label = new Label();
        label->setBackgroundColor(Qt::transparent);
        label->setFont(platform::systemFont(15));
        label->setTextColor(Qt::white);
        label->setText(source->toastViewTitleForMenuRow(this, row).value_or(QString()));
        // Font and text have to be set before this. The label gets exactly its own size, which
        // centres it in the row (18 high puts it at 12) and lets the dot below start where the
        // text ends.
        const QSizeF size = label->sizeThatFits(QSizeF());
        label->setFrame(
            QRectF(50, (kMenuRowHeight - size.height()) / 2, size.width(), size.height()));
        button->addSubview(label);
        if (source->toastViewHasRedDotAtRow(this, row).value_or(false)) {
            const QRectF text = label->frame();
            // Half the dot's height lies above the label, so its middle is level with the top edge
            // of the text. A corner radius of 3.5 on a side of 7 makes it round.
            auto* dot = new View(QRectF(text.right(), text.y() - 3.5, 7, 7));
            dot->setBackgroundColor(hex(kMenuDotColor));
            dot->setCornerRadius(3.5);
            dot->setClipsToBounds(true);
            button->addSubview(dot);
        }
    }
}

void QVOptionalToastView::menuButtonAction(platform::Button* row) {
    const qint64 index = row->tag() - kMenuRowTag;
    // The delegate may delete the dialog while it handles the choice, so dismissing happens only
    // if the dialog still exists.
    QPointer<QVOptionalToastView> self(this);
    tellDelegate([&](QVOptionalToastViewDelegate& d) { d.toastViewDidSelectMenuRow(this, index); });
    if (self) {
        dismissToastAnimation(false);
    }
}
