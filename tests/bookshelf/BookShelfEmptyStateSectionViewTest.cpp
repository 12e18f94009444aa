/*
 * Checks the footer an empty bookshelf shows: a section view that wraps a ResultSectionView and
 * hands out that view's red button as its own action button. One test pins the text, icon and
 * visible parts set up at construction; the other resizes the footer and checks that the inner
 * view and the button follow.
 */
#include "controller/bookshelf/BookShelfEmptyStateSectionView.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Button.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "ui/ResultSectionView.h"

#include <gtest/gtest.h>

namespace bookshelfemptystatesectionviewtest {

namespace {

TEST(BookShelfEmptyStateSectionViewTest, PromptAndStoreButton) {
    BookShelfEmptyStateSectionView footer(QRectF(0, 0, 375, 400));
    ResultSectionView* empty = footer.emptyStateView();
    // Compares pointers: a handler put on actionBtn() therefore sits on the very button the inner
    // view lays out.
    EXPECT_EQ(footer.actionBtn(), empty->redBtn());
    EXPECT_FALSE(footer.actionBtn()->isHidden());
    EXPECT_EQ(footer.actionBtn()->titleForState(platform::Control::StateNormal),
              QStringLiteral("去书城"));
    EXPECT_TRUE(empty->greenBtn()->isHidden());
    EXPECT_TRUE(empty->compactLayout());
    EXPECT_FALSE(empty->descriptionLb()->isHidden());
    EXPECT_EQ(empty->descriptionLb()->text(), QStringLiteral("你的书架暂无书籍，快去书城选购吧"));
    EXPECT_TRUE(empty->titleLb()->isHidden());
    const platform::Image icon = platform::Image::named(QStringLiteral("Icon_Empty"));
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(empty->iconView()->image(), icon);
    EXPECT_STREQ(BookShelfEmptyStateSectionView::kReuseIdentifier,
                 "IDF_BookShelfEmptyStateSectionView");
}

TEST(BookShelfEmptyStateSectionViewTest, EmptyStateFillsTheFooterAtEveryLayout) {
    for (const char* device : {"phone", "tablet"}) {
        SCOPED_TRACE(device);
        platform::DeviceProfile::Override profile(QString::fromLatin1(device));
        BookShelfEmptyStateSectionView footer;
        const QRectF sizes[] = {{0, 0, 375, 499}, {0, 300, 768, 776}, {0, 0, 320, 260}};
        for (const QRectF& frame : sizes) {
            // One footer takes all three sizes in turn, so a frame left over from the previous
            // size would show.
            footer.setFrame(frame);
            footer.layoutIfNeeded();
            // The child's frame is in the footer's coordinates, hence origin (0, 0) even for the
            // footer placed at y = 300.
            EXPECT_EQ(footer.emptyStateView()->frame(), QRectF(QPointF(0, 0), frame.size()));
            // The compact layout keeps the button inside the footer.
            const QRectF button = footer.actionBtn()->frame();
            EXPECT_LE(button.bottom(), frame.height());
            EXPECT_GE(button.top(), 0);
        }
    }
}

} // namespace

} // namespace bookshelfemptystatesectionviewtest
