/*
 * Checks the toast kinds that show rows: check lists, sections, text rows, item tables and the
 * menu hung under an anchor view. The factories lay a toast out as they create it, so the layout
 * tests read frames without showing it. The interaction tests create a key window, show the toast,
 * tap through the window and advance the clock before looking at the recorded delegate calls. A
 * toast that goes on a window is watched through QPointer, since closing may destroy it; one that
 * never does is owned by unique_ptr.
 */
#include "platform/views/Application.h"
#include "platform/views/ImageView.h"
#include "platform/views/ScrollView.h"
#include "platform/views/TableView.h"
#include "src/ui/ItemsCell.h"
#include "tests/ui/ToastTestSupport.h"

#include <gtest/gtest.h>

namespace qvlisttoasttest {

namespace {

using namespace toasttest;
using platform::View;

const QString kCancel = QStringLiteral("取消");
const QString kDone = QStringLiteral("确定");

// Rows are found by tag, the base tag plus the row index, so the lookup does not depend on the
// order of the list's subviews.
View* listRow(QVOptionalToastView* toast, int row) {
    return toast->list()->viewWithTag(QVOptionalToastView::kListRowTag + row);
}

// The row must exist and carry a check mark, as the result is used without a null test. Callers
// compare the images to tell a checked row from an unchecked one.
platform::Image markOf(QVOptionalToastView* toast, int row) {
    auto* mark = dynamic_cast<platform::ImageView*>(
        listRow(toast, row)->viewWithTag(QVOptionalToastView::kListCheckTag));
    return mark->image();
}

QVariantList items(int count) {
    QVariantList list;
    for (int i = 0; i < count; ++i) {
        list << QVariantMap{{QStringLiteral("title"), QStringLiteral("书 %1").arg(i)},
                            {QStringLiteral("subTitleA"), QStringLiteral("作者")}};
    }
    return list;
}

// Covers an empty, a short and a wrapping row, then a list too long for the box and a toast
// without a data source. The expected sums start from the measured title and text frames, so they
// hold whatever the font's line height is.
TEST(QVListToastTest, CheckListRowHeightsAndBoxFit) {
    RecordingDelegate delegate;
    const QString wrapping =
        QStringLiteral("一段要折成好几行的很长的选项文字，一段要折成好几行的很长的选项文字");
    RowsSource source({QString(), QStringLiteral("短"), wrapping});
    // Set before the factory call, because the rows are already measured when it returns.
    source.lineLimit = 0;
    std::unique_ptr<QVOptionalToastView> toast(QVBaseToastView::toastViewOptionWithTitle(
        QStringLiteral("选择"), &source, &delegate, kCancel, kDone));
    EXPECT_EQ(toast->toastType(), 0);

    View* empty = listRow(toast.get(), 0);
    EXPECT_EQ(empty->frame(), QRectF(0, 0, 272, 46));
    // The dividing line takes the last point of the 46-high row.
    EXPECT_EQ(empty->viewWithTag(QVOptionalToastView::kListLineTag)->frame().y(), 45);
    qreal y = 46;
    for (int row = 1; row < 3; ++row) {
        View* control = listRow(toast.get(), row);
        const QRectF text = control->viewWithTag(QVOptionalToastView::kListTextTag)->frame();
        EXPECT_EQ(text.x(), 46);
        // A row is as tall as its text plus 14 below it, but never under 46. Each row starts where
        // the previous one ended, so y carries the running total.
        EXPECT_EQ(control->frame(), QRectF(0, y, 272, std::max<qreal>(46, text.bottom() + 14)));
        y = control->frame().bottom();
    }
    EXPECT_GT(listRow(toast.get(), 2)->frame().height(), 46) << "the long text wraps";
    EXPECT_EQ(toast->list()->contentSize().height(), up(y));

    const qreal titleBottom = toast->titleLabel()->frame().bottom();
    // The box takes the title, the rows less 5, and 79.5 for the button area. With a title bottom
    // of 50 and 150 of rows that is 50 + 150 - 5 + 79.5 = 274.5 before up().
    const qreal box = up(titleBottom + up(y) - 5 + 79.5);
    EXPECT_EQ(toast->contentView()->frame().height(), box) << "three short rows shrink the box";
    const QRectF list = toast->list()->frame();
    // The list gets back what the box allowed for rows: 274.5 - 79.5 - 50 = 145 in the same
    // example, 5 less than its content.
    EXPECT_EQ(list, QRectF(0, up(titleBottom + 8), 272, up(box - 79.5 - titleBottom)));
    EXPECT_EQ(toast->cancelButton()->frame(), QRectF(12, up(list.bottom() + 15.5), 117, 40));
    // The two buttons leave 12 at each side and 14 between them: 12 + 117 + 14 + 117 + 12 = 272.
    EXPECT_EQ(toast->doneButton()->frame(), QRectF(143, up(list.bottom() + 15.5), 117, 40));

    QStringList thirty;
    for (int i = 0; i < 30; ++i) {
        thirty << QStringLiteral("选项 %1").arg(i);
    }
    RowsSource many(thirty);
    std::unique_ptr<QVOptionalToastView> tall(QVBaseToastView::toastViewOptionWithTitle(
        QStringLiteral("选择"), &many, &delegate, kCancel, kDone));
    // The cap of 309.5 is the same 79.5 plus 230 for the list. Thirty rows of at least 46 need
    // 1380, so the list has to scroll.
    EXPECT_EQ(tall->contentView()->frame().height(),
              up(tall->titleLabel()->frame().bottom() + 309.5));
    EXPECT_GT(tall->list()->contentSize().height(), tall->list()->frame().height());

    // The cast gives the null a type, which selects the data-source overload. Without a source the
    // box does not shrink but takes the full capped height.
    std::unique_ptr<QVOptionalToastView> none(QVBaseToastView::toastViewOptionWithTitle(
        QStringLiteral("选择"), static_cast<QVOptionalToastViewDataSource*>(nullptr), &delegate,
        kCancel, kDone));
    EXPECT_EQ(none->contentView()->frame().height(),
              up(none->titleLabel()->frame().bottom() + 309.5));
}

TEST(QVListToastTest, TappingRowTwoChecksItAndStaysOpen) {
    auto window = keyWindow();
    RecordingDelegate delegate;
    RowsSource source({QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")});
    QPointer<QVOptionalToastView> toast = QVBaseToastView::toastViewOptionWithTitle(
        QStringLiteral("选择"), &source, &delegate, kCancel, kDone);
    showNow(toast);
    // Row 0 starts out checked, so rows 0 and 1 supply the two reference images for the comparison
    // after the tap.
    const platform::Image checked = markOf(toast, 0);
    const platform::Image unchecked = markOf(toast, 1);
    EXPECT_EQ(toast->selectedRow(), 0);

    tap(window.get(), listRow(toast, 2));
    advance(400);
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("row:2")});
    EXPECT_EQ(toast->selectedRow(), 2);
    EXPECT_EQ(markOf(toast, 2), checked);
    EXPECT_EQ(markOf(toast, 0), unchecked);
    EXPECT_EQ(toast->superview(), window.get());

    // Choosing a row only moves the mark; the done button is what reports finish.
    tap(window.get(), toast->doneButton());
    EXPECT_EQ(delegate.calls.last(), QStringLiteral("finish"));
}

// Scrolling to the checked row stays inside the rows: a short list keeps its first row whole
// under the title and no space below its last.
TEST(QVListToastTest, SelectingARowScrollsNoFurtherThanTheRowsReach) {
    RecordingDelegate delegate;
    struct Case {
        int rows;
        int selected;
    };
    // The cases pair a list that barely scrolls with one that scrolls far, each with rows near its
    // start and its end.
    const Case cases[] = {{4, 1}, {4, 3}, {30, 0}, {30, 10}, {30, 29}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, row " << c.selected);
        QStringList titles;
        for (int i = 0; i < c.rows; ++i) {
            titles << QStringLiteral("选项 %1").arg(i);
        }
        RowsSource source(titles);
        std::unique_ptr<QVOptionalToastView> toast(QVBaseToastView::toastViewOptionWithTitle(
            QStringLiteral("排序方式"), &source, &delegate, kCancel, kDone));
        toast->selectRow(c.selected, false);
        platform::ScrollView* list = toast->list();
        // The largest offset that still shows rows down to the bottom edge. It is held at 0 or
        // more for content shorter than the list.
        const qreal reach =
            std::max<qreal>(0, list->contentSize().height() - list->frame().height());
        // The target is half the row's y. With 46-high rows, row 10 lies at 460 and scrolls to
        // 230. Four such rows leave a reach of about 5, which cuts row 3's 138 / 2 = 69 down to 5.
        const qreal half = listRow(toast.get(), c.selected)->frame().y() / 2;
        // Read right after selectRow with no clock advance, so the scroll must be finished when
        // that call returns.
        EXPECT_EQ(list->contentOffset().y(), std::min(half, reach));
        EXPECT_GE(list->contentOffset().y(), 0);
        EXPECT_LE(list->contentOffset().y(), reach);
    }
}

// The same source gives two kinds: sections with a single done button, and text rows from the
// subtitle factory. Their boxes shrink to the content, so the other frames are checked against the
// measured box height.
TEST(QVListToastTest, SectionsAndTextRowsFitTheirBoxes) {
    RecordingDelegate delegate;
    RowsSource source({QStringLiteral("第一条"), QStringLiteral("第二条")});
    std::unique_ptr<QVOptionalToastView> sections(QVBaseToastView::toastViewOptionWithTitle(
        QStringLiteral("说明"), &source, &delegate, kDone));
    EXPECT_EQ(sections->toastType(), 4);
    const qreal titleBottom = sections->titleLabel()->frame().bottom();
    const qreal box = sections->contentView()->frame().height();
    // 310 is the height a full box would reach; two short entries have to stay below it.
    EXPECT_LT(box, up(titleBottom + 310));
    EXPECT_EQ(sections->rowsView()->frame(),
              QRectF(0, titleBottom + 3, 272, box - titleBottom - 94));
    // One button spans the row: 272 less 12 at each side is 248. It ends at box - 16.5.
    EXPECT_EQ(sections->doneButton()->frame(), QRectF(12, up(box - 56.5), 248, 40));
    EXPECT_EQ(sections->separatorLine()->frame().y(), up(box - 73));

    std::unique_ptr<QVOptionalToastView> rows(QVBaseToastView::toastViewOptionSubtitleListWithTitle(
        QStringLiteral("说明"), &source, &delegate, kCancel, QString()));
    EXPECT_EQ(rows->toastType(), 7);
    const qreal rowsBox = rows->contentView()->frame().height();
    const qreal rowsTitle = rows->titleLabel()->frame().bottom();
    EXPECT_EQ(rows->rowsView()->frame(), QRectF(0, rowsTitle + 15, 272, rowsBox - rowsTitle - 103));
    EXPECT_EQ(rows->cancelButton()->frame(), QRectF(12, up(rowsBox - 56.5), 248, 40))
        << "cancel alone spans the row";
}

TEST(QVListToastTest, ItemTableHeightsAndFlashing) {
    auto window = keyWindow();
    struct Case {
        int count;
        qreal height;
        bool flashes;
    };
    // Items are 70 high, so three need 210 and fit exactly. Five would need 350 and are held at
    // 240, which makes the table scroll and flash its indicator.
    const Case cases[] = {{5, 240, true}, {3, 210, false}};
    for (const Case& c : cases) {
        RecordingDelegate delegate;
        QPointer<QVOptionalToastView> toast = QVBaseToastView::toastViewOptionItemsWithTitle(
            QStringLiteral("选择一本书"), items(c.count), QStringLiteral("小字说明"), &delegate,
            kCancel, kDone);
        EXPECT_EQ(toast->toastType(), 11);
        platform::TableView* table = toast->itemTableView();
        const QRectF title = toast->titleLabel()->frame();
        EXPECT_EQ(title.y(), 25);
        EXPECT_EQ(table->frame(), QRectF(13, title.bottom() + 10 + 1 + 5, 253, c.height));
        toast->show();
        // 360 ms is just past the 350 ms delay, while the indicator is still visible.
        advance(360); // the flash comes 0.35 s after the layout
        const View* indicator = table->verticalScrollIndicator();
        // A table that does not scroll may have no indicator or a hidden one; both count as not
        // flashing.
        EXPECT_EQ(indicator != nullptr && !indicator->isHidden(), c.flashes) << c.count;
        advance(200);
        // 240 / 70 is about 3.4, so a fourth cell is partly visible and gets created, but a fifth
        // is not.
        EXPECT_EQ(table->visibleCells().size(), size_t(std::min(c.count, 4)));
        EXPECT_EQ(toast->cancelButton()->frame().x(), 13);
        EXPECT_EQ(toast->doneButton()->frame(),
                  QRectF(143, toast->doneButton()->frame().y(), 116, 40));
        // Takes the toast off the window before the delegate goes out of scope at the end of the
        // pass and before the next toast is shown.
        toast->dismiss(false);
        advance(50);
    }
}

TEST(QVListToastTest, TappingAnItemReportsItsRowAndStaysOpen) {
    auto window = keyWindow();
    RecordingDelegate delegate;
    QPointer<QVOptionalToastView> toast = QVBaseToastView::toastViewOptionItemsWithTitle(
        QString(), items(3), QString(), &delegate, kCancel, kDone);
    // An empty title moves the label up to 1 instead of 25.
    EXPECT_EQ(toast->titleLabel()->frame().y(), 1);
    showNow(toast);
    platform::TableView* table = toast->itemTableView();
    // Three rows fit the table without scrolling, so row 1 has a live cell to fetch.
    auto* cell = dynamic_cast<ItemsCell*>(table->cellForRow(platform::IndexPath::forRow(1, 0)));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->reuseIdentifier(), QStringLiteral("itemCell"));
    EXPECT_EQ(cell->titleLable()->text(), QStringLiteral("书 1"));
    EXPECT_EQ(cell->frame().height(), 70);
    tap(window.get(), cell);
    advance(400);
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("item:1")});
    // The selection must not linger, or the row would stay highlighted while the toast is still
    // open.
    EXPECT_FALSE(table->indexPathForSelectedRow().isValid()) << "deselected at once";
    EXPECT_EQ(toast->superview(), window.get());
}

// A menu under a bar-button-sized view at `x` (the view's middle) of the window.
QVOptionalToastView* menuAt(platform::Window* window, qreal middle, RowsSource* source,
                            RecordingDelegate* delegate) {
    // The anchor is 20 wide around the middle and spans y 40 to 64, so a menu below it points at
    // (middle, 64). Each call adds another anchor to the window.
    auto* anchor = new View(QRectF(middle - 10, 40, 20, 24));
    window->addSubview(anchor);
    return QVBaseToastView::toastViewOptionMenuFromView(anchor, source, delegate);
}

TEST(QVListToastTest, MenuAnchorsAtBothEdges) {
    auto window = keyWindow();
    const qreal width = window->bounds().width();
    struct Case {
        qreal middle;
        qreal boxX;
        qreal arrowX;
    };
    // Centred boxes would start at middle - 75. For 30 that is -45, so the box is held 10 from the
    // left edge; near the right edge it ends 10 before it. An arrow centred on the anchor would
    // sit at 12.5 or 132.5 in the box, but it is kept between 20 and 130, clear of the corners.
    const Case cases[] = {
        {30, 10, 20},
        {width - 20, width - 160, 130},
        {width / 2, width / 2 - 75, 67.5},
    };
    for (const Case& c : cases) {
        RecordingDelegate delegate;
        RowsSource source({QStringLiteral("扫一扫"), QStringLiteral("消息")});
        source.menuRows = 2;
        std::unique_ptr<QVOptionalToastView> menu(
            menuAt(window.get(), c.middle, &source, &delegate));
        EXPECT_EQ(menu->toastType(), 12);
        EXPECT_EQ(menu->menuShowInPoint(), QPointF(c.middle, 64));
        // The box begins 7.5 below the anchor's bottom at 64, and two rows of 42 make 84.
        EXPECT_EQ(menu->contentView()->frame(), QRectF(c.boxX, 71.5, 150, 84)) << c.middle;
        EXPECT_EQ(menu->arrowX(), c.arrowX);
        // Starting at -6.9 with a height of 7, the arrow overlaps the box by 0.1, so no gap shows
        // between them.
        EXPECT_EQ(menu->arrowView()->frame(), QRectF(c.arrowX, -6.9, 15, 7));
        EXPECT_EQ(menu->backgroundColor().alpha(), 0) << "nothing is dimmed";
    }
}

TEST(QVListToastTest, MenuShowsAtMostEightRowsAndRedDots) {
    auto window = keyWindow();
    RecordingDelegate delegate;
    QStringList nine;
    for (int i = 0; i < 9; ++i) {
        nine << QStringLiteral("菜单 %1").arg(i);
    }
    RowsSource source(nine);
    source.menuRows = 9;
    source.redDots = {1};
    std::unique_ptr<QVOptionalToastView> menu(menuAt(window.get(), 300, &source, &delegate));
    // Eight rows of 42 make 336. The ninth is not built at all, so its tag finds nothing.
    EXPECT_EQ(menu->contentView()->frame().height(), 336);
    EXPECT_NE(menu->contentView()->viewWithTag(QVOptionalToastView::kMenuRowTag + 7), nullptr);
    EXPECT_EQ(menu->contentView()->viewWithTag(QVOptionalToastView::kMenuRowTag + 8), nullptr);
    // Row 1 has its dot: icon, separator, label and dot; row 0 has no dot.
    EXPECT_EQ(
        menu->contentView()->viewWithTag(QVOptionalToastView::kMenuRowTag + 1)->subviews().size(),
        size_t(4));
    EXPECT_EQ(menu->contentView()->viewWithTag(QVOptionalToastView::kMenuRowTag)->subviews().size(),
              size_t(3));

    RowsSource silent({QStringLiteral("x")}); // does not answer the number of rows
    std::unique_ptr<QVOptionalToastView> empty(menuAt(window.get(), 300, &silent, &delegate));
    // With no row count the menu is still created, at a fixed height of 20 and not as a failure.
    EXPECT_EQ(empty->contentView()->frame().height(), 20);
}

TEST(QVListToastTest, MenuRowTapReportsAndClosesAndOutsideTouchCloses) {
    auto window = keyWindow();
    RecordingDelegate delegate;
    RowsSource source({QStringLiteral("扫一扫"), QStringLiteral("消息")});
    source.menuRows = 2;
    QPointer<QVOptionalToastView> menu = menuAt(window.get(), 300, &source, &delegate);
    showNow(menu);
    tap(window.get(), menu->contentView()->viewWithTag(QVOptionalToastView::kMenuRowTag + 1));
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("menu:1")});
    // Checked without advancing the clock: a chosen menu row closes the menu at once. The null
    // test comes first because the menu may already be destroyed.
    EXPECT_TRUE(!menu || menu->superview() == nullptr);

    QPointer<QVOptionalToastView> again = menuAt(window.get(), 300, &source, &delegate);
    showNow(again);
    // The menu ends at 71.5 + 84 = 155.5, so a touch at y 400 is well outside it.
    platform::EventInjector(window.get()).tap(QPointF(20, 400));
    advance(400);
    EXPECT_TRUE(!again || again->superview() == nullptr);
}

TEST(QVListToastTest, AStatusBarChangeClosesOnlyTheMenu) {
    auto window = keyWindow();
    RecordingDelegate delegate;
    RowsSource source({QStringLiteral("扫一扫")});
    source.menuRows = 1;
    // The dialog is shown first and stays under the menu, so the status bar change reaches both
    // and only the menu may react.
    QPointer<QVOptionalToastView> dialog = QVBaseToastView::toastViewOptionWithTitle(
        QStringLiteral("提示"), QStringLiteral("消息"), &delegate, kCancel, kDone);
    showNow(dialog);
    QPointer<QVOptionalToastView> menu = menuAt(window.get(), 300, &source, &delegate);
    showNow(menu);
    platform::Application::shared().setStatusBarHidden(true);
    EXPECT_TRUE(!menu || menu->superview() == nullptr) << "closed at once";
    EXPECT_EQ(dialog->superview(), window.get());
    // The application object is shared by the whole test program, so the status bar is put back.
    // The way back is a second change, which the dialog must survive as well.
    platform::Application::shared().setStatusBarHidden(false);
    EXPECT_EQ(dialog->superview(), window.get());
}

} // namespace

} // namespace qvlisttoasttest
