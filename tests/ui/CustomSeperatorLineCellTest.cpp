/*
 * Renders list-row cells and a few neighbouring views into images and compares single pixels with
 * expected greys, which fixes where lines, tablet cards and empty margins fall. Most tests build a
 * cell with makeCell, change its setters, then render its background view again, because an image
 * is a snapshot of the state at that moment. Tests of taps, the table's hairline and the edit
 * control place cells in a real table inside a window. The device kind comes from a scoped
 * override, created before the cell it affects and undone at the end of its scope.
 */
#include "ui/CustomSeperatorLineCell.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Control.h"
#include "platform/views/EventInjector.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/ListCellTestSupport.h"
#include "ui/CustomDeleteConfirmCell.h"
#include "ui/CustomSeperatorBgView.h"
#include "ui/FindSubView.h"
#include "ui/FixedTableHeaderView.h"
#include "ui/HorizontalSeperatorLine.h"

#include <gtest/gtest.h>

#include <memory>

namespace customseperatorlinecelltest {

namespace {

using listtest::at;
using listtest::near;
using platform::DeviceProfile;

// Expected colours of the row, its lines and the selected card. The fully transparent one stands
// for places where nothing was painted, such as the margins beside a card.
const QColor kRowGrey(252, 252, 252);
const QColor kLineGrey(191, 191, 191);
const QColor kSelectedGrey(229, 229, 229);
const QColor kClear(0, 0, 0, 0);

// Layout runs at once, since a cell outside a window gets no pass of its own, and the background
// view needs its size before it is rendered. With the default height of 44, the bottom half point
// runs from 43.5 to 44, which is why tests sample y 43.75.
std::unique_ptr<CustomSeperatorLineCell> makeCell(qreal width, qreal height = 44) {
    auto cell = std::make_unique<CustomSeperatorLineCell>();
    cell->setFrame(QRectF(0, 0, width, height));
    cell->layoutIfNeeded();
    return cell;
}

// The cell and its background view each hold a flag for the line, and the two may disagree: the
// cell answers true from the start while the view answers false. What is drawn follows the view's
// flag.
TEST(CustomSeperatorLineCellTest, NoBottomLineUntilAnInsetIsSet) {
    auto cell = makeCell(320);
    ASSERT_NE(cell->bgView(), nullptr);
    EXPECT_TRUE(cell->shouldDrawSeperatorLine()) << "the cell's own flag is on";
    EXPECT_FALSE(cell->bgView()->shouldDrawSeperatorLine()) << "but never reached the view";
    QImage image = listtest::render(*cell->bgView());
    EXPECT_TRUE(near(at(image, 20, 22), kRowGrey));
    EXPECT_TRUE(near(at(image, 100, 43.75), kRowGrey)) << "no line at the bottom";

    // Setting an inset is what turns the line on in the view. The line then covers x 15 to 320, so
    // x 10 still shows the row and x 20 the line; at y 43.25 the sample lies just above it.
    cell->setSeparatorLineInset(15);
    image = listtest::render(*cell->bgView());
    EXPECT_TRUE(near(at(image, 10, 43.75), kRowGrey)) << "the line starts at 15";
    EXPECT_TRUE(near(at(image, 20, 43.75), kLineGrey));
    EXPECT_TRUE(near(at(image, 319.5, 43.75), kLineGrey)) << "to the right end";
    EXPECT_TRUE(near(at(image, 20, 43.25), kRowGrey)) << "only the inner half point shows";
}

// With a width of 320, a tail inset of 30 ends the bottom line at x 290. The left inset is still
// 0, so x 5 is on the line and x 300 is past it. The head line takes no notice of the inset and is
// grey at x 300.
TEST(CustomSeperatorLineCellTest, TailInsetAndHeadLine) {
    auto cell = makeCell(320);
    cell->setSeparatorLineTailInset(30);
    cell->setDrawHeadLine(true);
    const QImage image = listtest::render(*cell->bgView());
    EXPECT_TRUE(near(at(image, 5, 43.75), kLineGrey)) << "the tail inset turns the line on";
    EXPECT_TRUE(near(at(image, 300, 43.75), kRowGrey));
    EXPECT_TRUE(near(at(image, 300, 0.25), kLineGrey)) << "the head line is full width";
}

// The cell passes its colours on instead of painting them itself: the background colour goes to
// the normal background view and the selected colour to the selected one.
TEST(CustomSeperatorLineCellTest, ColoursReachTheBackgroundViews) {
    auto cell = makeCell(320);
    // An unset QColor is invalid yet reports full alpha, so validity is tested together with
    // alpha: either no colour or a transparent one counts as clear.
    EXPECT_FALSE(cell->backgroundColor().isValid() && cell->backgroundColor().alpha() > 0)
        << "the row's own background stays clear";
    cell->setBackgroundColor(Qt::red);
    EXPECT_EQ(cell->bgView()->bgColor(), QColor(Qt::red));
    EXPECT_EQ(cell->bgColor(), QColor(Qt::red));
    cell->setSelectedBgColor(Qt::blue);
    cell->setSelected(true);
    cell->layoutIfNeeded();
    auto* selected = qobject_cast<CustomSeperatorBgView*>(cell->selectedBackgroundView());
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->bgColor(), QColor(Qt::blue));
    EXPECT_TRUE(selected->ignorePlainLines());
    // The inset is changed after the selected view exists and still does not reach it, so a
    // separator drawn by that view starts at the card's edge rather than 15 points in.
    cell->setSeparatorLineInset(15);
    EXPECT_EQ(selected->separatorLineInset(), 0) << "insets go to the background view only";
}

// Once a view of another class is installed, bgView() answers null, so code that uses it has to
// allow for that. The setters then store the value in the cell and have no view to pass it to.
TEST(CustomSeperatorLineCellTest, ReplacedBackgroundViewMakesSettersNoOps) {
    auto cell = makeCell(320);
    cell->setBackgroundView(new platform::View());
    EXPECT_EQ(cell->bgView(), nullptr);
    cell->setSeparatorLineInset(15);
    cell->setCsStyle(true);
    cell->setBackgroundColor(Qt::green);
    EXPECT_EQ(cell->separatorLineInset(), 15) << "the cell still keeps the values";
    EXPECT_TRUE(cell->csStyle());
}

// The card look needs three things together: a tablet, the style flag and the line switched on.
// Style and position alone change nothing in the picture. The sample at x 10 lies in the 32 point
// side margin, so it turns transparent once a card is drawn and stays row grey on a phone.
TEST(CustomSeperatorLineCellTest, CardsOnlyOnATabletWithTheLineOn) {
    for (const bool pad : {false, true}) {
        DeviceProfile::Override device(pad ? QStringLiteral("tablet") : QStringLiteral("phone"));
        auto cell = makeCell(600);
        cell->setCsStyle(true);
        cell->setCellPosition(5);
        QImage image = listtest::render(*cell->bgView());
        EXPECT_TRUE(near(at(image, 10, 22), kRowGrey)) << "no line yet: plain look, pad " << pad;
        cell->setSeparatorLineInset(15);
        image = listtest::render(*cell->bgView());
        EXPECT_TRUE(near(at(image, 10, 22), pad ? kClear : kRowGrey))
            << "the side margins stay empty on a tablet only, pad " << pad;
    }
}

// In a cell 600 wide the card spans x 32 to 568, so 16 and 584 are the middles of the empty
// margins and 32.25 is on the half point side edge. The samples at 33.5 and 566.5 lie 1.5 points
// inside the card near its corners: a rounded corner leaves them empty, while a square one fills
// them with row grey.
TEST(CustomSeperatorLineCellTest, TabletCardSlicesByPosition) {
    DeviceProfile::Override tablet(QStringLiteral("tablet"));
    struct Case {
        int position;
        bool topRounded;
        bool bottomRounded;
        bool separator; // a line from 32 + 15 at the bottom
    };
    // Position 1 rounds the top, 4 the bottom, 2 neither, and 5 both, as 1 and 4 together would.
    // The separator is expected for the positions whose bottom is square, where another row of the
    // same card can follow.
    const Case cases[] = {
        {5, true, true, false},
        {1, true, false, true},
        {2, false, false, true},
        {4, false, true, false},
    };
    for (const Case& c : cases) {
        auto cell = makeCell(600);
        cell->setCsStyle(true);
        cell->setSeparatorLineInset(15);
        cell->setSeparatorLineTailInset(15);
        cell->setCellPosition(c.position);
        const QImage image = listtest::render(*cell->bgView());
        const qreal h = 44;
        EXPECT_TRUE(near(at(image, 16, 22), kClear)) << c.position;
        EXPECT_TRUE(near(at(image, 584, 22), kClear)) << c.position;
        EXPECT_TRUE(near(at(image, 300, 22), kRowGrey)) << c.position;
        EXPECT_TRUE(near(at(image, 32.25, 22), kLineGrey)) << "the card's side edge " << c.position;
        EXPECT_TRUE(near(at(image, 33.5, 0.75), c.topRounded ? kClear : kRowGrey)) << c.position;
        EXPECT_TRUE(near(at(image, 566.5, 0.75), c.topRounded ? kClear : kRowGrey)) << c.position;
        EXPECT_TRUE(near(at(image, 33.5, h - 0.75), c.bottomRounded ? kClear : kRowGrey))
            << c.position;
        // Insets count from the card's edge, not the cell's: the line runs from 32 + 15 = 47 to
        // 600 - 32 - 15 = 553. Both 40 and 560 are inside the card but off the line, so they show
        // row grey and not transparency.
        if (c.separator) {
            EXPECT_TRUE(near(at(image, 40, h - 0.25), kRowGrey)) << c.position;
            EXPECT_TRUE(near(at(image, 50, h - 0.25), kLineGrey)) << c.position;
            EXPECT_TRUE(near(at(image, 560, h - 0.25), kRowGrey)) << "tail at 600 - 32 - 15";
        }
    }
}

// The selected view takes the card look although no inset was set, whereas the normal background
// view stays plain until its line is on. Its separator starts at the card's edge, x 32, so x 40 is
// already line grey; a normal card with an inset of 15 shows row grey there.
TEST(CustomSeperatorLineCellTest, SelectedCardIsDrawnInSelectedGrey) {
    DeviceProfile::Override tablet(QStringLiteral("tablet"));
    auto cell = makeCell(600);
    cell->setCsStyle(true);
    cell->setCellPosition(2);
    auto* selected = qobject_cast<CustomSeperatorBgView*>(cell->selectedBackgroundView());
    ASSERT_NE(selected, nullptr);
    const QImage image = listtest::render(*selected);
    EXPECT_TRUE(near(at(image, 16, 22), kClear));
    EXPECT_TRUE(near(at(image, 300, 22), kSelectedGrey));
    EXPECT_TRUE(near(at(image, 40, 43.75), kLineGrey)) << "its own separator, insets 0";
}

// A row tapped 20 points from its left edge selects nothing on a tablet card, and selects the
// row on a phone; a tap in the middle selects it on both.
TEST(CustomSeperatorLineCellTest, TapInTheCardMarginSelectsNothingOnATablet) {
    // The table begins at y 100, so y 122 is 22 points into the first row, and x 20 is within the
    // 32 point margin. The source keeps adding to its list of selections, so the counts run on: 0
    // then 1 on a tablet, 1 then 2 on a phone.
    for (const bool pad : {false, true}) {
        DeviceProfile::Override device(pad ? QStringLiteral("tablet") : QStringLiteral("phone"));
        platform::Window window;
        window.makeKeyAndVisible();
        listtest::RowsSource source;
        auto* cell = new CustomSeperatorLineCell();
        cell->setCsStyle(true);
        cell->setSeparatorLineInset(15);
        source.rows.push_back(cell);
        auto* table = new platform::TableView(QRectF(0, 100, window.bounds().width(), 400));
        table->setDataSource(&source);
        table->setDelegate(&source);
        window.addSubview(table);
        table->reloadData();
        window.layoutIfNeeded();
        platform::EventInjector touches(&window);
        touches.tap(QPointF(20, 122));
        // Events are processed after each tap so that queued work has run before the selections
        // are counted.
        testsupport::processEvents();
        EXPECT_EQ(source.selected.size(), pad ? 0u : 1u) << "pad " << pad;
        touches.tap(QPointF(window.bounds().width() / 2, 122));
        testsupport::processEvents();
        EXPECT_EQ(source.selected.size(), pad ? 1u : 2u) << "pad " << pad;
    }
}

// A table keeps the platform's hairline by default; rows that draw their own lines show only
// theirs, in both table styles, while a plain row beside them keeps the hairline.
TEST(CustomSeperatorLineCellTest, RowsDrawingTheirOwnLinesHideTheTablesHairline) {
    // The table's separator style remains a single line throughout, so the hairline is hidden row
    // by row and not by switching the whole table. The trace adds the style's number to a failure
    // message, since both passes run the same checks.
    for (const auto style :
         {platform::TableView::Style::Plain, platform::TableView::Style::Grouped}) {
        SCOPED_TRACE(static_cast<int>(style));
        platform::Window window;
        window.makeKeyAndVisible();
        listtest::RowsSource source;
        auto* own = new CustomSeperatorLineCell();
        own->setSeparatorLineInset(15);
        auto* plain = new platform::TableViewCell();
        source.rows.push_back(own);
        source.rows.push_back(plain);
        auto* table = new platform::TableView(QRectF(0, 0, window.bounds().width(), 400), style);
        table->setDataSource(&source);
        table->setDelegate(&source);
        window.addSubview(table);
        table->reloadData();
        window.layoutIfNeeded();
        ASSERT_EQ(table->separatorStyle(), platform::TableViewCell::SeparatorStyle::SingleLine);
        EXPECT_TRUE(own->separatorView()->isHidden());
        EXPECT_FALSE(plain->separatorView()->isHidden());
    }
}

// Offers slideParentVC through Qt's meta-object system, so a caller holding a plain QObject can
// find it by name without knowing this class. That needs Q_OBJECT and, for a class defined in a
// .cpp file, the .moc include at the end.
class PanelController : public platform::ViewController {
    Q_OBJECT

public:
    // Clears itself when the object it points to is destroyed, so slideParentVC then answers null.
    QPointer<QObject> panelParent;
    Q_INVOKABLE QObject* slideParentVC() const { return panelParent; }
};

// The card look is chosen when the device is a tablet and the controller has a slideParentVC that
// answers null. A controller with a parent, one without the method, no controller at all, or a
// phone each give the plain look.
TEST(CustomSeperatorLineCellTest, CardLookByContext) {
    PanelController inPanel;
    PanelController alone;
    inPanel.panelParent = &alone;
    platform::ViewController plain;
    struct Case {
        const char* device;
        QObject* controller;
        bool card;
    };
    const Case cases[] = {
        {"tablet", &alone, true},   {"tablet", &inPanel, false}, {"tablet", &plain, false},
        {"tablet", nullptr, false}, {"phone", &alone, false},
    };
    for (const Case& c : cases) {
        DeviceProfile::Override device(QString::fromLatin1(c.device));
        auto cell = makeCell(320);
        // The cell starts with the opposite of the expected style, so a call that changed nothing
        // would fail in each case, including those that expect the plain look.
        cell->setCsStyle(!c.card);
        cell->adjustCSStyleWithVC(c.controller);
        EXPECT_EQ(cell->csStyle(), c.card) << c.device;
        EXPECT_EQ(cell->bgView()->style(), c.card);
    }
}

// Rendering the background view calls back into the cell, which is how a subclass adds its own
// painting. The hook gets the whole 200 by 50 rectangle. It may run more than once, so an override
// should not count on a single call.
TEST(CustomSeperatorLineCellTest, DrawOtherGetsTheDrawnRectangle) {
    class Drawing : public CustomSeperatorLineCell {
    public:
        int calls = 0;
        QRectF rect;
        void drawOther(const QRectF& r, QPainter&) override {
            ++calls;
            rect = r;
        }
    };
    Drawing cell;
    cell.setFrame(QRectF(0, 0, 200, 50));
    cell.layoutIfNeeded();
    listtest::render(*cell.bgView());
    EXPECT_GE(cell.calls, 1);
    EXPECT_EQ(cell.rect, QRectF(0, 0, 200, 50));
}

TEST(CustomDeleteConfirmCellTest, FindsTheEditControlImageAfterTheStateChange) {
    class Marking : public CustomDeleteConfirmCell {
    public:
        int updates = 0;

    protected:
        void updateEditControlIcon() override { ++updates; }
    };
    platform::Window window;
    window.makeKeyAndVisible();
    listtest::RowsSource source;
    source.editable = true;
    auto* cell = new Marking();
    source.rows.push_back(cell);
    auto* table = new platform::TableView(QRectF(0, 0, 320, 300));
    table->setDataSource(&source);
    window.addSubview(table);
    table->reloadData();
    window.layoutIfNeeded();
    // The state change alone does not find the image; the lookup is deferred. Two rounds of events
    // with a zero advance between them let it run without any test time passing.
    cell->setEditing(true, false);
    EXPECT_EQ(cell->editIndicator(), nullptr) << "found on a later turn";
    testsupport::processEvents();
    testsupport::testClock().advance(0);
    testsupport::processEvents();
    ASSERT_NE(cell->editIndicator(), nullptr);
    EXPECT_GE(cell->updates, 1);
    // The count is compared with its value just before, because the lookup may have updated the
    // icon more than once. A selection change adds exactly one update, and leaving editing drops
    // the image at once, with no event pass.
    const int before = cell->updates;
    cell->setSelected(true, false);
    EXPECT_EQ(cell->updates, before + 1);
    cell->setEditing(false, false);
    EXPECT_EQ(cell->editIndicator(), nullptr);
}

// The content keeps its last position when y is positive: after -40, an offset of 30 leaves it at
// -40 instead of resetting it. It returns to the top when an offset of 0 arrives.
TEST(FixedTableHeaderViewTest, ContentFollowsOnlyPullsPastTheTop) {
    FixedTableHeaderView header(QRectF(0, 0, 320, 100));
    ASSERT_NE(header.contentView(), nullptr);
    EXPECT_EQ(header.contentView()->frame(), QRectF(0, 0, 320, 100));
    header.setOffset(QPointF(0, -40));
    EXPECT_EQ(header.contentView()->frame().y(), -40);
    header.setOffset(QPointF(0, 30));
    EXPECT_EQ(header.contentView()->frame().y(), -40) << "a positive y leaves it";
    header.setOffset(QPointF(0, 0));
    EXPECT_EQ(header.contentView()->frame().y(), 0);
    EXPECT_EQ(header.offset(), QPointF(0, 0));
}

// The label nested in the first child is found before the one directly under the root, so order
// among siblings counts for more than depth. The starting view is left out: a label without
// subviews yields null even when searched for a plain view.
TEST(FindSubViewTest, DepthFirstInSubviewOrder) {
    platform::View root;
    EXPECT_EQ(subviewWithClassKind<platform::Label>(root), nullptr);
    auto* first = new platform::View();
    auto* deep = new platform::Label();
    auto* direct = new platform::Label();
    root.addSubview(first);
    first->addSubview(deep);
    root.addSubview(direct);
    EXPECT_EQ(subviewWithClassKind<platform::Label>(root), deep)
        << "the one inside the earlier child wins";
    EXPECT_EQ(subviewWithClassKind<platform::ImageView>(root), nullptr);
    EXPECT_EQ(subviewWithClassKind<platform::View>(*deep), nullptr) << "itself is not tested";
}

// Each line is half a point thick, so in a view 10 high it is sampled at 9.75 or 0.25. Choosing
// the top moves the line and leaves background at the bottom. The vertical view draws at its right
// edge and, with no background set, stays transparent elsewhere.
TEST(HorizontalSeperatorLineTest, LineAtTheBottomOrTop) {
    HorizontalSeperatorLine line(QRectF(0, 0, 100, 10));
    line.setBackgroundColor(Qt::white);
    QImage image = listtest::render(line);
    EXPECT_TRUE(near(at(image, 50, 9.75), kLineGrey));
    EXPECT_TRUE(near(at(image, 50, 0.25), QColor(Qt::white)));
    line.setLinePositionIsTop(true);
    image = listtest::render(line);
    EXPECT_TRUE(near(at(image, 50, 0.25), kLineGrey));
    EXPECT_TRUE(near(at(image, 50, 9.75), QColor(Qt::white)));

    VerticalSeperatorView vertical(QRectF(0, 0, 10, 40));
    image = listtest::render(vertical);
    EXPECT_TRUE(near(at(image, 9.75, 20), kLineGrey));
    EXPECT_TRUE(near(at(image, 5, 20), kClear));
}

} // namespace

} // namespace customseperatorlinecelltest

#include "CustomSeperatorLineCellTest.moc"
