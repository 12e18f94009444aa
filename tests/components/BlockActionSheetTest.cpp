/*
 * Shows a sheet of buttons in a window of its own and checks where its parts land and what a tap
 * does. Taps are injected at window points taken from the laid-out buttons, and the closures note
 * their names in a list that the tests read back. Time comes from a test clock, so the tests step
 * it forward after showing a sheet and before reading positions.
 */
#include "platform/components/BlockActionSheet.h"

#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace blockactionsheettest {

namespace {

using platform::BlockActionSheet;
using platform::EventInjector;

// The clock moves first, so the events processed next already see the later time.
void advance(qint64 ms) {
    testsupport::testClock().advance(ms);
    testsupport::processEvents();
}

// A null target gives window coordinates, so views with different parents can be compared.
QRectF onScreen(const platform::View* view) {
    return view->convertRectToView(view->bounds(), nullptr);
}

// The closures capture this, so a Sheet has to stay where it was built.
struct Sheet {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<BlockActionSheet> sheet = new BlockActionSheet();
    QStringList ran;
    int save = -1;
    int scan = -1;
    int cancel = -1;

    Sheet() {
        window->makeKeyAndVisible();
        // The page ends at y 564 (64 + 500), while the panel is expected to reach the bottom of
        // the window.
        auto* page = new platform::View(QRectF(0, 64, 375, 500));
        window->addSubview(page);
        cancel =
            sheet->setCancelButtonWithTitle(QStringLiteral("取消"), [this] { ran << "cancel"; });
        save = sheet->addButtonWithTitle(QStringLiteral("保存图片"), [this] { ran << "save"; });
        scan = sheet->addButtonWithTitle(QStringLiteral("识别二维码"), [this] { ran << "scan"; });
        sheet->showInView(page);
        advance(400);
    }
};

TEST(BlockActionSheetTest, SitsAtTheBottomWithCancelApartAndRunsTheTappedClosure) {
    Sheet s;
    ASSERT_TRUE(s.sheet->isVisible());
    const QRectF screen = s.window->bounds();
    const QRectF panel = onScreen(s.sheet->panel());
    EXPECT_DOUBLE_EQ(panel.bottom(), screen.bottom());
    const QRectF save = onScreen(s.sheet->buttonAtIndex(s.save));
    const QRectF scan = onScreen(s.sheet->buttonAtIndex(s.scan));
    const QRectF cancel = onScreen(s.sheet->buttonAtIndex(s.cancel));
    EXPECT_LT(save.top(), scan.top()) << "in the order added";
    EXPECT_GE(cancel.top(), scan.bottom() + BlockActionSheet::kMargin - 0.01);

    // The closure runs within the tap, but the sheet is deleted later, once the clock moves; the
    // QPointer then reads null.
    EventInjector(s.window.get()).tap(scan.center());
    EXPECT_EQ(s.ran, QStringList{QStringLiteral("scan")});
    advance(500);
    EXPECT_FALSE(s.sheet);
}

TEST(BlockActionSheetTest, ATapOnTheDimmedPartCancels) {
    Sheet s;
    // The point lies on the page, above the panel. The clock has not moved since, so the hidden
    // sheet can still be asked.
    EventInjector(s.window.get()).tap(QPointF(180, 100));
    EXPECT_EQ(s.ran, QStringList{QStringLiteral("cancel")});
    EXPECT_FALSE(s.sheet->isVisible());
}

TEST(BlockActionSheetTest, AContentViewSitsAboveTheButtons) {
    auto window = std::make_unique<platform::Window>();
    window->makeKeyAndVisible();
    auto* sheet = new BlockActionSheet(QStringLiteral("分享图片"));
    // The width of 10 gives way to the panel's width, while the height of 120 is kept.
    auto* content = new platform::View(QRectF(0, 0, 10, 120));
    sheet->setContentView(content);
    const int only = sheet->addButtonWithTitle(QStringLiteral("一"));
    // With no view given the sheet needs the key window made above.
    sheet->showInView(nullptr);
    advance(400);
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_DOUBLE_EQ(content->bounds().height(), 120);
    EXPECT_DOUBLE_EQ(content->bounds().width(), sheet->panel()->bounds().width());
    EXPECT_LE(onScreen(content).bottom(), onScreen(sheet->buttonAtIndex(only)).top() + 0.01);
    EXPECT_EQ(sheet->cancelButtonIndex(), -1);
    EventInjector(window.get()).tap(QPointF(180, 50));
    EXPECT_FALSE(sheet->isVisible()) << "without a cancel button a tap outside still closes";
}

} // namespace

} // namespace blockactionsheettest
