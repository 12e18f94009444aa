// The payment screen's book row: its texts, the promotion line shown only with a promotion
// text, the row heights per device, and where layout puts the title, number and price.

#include "tests/commerce/orders/OrdersTestSupport.h"

#include "src/commerce/orders/BriefOrderItemCell.h"

#include "platform/components/RichTextLabel.h"
#include "platform/views/Label.h"

#include <gtest/gtest.h>

namespace brieforderitemcelltest {

using namespace orderstest;

namespace {

struct HeightCase {
    const char* device;
    const char* promotion;
    // On the phone the promotion adds 60 - 44 = 16, a label size of 12 and a gap of 4. On the
    // tablet it adds 72 - 54 = 18, so the label size there is 14.
    double height; // 3 × cell interval + title font size + label font size (+ label size + 4)
};

class BriefOrderItemCellHeight : public ::testing::TestWithParam<HeightCase> {};

TEST_P(BriefOrderItemCellHeight, FollowsDeviceAndPromotion) {
    // The device has to be set before the height is asked for, since the sizes in the sum depend
    // on it.
    Device device(GetParam().device);
    const auto book = makeBook(7, "书", 1, GetParam().promotion);
    EXPECT_DOUBLE_EQ(BriefOrderItemCell::cellHeightWithBook(*book), GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(Rows, BriefOrderItemCellHeight,
                         ::testing::Values(HeightCase{"phone", "", 44},
                                           HeightCase{"phone", "满20元减5元", 60},
                                           HeightCase{"tablet", "", 54},
                                           HeightCase{"tablet", "满20元减5元", 72}));

TEST(BriefOrderItemCell, ShowsNumberPriceTitleAndPromotion) {
    Device device("phone");
    BriefOrderItemCell cell(platform::TableViewCell::CellStyle::Default, QStringLiteral("brief"));
    // The cell was asked for the default style and takes the subtitle style all the same, as it
    // needs the second label for the price.
    EXPECT_EQ(cell.style(), platform::TableViewCell::CellStyle::Subtitle);
    EXPECT_EQ(cell.selectionStyle(), platform::TableViewCell::SelectionStyle::None);
    EXPECT_TRUE(cell.promotionLb()->isHidden());

    // The id does not fit in 32 bits, so this also shows that the number is carried and printed
    // whole. The price 12.5 is printed with two decimals.
    const auto book = makeBook(30123456789, "红楼梦", 12.5f, "满20元减5元");
    cell.updateCellWithBook(*book);
    EXPECT_EQ(cell.textLabel()->text(), utf8("商品编号：30123456789"));
    EXPECT_EQ(cell.detailTextLabel()->text(), utf8("12.50 Kora币"));
    // The title begins with a line holding just a wide space, and the book's name stands on the
    // second line. The layout test below relies on the same two lines.
    EXPECT_EQ(cell.title()->text(), utf8("\u3000\n红楼梦"));
    EXPECT_FALSE(cell.promotionLb()->isHidden());
    // The book stores its promotion with the wallet currency in place of "元".
    EXPECT_EQ(cell.promotionLb()->text(), utf8("满20Kora币减5Kora币"));

    // The same row reused for a book without a promotion hides the line again.
    cell.updateCellWithBook(*makeBook(8, "三国", 0));
    // The cell still holds the first book's promotion state here, so the update must hide the line
    // actively and not merely leave it alone.
    EXPECT_TRUE(cell.promotionLb()->isHidden());
    EXPECT_EQ(cell.detailTextLabel()->text(), utf8("0.00 Kora币"));
}

TEST(BriefOrderItemCell, LaysOutTitleAboveTopAndPriceAtRight) {
    for (const char* name : {"phone", "tablet"}) {
        SCOPED_TRACE(name);
        Device device(name);
        const bool pad = QString::fromLatin1(name) == u"tablet";
        const auto book = makeBook(7, "书名", 3.5f, "满20元减5元");
        BriefOrderItemCell cell;
        const double height = BriefOrderItemCell::cellHeightWithBook(*book);
        cell.setFrame(QRectF(0, 0, 375, height));
        cell.updateCellWithBook(*book);
        // The frames are read right after this, so the layout is forced once both the row's size
        // and its texts are set.
        cell.layoutIfNeeded();

        const double interval = QEBConstants::cellInterval();
        const double lineHeight = QEBConstants::timelineFontLineHeight();
        const double labelSize = QEBConstants::labelFontSize();
        // The width left for the texts is 375 - 21 - 16 - 27 - 60 = 251 on the phone and 246 on
        // the tablet, where the right margin is 21.
        const double contentWidth = 375 - 21 - (pad ? 21 : 16) - 27 - 60;
        // The frame is two lines high and starts one line above the interval. The blank first line
        // fills that part, so the book's name starts exactly one interval below the row's top.
        EXPECT_EQ(cell.title()->frame(),
                  QRectF(21, interval - lineHeight, contentWidth, 2 * lineHeight));
        const QRectF number = cell.textLabel()->frame();
        EXPECT_DOUBLE_EQ(number.left(), 21);
        EXPECT_DOUBLE_EQ(number.width(), contentWidth);
        EXPECT_DOUBLE_EQ(number.center().y(), height - labelSize / 2 - interval);
        const QRectF price = cell.detailTextLabel()->frame();
        EXPECT_DOUBLE_EQ(price.right(), 375 - (pad ? 21 : 16));
        EXPECT_DOUBLE_EQ(price.center().y(), height / 2);
        const QRectF promotion = cell.promotionLb()->frame();
        // The promotion sits above the number with a gap of 4 and takes one label size, the same
        // amount by which the row grew for it.
        EXPECT_DOUBLE_EQ(promotion.top(), number.top() - 4 - labelSize);
        EXPECT_DOUBLE_EQ(promotion.left(), 21);
    }
}

} // namespace

} // namespace brieforderitemcelltest
