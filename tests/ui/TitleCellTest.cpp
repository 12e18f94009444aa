/*
 * Measures table-row cells and a section header: where labels, images and arrows land, how tall a
 * multi-line row must be, and which colours are used. A cell is built directly, without a window,
 * given a frame and texts and laid out on demand by relayout(); its frames are then compared with
 * numbers derived from margins and screen size. The app edition and the device profile are
 * switched by objects in an inner scope, so the checks run while the switch is in force.
 */
#include "ui/TitleCell.h"
#include "platform/components/RichTextLabel.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/CustomSeperatorBgView.h"
#include "ui/CustomTableViewSectionView.h"
#include "ui/ImageTitleCell.h"
#include "ui/LeftMarkSelectedViewCell.h"
#include "ui/PlainMultipleLineCell.h"
#include "ui/SelectedViewCell.h"
#include "util/QEBConstants.h"

#include <gtest/gtest.h>

#include <memory>

namespace titlecelltest {

namespace {

using platform::DeviceProfile;

const QColor kRowGrey(252, 252, 252);
const QColor kPageGrey(242, 242, 242);

// layoutIfNeeded() passes over a view that is not marked, so the mark comes first and a repeated
// call after a changed text or hidden flag takes effect too.
void relayout(platform::View& view) {
    view.setNeedsLayout();
    view.layoutIfNeeded();
}

std::unique_ptr<TitleCell> titleCell(qreal width, qreal height) {
    auto cell = std::make_unique<TitleCell>();
    cell->setFrame(QRectF(0, 0, width, height));
    cell->textLabel()->setText(QStringLiteral("订单信息"));
    cell->detailTextLabel()->setText(QStringLiteral("查看全部"));
    relayout(*cell);
    return cell;
}

TEST(PlainMultipleLineCellTest, BlankTextsAreThirtyHigh) {
    // The last text contains U+3000, the full-width space, so blankness covers Unicode spaces and
    // not only ASCII ones.
    for (const char* text : {"", " ", " \n\t \r\n ", "\u3000\n"}) {
        EXPECT_EQ(PlainMultipleLineCell::cellHeight(QString::fromUtf8(text), 320, 3), 30) << text;
    }
}

TEST(PlainMultipleLineCellTest, BlanksAreFoldedBeforeMeasuring) {
    // Each run of blanks counts as one space, so both strings measure the same; unfolded, the two
    // line breaks would add lines to the height.
    const QString messy = QStringLiteral("word  second\n\n third");
    const QString folded = QStringLiteral("word second third");
    EXPECT_EQ(PlainMultipleLineCell::cellHeight(messy, 320, 3),
              PlainMultipleLineCell::cellHeight(folded, 320, 3));
    const qreal one = PlainMultipleLineCell::cellHeight(folded, 320, 3);
    EXPECT_GT(one, 30);
    EXPECT_EQ(one, std::round(one)) << "whole points";
    // A long text grows up to the line limit.
    const QString longText = QString(QStringLiteral("很长的内容简介。")).repeated(40);
    // At 320 characters the text is longer than three lines can hold, so the limit decides: two
    // extra lines of 22 make 44. Heights are rounded to whole points, hence the tolerance of 1.
    // Doubling the text must then change nothing.
    const qreal three = PlainMultipleLineCell::cellHeight(longText, 320, 3);
    EXPECT_NEAR(three - one, 2 * 22, 1) << "two more lines of 22";
    EXPECT_EQ(PlainMultipleLineCell::cellHeight(longText, 320, 3),
              PlainMultipleLineCell::cellHeight(longText + longText, 320, 3));
}

TEST(PlainMultipleLineCellTest, RowShowsTitleTextAndArrow) {
    PlainMultipleLineCell cell(320, QStringLiteral("summary"), QStringLiteral("ignored"));
    EXPECT_EQ(cell.reuseIdentifier(), QStringLiteral("summary"));
    EXPECT_TRUE(cell.titleLbl()->text().isEmpty()) << "the title argument is not used";
    cell.setTitle(QStringLiteral("内容简介"));
    cell.setText(QStringLiteral("a\n b"), 3);
    EXPECT_EQ(cell.multipleLineLbl()->numberOfLines(), 3);
    // Folding applies to the height calculation; the label itself keeps the line break.
    EXPECT_EQ(cell.multipleLineLbl()->text(), QStringLiteral("a\n b")) << "shown as given";
    EXPECT_TRUE(cell.drawHeadLine());
    cell.setFrame(QRectF(0, 0, 320, 120));
    relayout(cell);
    EXPECT_DOUBLE_EQ(cell.titleLbl()->frame().left(), 16);
    EXPECT_DOUBLE_EQ(cell.titleLbl()->frame().width(), 320 - 32 - 16) << "less the arrow's inset";
    EXPECT_DOUBLE_EQ(cell.titleLbl()->frame().height(), 22);
    EXPECT_DOUBLE_EQ(cell.multipleLineLbl()->frame().height(), 120 - 22 - 14);
    EXPECT_EQ(cell.accessoryView()->frame().topLeft(), QPointF(320 - 16 - 8, 15));
}

TEST(TitleCellTest, TextsSitFifteenAboveTheBottom) {
    auto cell = titleCell(320, 44);
    // The centre is measured from the bottom edge, 44 - 15 = 29, and not from the middle, which
    // would be 22.
    EXPECT_DOUBLE_EQ(cell->textLabel()->frame().center().y(), 29);
    EXPECT_DOUBLE_EQ(cell->textLabel()->frame().left(), 16);
    EXPECT_DOUBLE_EQ(cell->detailTextLabel()->frame().center().y(), 29);
    EXPECT_DOUBLE_EQ(cell->detailTextLabel()->frame().right(), 304) << "no arrow yet";
    EXPECT_TRUE(cell->accessoryView()->isHidden());
    EXPECT_EQ(cell->bgView()->bgColor(), kPageGrey);
    EXPECT_EQ(cell->detailTextLabel()->textColor(), uitest::kPersonalColor);

    // The detail text makes room for the arrow when the cell is laid out again: its right edge
    // goes from 304 to 8 points left of the arrow.
    cell->accessoryView()->setHidden(false);
    relayout(*cell);
    EXPECT_FALSE(cell->accessoryView()->isHidden()) << "stays shown through layout";
    EXPECT_DOUBLE_EQ(cell->accessoryView()->frame().right(), 304);
    EXPECT_DOUBLE_EQ(cell->detailTextLabel()->frame().right(),
                     cell->accessoryView()->frame().left() - 8);
}

TEST(TitleCellTest, ImageTitleCellCentresImageAndTitle) {
    ImageTitleCell cell;
    cell.setFrame(QRectF(0, 0, 320, 50));
    cell.setImageName(QStringLiteral("Icon_Time"));
    cell.textLabel()->setText(QStringLiteral("余额支付"));
    relayout(cell);
    EXPECT_EQ(cell.imageName(), QStringLiteral("Icon_Time"));
    const QRectF image = cell.leftImageView()->frame();
    // Stops here on a missing image, because the size comparison below would hold for two empty
    // sizes and prove nothing.
    ASSERT_FALSE(cell.leftImageView()->image().isNull());
    EXPECT_EQ(image.size(), cell.leftImageView()->image().size());
    EXPECT_DOUBLE_EQ(image.left(), 16);
    EXPECT_DOUBLE_EQ(image.center().y(), 25);
    EXPECT_DOUBLE_EQ(cell.textLabel()->frame().left(), image.right() + 10);
    EXPECT_DOUBLE_EQ(cell.textLabel()->frame().center().y(), 25);
    EXPECT_EQ(cell.bgView()->bgColor(), QColor(229, 229, 229));
}

TEST(TitleCellTest, EditionSwitchRecoloursMenuRowsOnly) {
    // The cells are built before the switch, so the checks inside the block show which colours
    // follow a change on existing cells and which were fixed at creation.
    auto title = titleCell(320, 44);
    SelectedViewCell selected(QRectF(0, 0, 300, 48));
    LeftMarkSelectedViewCell marked(QRectF(0, 0, 300, 48));
    EXPECT_EQ(selected.backgroundColor(), uitest::kPersonalColor);
    EXPECT_EQ(selected.textLabel()->textColor(), kRowGrey);
    EXPECT_EQ(marked.backgroundColor(), kRowGrey);
    EXPECT_EQ(marked.textLabel()->textColor(), uitest::kPersonalColor);
    {
        uitest::EditionSwitch enterprise;
        EXPECT_EQ(selected.backgroundColor(), uitest::kEnterpriseColor);
        EXPECT_EQ(selected.sbackgroundColor(), uitest::kEnterpriseColor);
        EXPECT_EQ(marked.backgroundColor(), kRowGrey) << "the bar stays row grey";
        EXPECT_EQ(marked.textLabel()->textColor(), uitest::kEnterpriseColor);
        // The mark is an image and not a background colour, so one of its pixels is read to see
        // that it was redrawn.
        EXPECT_EQ(marked.leftView()->image().qimage().pixelColor(0, 0), uitest::kEnterpriseColor);
        EXPECT_EQ(title->detailTextLabel()->textColor(), uitest::kPersonalColor)
            << "read once at creation";
    }
}

TEST(TitleCellTest, SelectedViewCellLayout) {
    SelectedViewCell cell(QRectF(0, 0, 300, 48));
    EXPECT_EQ(cell.reuseIdentifier(), QStringLiteral("SelectedView"));
    cell.textLabel()->setText(QStringLiteral("设置"));
    cell.detailTextLabel()->setText(QStringLiteral("3"));
    relayout(cell);
    EXPECT_DOUBLE_EQ(cell.textLabel()->frame().left(), 16);
    EXPECT_DOUBLE_EQ(cell.textLabel()->frame().center().y(), 24);
    EXPECT_DOUBLE_EQ(cell.detailTextLabel()->frame().right(), 300 - 16 - 8);
    cell.setStextLabelFontSize(20);
    EXPECT_EQ(cell.textLabel()->font().pointSizeF(), platform::systemFont(20).pointSizeF());
}

TEST(TitleCellTest, LeftMarkTitleWidthFollowsTheScreen) {
    struct Case {
        const char* device;
        qreal width;
    };
    // 16 x 375 / 320 = 18.75 on the 375-point phone; 20 on a tablet.
    const Case cases[] = {{"phone", 300 - 18.75}, {"phone-small", 300 - 16}, {"tablet", 280}};
    for (const Case& c : cases) {
        // Has to exist before the cell is built and laid out, and ends with the iteration, so one
        // device does not carry over into the next case.
        DeviceProfile::Override device(QString::fromLatin1(c.device));
        LeftMarkSelectedViewCell cell(QRectF(0, 0, 300, 44));
        relayout(cell);
        EXPECT_EQ(cell.textLabel()->frame(), QRectF(8, 0, c.width, 44)) << c.device;
        EXPECT_EQ(cell.leftView()->frame(), QRectF(0, 0, 3, 44));
    }
}

TEST(CustomTableViewSectionViewTest, TitleOnWholePoints) {
    const struct {
        qreal height;
        qreal titleY;
    } cases[] = {{31, 6}, {30, 5}, {20, 0}};
    // The title is 20 high and centred, with the half rounded up: (31 - 20) / 2 = 5.5 becomes 6,
    // while 30 gives exactly 5. Its width is 320 less 16 on both sides, 288.
    for (const auto& c : cases) {
        CustomTableViewSectionView view(QRectF(0, 0, 320, c.height));
        EXPECT_EQ(view.titleLbl()->frame(), QRectF(16, c.titleY, 288, 20)) << c.height;
        EXPECT_EQ(view.backgroundColor(), kPageGrey);
        EXPECT_FALSE(view.linePositionIsTop());
    }
}

} // namespace

} // namespace titlecelltest
