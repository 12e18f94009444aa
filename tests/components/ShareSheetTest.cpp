/*
 * Checks a share sheet that lays its targets out on pages and runs the chosen one. items() builds
 * targets that note their index in a list, so a test can tell which one ran. The other tests show
 * the sheet in a window, let the opening animation finish with advance() and then tap buttons.
 */
#include "platform/components/ShareSheet.h"

#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/PageControl.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QPointer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace sharesheettest {

namespace {

using platform::ShareSheet;

void advance(qint64 ms) {
    testsupport::testClock().advance(ms);
    testsupport::processEvents();
}

// Each action copies its index but keeps the bare pointer to `chosen`, so that list must still
// exist whenever an action runs.
std::vector<ShareSheet::Item> items(int count, std::vector<int>* chosen) {
    std::vector<ShareSheet::Item> list;
    for (int i = 0; i < count; ++i) {
        list.push_back({platform::Image::filled(QColor(0, 0, 200), QSizeF(56, 56)),
                        QStringLiteral("目标%1").arg(i), [chosen, i] { chosen->push_back(i); }});
    }
    return list;
}

TEST(ShareSheetTest, ItemsFillPagesOfEight) {
    struct Case {
        int items;
        int pages;
        qreal height;
    };
    // Three targets fill one row and eight fill two rows. The ninth opens a second page: the grid
    // stays two rows high and gains the strip for the page dots.
    const Case cases[] = {
        {3, 1, 12 + ShareSheet::kItemHeight},
        {8, 1, 12 + 2 * ShareSheet::kItemHeight},
        {9, 2, 12 + 2 * ShareSheet::kItemHeight + ShareSheet::kPageDotsHeight},
    };
    for (const Case& c : cases) {
        std::vector<int> chosen;
        auto sheet = std::make_unique<ShareSheet>(items(c.items, &chosen));
        EXPECT_EQ(sheet->numberOfPages(), c.pages);
        EXPECT_DOUBLE_EQ(sheet->gridHeight(), c.height);
    }
}

TEST(ShareSheetTest, ATapOnATargetDismissesAndRunsIt) {
    auto window = std::make_unique<platform::Window>();
    window->makeKeyAndVisible();
    std::vector<int> chosen;
    // QPointer makes it visible that the sheet deletes itself after the dismissal.
    QPointer<ShareSheet> sheet = new ShareSheet(items(10, &chosen), QStringLiteral("分享到"));
    sheet->showInView(window.get());
    advance(400);
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_FALSE(sheet->pageControl()->isHidden());

    // The ninth target is on the second page, right of the sheet's panel.
    platform::Button* ninth = sheet->itemButtonAtIndex(8);
    ASSERT_NE(ninth, nullptr);
    const platform::View* panel = sheet->sheet()->panel();
    // The 0.01 absorbs rounding in the coordinate conversion.
    EXPECT_GE(ninth->convertRectToView(ninth->bounds(), nullptr).left(),
              panel->convertRectToView(panel->bounds(), nullptr).right() - 0.01);
    // Scrolling by one page width brings index 8, the first of page two, under the finger. The
    // current page and the dots must follow the offset.
    sheet->pagesView()->setContentOffset(QPointF(sheet->pagesView()->bounds().width(), 0));
    EXPECT_EQ(sheet->currentPage(), 1);
    EXPECT_EQ(sheet->pageControl()->currentPage(), 1);

    platform::EventInjector(window.get()).tapView(ninth);
    EXPECT_EQ(chosen, std::vector<int>{8});
    advance(500);
    EXPECT_FALSE(sheet) << "the sheet and its grid go once dismissed";
}

TEST(ShareSheetTest, CancelAndOutOfRangeChoicesRunNothing) {
    auto window = std::make_unique<platform::Window>();
    window->makeKeyAndVisible();
    std::vector<int> chosen;
    auto* sheet = new ShareSheet(items(2, &chosen));
    // Without a view to show in, the sheet still appears, and the tap through the key window below
    // reaches it.
    sheet->showInView(nullptr);
    advance(400);
    // Valid indexes are 0 and 1. A wrong one is ignored: the sheet stays open and nothing runs.
    sheet->selectItemAtIndex(5);
    EXPECT_TRUE(sheet->isVisible());
    platform::BlockActionSheet* holder = sheet->sheet();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->buttonTitleAtIndex(holder->cancelButtonIndex()),
              QString::fromUtf8(ShareSheet::kCancelTitle));
    platform::EventInjector(window.get())
        .tapView(holder->buttonAtIndex(holder->cancelButtonIndex()));
    EXPECT_TRUE(chosen.empty());
}

} // namespace

} // namespace sharesheettest
