// The detail header: the prices and the discount badge by the table of rules (discounts, paper
// books, a card product, free books, no price, a selling price above the list price), the stars
// and the large cover over the window with one tap recogniser for every showing.

#include "src/store/detail/BookDetailHeadView.h"

#include "src/store/BSLineLabel.h"
#include "src/ui/BookCoverButton.h"
#include "src/ui/RXDisabledRateView.h"

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/TapGestureRecognizer.h"

#include "tests/store/detail/page/DetailPageSupport.h"

#include <gtest/gtest.h>

namespace detailheadertest {

namespace {

using detailpage::text;

// One row of the price rules. The values go straight into a BookModel, so these tests need neither
// the server nor a window.
struct PriceCase {
    const char* name;
    qint64 bookID;
    bool ebook;
    bool free;
    float qvPrice;
    float orgQvPrice;
    float iapPrice;
    const char* sellingText; // nullptr: hidden
    const char* listText;    // nullptr: hidden
    const char* badgeText;   // nullptr: hidden
};

class HeaderPrices : public ::testing::TestWithParam<PriceCase> {};

// The header is filled once from a hand-made model, then each of the three labels is checked for
// being hidden or for its exact text.
TEST_P(HeaderPrices, FollowTheFirstMatchingRule) {
    const PriceCase& c = GetParam();
    auto book = std::make_shared<BookModel>();
    book->setBookID(c.bookID);
    book->setIsEBook(c.ebook);
    book->setIsFreeBook(c.free);
    book->setQvPrice(c.qvPrice);
    book->setOrgQvPrice(c.orgQvPrice);
    book->setIapPrice(c.iapPrice);
    book->setTitle(text("价格之书"));
    BookDetailHeadView header(QRectF(0, 0, 375, BookDetailHeadView::heightForHeadView()));
    header.setBookModel(book);
    // A hidden label ends the check, so whatever text it still holds does not matter. The text is
    // passed separately because `label` is a plain View.
    const auto expect = [](platform::View* label, const QString& shown, const char* wanted) {
        if (!wanted) {
            EXPECT_TRUE(label->isHidden());
            return;
        }
        EXPECT_FALSE(label->isHidden());
        EXPECT_EQ(shown, text(wanted));
    };
    expect(header.qvPriceLbl(), header.qvPriceLbl()->text(), c.sellingText);
    expect(header.priceLbl(), header.priceLbl()->text(), c.listText);
    expect(header.discountLbl(), header.discountLbl()->text(), c.badgeText);
    // An e-book may have no ribbon view at all or a hidden one; both count as not shown. A paper
    // book must have a visible one.
    const platform::ImageView* ribbon = header.coverView()->ribbonView();
    EXPECT_EQ(ribbon && !ribbon->isHidden(), !c.ebook);
}

// The badge and the list price appear together, when the selling price is below the list price:
// 5.60 of 8.00 gives 7.0. Equal prices (3 and 3), no list price (0) and a higher selling price (9
// over 6) hide both. A card product is priced in 元 although it is an e-book, and its iapPrice of
// 30 wins over 98 when set.
INSTANTIATE_TEST_SUITE_P(
    Rules, HeaderPrices,
    ::testing::Values(
        PriceCase{"EbookDiscount", 11, true, false, 5.60f, 8.00f, 0, "5.60 Kora币",
                  "原价：8.00 Kora币", "7.0折"},
        PriceCase{"PaperDiscount", 12, false, false, 5.60f, 8.00f, 0, "5.60 元", "原价：8.00 元",
                  "7.0折"},
        PriceCase{"HalfRoundsAway", 13, true, false, 9.90f, 18.00f, 0, "9.90 Kora币",
                  "原价：18.00 Kora币", "5.5折"},
        PriceCase{"CardWithoutIapPrice", 30104683, true, false, 98, 0, 0, "98.00 元", nullptr,
                  nullptr},
        PriceCase{"CardWithIapPrice", 30104684, true, false, 98, 0, 30, "30.00 元", nullptr,
                  nullptr},
        PriceCase{"Free", 14, true, true, 0, 0, 0, nullptr, nullptr, nullptr},
        PriceCase{"NoPrice", 15, true, false, 0, 0, 0, "暂无报价", nullptr, nullptr},
        PriceCase{"EqualPrices", 16, true, false, 3, 3, 0, "3.00 Kora币", nullptr, nullptr},
        PriceCase{"NoListPrice", 17, true, false, 3, 0, 0, "3.00 Kora币", nullptr, nullptr},
        PriceCase{"AboveTheListPrice", 18, true, false, 9, 6, 0, "9.00 Kora币", nullptr, nullptr}),
    [](const ::testing::TestParamInfo<PriceCase>& info) { return std::string(info.param.name); });

// The result is the price in tenths of the list price, rounded to one decimal: 1.00 / 3.00 * 10 =
// 3.33 becomes 3.3.
TEST(HeaderPriceRules, TheBadgeRoundsInSinglePrecision) {
    EXPECT_FLOAT_EQ(BookDetailHeadView::discountOf(5.60f, 8.00f), 7.0f);
    EXPECT_FLOAT_EQ(BookDetailHeadView::discountOf(9.90f, 18.00f), 5.5f);
    EXPECT_FLOAT_EQ(BookDetailHeadView::discountOf(1.00f, 3.00f), 3.3f);
}

TEST(HeaderSizes, FollowTheDevice) {
    for (const auto& [device, height, coverWidth] :
         {std::tuple{"phone", 208.0, 115.0}, std::tuple{"tablet", 272.0, 150.0}}) {
        // Has to come before the height is read: heightForHeadView() is static and depends on the
        // device in use. Its destructor drops the remembered device type, so the next round starts
        // afresh.
        detailpage::Device shown{QString::fromLatin1(device)};
        EXPECT_EQ(BookDetailHeadView::heightForHeadView(), height);
        // Both devices get the same width of 600, so the cover's 115 or 150 comes from the device
        // and not from the frame.
        BookDetailHeadView header(QRectF(0, 0, 600, height));
        EXPECT_EQ(header.coverView()->frame().width(), coverWidth);
        EXPECT_EQ(header.combinationBtn() != nullptr, QString::fromLatin1(device) == "phone");
        EXPECT_EQ(header.headBar() != nullptr, QString::fromLatin1(device) == "tablet");
    }
}

// A level of 0 gives an empty text and not "0"; 4 is written without decimals.
TEST(HeaderStars, NoStarsLeaveTheValueEmpty) {
    for (const auto& [stars, value] : {std::pair{0, ""}, std::pair{4, "4"}}) {
        auto book = std::make_shared<BookModel>();
        book->setBookID(21);
        book->setIsEBook(true);
        book->setStarLevel(stars);
        BookDetailHeadView header(QRectF(0, 0, 375, BookDetailHeadView::heightForHeadView()));
        header.setBookModel(book);
        EXPECT_EQ(header.ratingValueLb()->text(), text(value));
    }
}

TEST(HeaderBigCover, ShowsOverTheWindowAndEveryTapDismissesWithOneRecogniser) {
    platform::Window window;
    window.makeKeyAndVisible();
    auto* header =
        new BookDetailHeadView(QRectF(0, 0, 375, BookDetailHeadView::heightForHeadView()));
    window.addSubview(header);
    auto book = std::make_shared<BookModel>();
    book->setBookID(31);
    book->setIsEBook(true);
    book->setLargeCoverURL(QStringLiteral("http://127.0.0.1:9/none.png"));
    header->setBookModel(book);
    // The large cover is created on the first showing, not with the header or its model.
    EXPECT_EQ(header->imageView(), nullptr);

    detailpage::tap(&window, header->coverView());
    ASSERT_TRUE(header->isShowBigCover());
    platform::ImageView* big = header->imageView();
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->superview(), &window);
    EXPECT_EQ(big->frame(), window.bounds());
    // Kept, like `big`, to compare with the second showing.
    platform::TapGestureRecognizer* recogniser = header->tapGesture();
    ASSERT_NE(recogniser, nullptr);

    // A tap anywhere on the large cover fades it out and takes it off the window.
    detailpage::tap(&window, big);
    // The fade runs on the test clock: advancing it by 300 and then processing events lets it end
    // without real waiting. The flag and the superview are checked after that.
    testsupport::testClock().advance(300);
    testsupport::processEvents();
    EXPECT_FALSE(header->isShowBigCover());
    // The view is taken off the window but not destroyed; the header keeps it for the next
    // showing.
    EXPECT_EQ(big->superview(), nullptr);

    detailpage::tap(&window, header->coverView());
    ASSERT_TRUE(header->isShowBigCover());
    EXPECT_EQ(header->imageView(), big);
    EXPECT_EQ(header->tapGesture(), recogniser);
    // A recogniser added at each showing would make this 2 by now.
    EXPECT_EQ(big->gestureRecognizers().size(), 1u);
    // The fade before lowered the alpha, so a second showing has to restore it or the reused view
    // would stay invisible.
    EXPECT_EQ(big->alpha(), 1);
    // Called directly while the cover is up, this dismisses it just as a tap does.
    header->onTapBookCover();
    testsupport::testClock().advance(300);
    testsupport::processEvents();
    EXPECT_FALSE(header->isShowBigCover());
}

} // namespace

} // namespace detailheadertest
