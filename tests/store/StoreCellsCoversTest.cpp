// The store's cover cells: item sizes per display hint and device, which lines show for a hint
// and where they stand, the special-price strip's covers with both prices, reuse by book
// object, and the cover falling back to the large cover address on the store server.

#include "tests/store/StoreCellsTestSupport.h"

#include "src/store/BSBookCoverCell.h"
#include "src/store/BSBookCoverWithPricesCell.h"
#include "src/store/BSLineLabel.h"
#include "src/store/BookAtStoreCoverView.h"
#include "src/store/BookAtStoreCoverWithPricesView.h"
#include "src/ui/ListCellStyle.h"

#include "platform/components/RichTextLabel.h"
#include "platform/views/Label.h"

#include "tests/support/ClosedPort.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace storecells {

struct CoverSizeCase {
    const char* device;
    const char* hint;
    QSizeF size;
};

class StoreCellsCoverSize : public ::testing::TestWithParam<CoverSizeCase> {};

TEST_P(StoreCellsCoverSize, OneLineUnderTheTitlePerKeyOfTheHint) {
    Device device(GetParam().device);
    const QString hint = utf8(GetParam().hint);
    EXPECT_EQ(BookAtStoreCoverView::itemSizeWithShowInfo(hint), GetParam().size) << GetParam().hint;
    // The cell adds nothing around its view, so both must give the same size; a layout that asks
    // the cell would otherwise cut off the last line.
    EXPECT_EQ(BSBookCoverCell::itemSizeInsizeWithShowInfo(hint), GetParam().size);
}

// An empty hint counts as one line, while a hint that names none of the three known keys gets
// none: on the tablet 208 + 20 = 228 against 208 for "countdown". Keys may be parted by commas or
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Hints, StoreCellsCoverSize,
    ::testing::Values(
        // 136 + 8 + 40 + 24 and 20 a line on a tablet.
        CoverSizeCase{"tablet", "", QSizeF(102, 228)},
        CoverSizeCase{"tablet", "author", QSizeF(102, 228)},
        CoverSizeCase{"tablet", "qvPrice", QSizeF(102, 228)},
        CoverSizeCase{"tablet", "author,price", QSizeF(102, 248)},
        CoverSizeCase{"tablet", "author,price,qvPrice", QSizeF(102, 268)},
        CoverSizeCase{"tablet", "countdown", QSizeF(102, 208)},
        // The 750-pixel phone has the large covers: 136 + 8 + 32 + 16 and 16 a line.
        CoverSizeCase{"phone", "", QSizeF(102, 208)},
        CoverSizeCase{"phone", "price qvPrice", QSizeF(102, 224)},
        // Other phones: 108 + 8 + 32 + 16.
        CoverSizeCase{"phone-large", "author price qvPrice", QSizeF(80, 212)},
        CoverSizeCase{"phone-small", "", QSizeF(80, 180)}));

TEST(StoreCellsCoverSizes, TheCellsAnswerTheirViewsSizes) {
    Device device("tablet");
    EXPECT_EQ(BookAtStoreCoverView::itemSize(), QSizeF(102, 228));
    // The size passed in has no say, because a cover's size depends on the device: 999 × 999 still
    // gives 102 × 228.
    EXPECT_EQ(BSBookCoverCell::itemSizeInsize(QSizeF(999, 999)), QSizeF(102, 228));
    EXPECT_EQ(BookAtStoreCoverWithPricesView::itemSize(), QSizeF(102, 248));
    EXPECT_EQ(BSBookCoverWithPricesCell::itemSizeInsize(QSizeF()), QSizeF(102, 248));
    EXPECT_EQ(BookAtStoreCoverView::cellIndentifier(), QStringLiteral("BookAtStoreCoverView"));
    // The newer Device counts from here on, although the tablet one is still in scope.
    Device phone("phone-small");
    EXPECT_EQ(BookAtStoreCoverView::itemSize(), QSizeF(80, 180));
}

struct VisibleCase {
    const char* hint;
    bool author;
    bool price;
    bool qvPrice;
};

class StoreCellsCoverLines : public ::testing::TestWithParam<VisibleCase> {};

TEST_P(StoreCellsCoverLines, ShownLinesStackUnderTheTitle) {
    Device device("tablet");
    const QString hint = utf8(GetParam().hint);
    // The cell is given exactly the size computed for this hint, so the last loop can show that
    // the size and the stacked lines agree.
    BSBookCoverCell cell(QRectF(QPointF(), BSBookCoverCell::itemSizeInsizeWithShowInfo(hint)));
    cell.setBook(makeBook(1, "红楼梦", "曹雪芹", 30, 12.5f), hint);
    cell.layoutIfNeeded();
    BookAtStoreCoverView& view = *cell.bookView();
    // The cell's pass comes first and the view's second; the line frames read below belong to the
    // inner view.
    view.layoutIfNeeded();
    EXPECT_EQ(!view.authorLabel()->isHidden(), GetParam().author);
    EXPECT_EQ(!view.priceLbl()->isHidden(), GetParam().price);
    EXPECT_EQ(!view.qvPriceLbl()->isHidden(), GetParam().qvPrice);
    EXPECT_EQ(view.titleLbl()->text(), utf8("红楼梦"));
    // Running lower edge of the stack. The author line leaves 2 points below it, the price line
    // none, and a hidden line takes no room, so with the hint "qvPrice" that line starts right at
    // the title's bottom.
    double y = view.titleLbl()->frame().bottom();
    if (GetParam().author) {
        EXPECT_EQ(view.authorLabel()->text(), utf8("曹雪芹"));
        EXPECT_DOUBLE_EQ(view.authorLabel()->frame().top(), y);
        y = view.authorLabel()->frame().bottom() + 2;
    }
    if (GetParam().price) {
        EXPECT_EQ(view.priceLbl()->text(), utf8("30.00 Kora币 "));
        EXPECT_DOUBLE_EQ(view.priceLbl()->frame().top(), y);
        y = view.priceLbl()->frame().bottom();
    }
    if (GetParam().qvPrice) {
        EXPECT_EQ(view.qvPriceLbl()->text(), utf8("12.50 Kora币 "));
        EXPECT_DOUBLE_EQ(view.qvPriceLbl()->frame().top(), y);
        EXPECT_EQ(view.qvPriceLbl()->textColor(), QEBConstants::themeMainColor());
    }
    // Every shown line ends inside the item.
    for (const platform::View* line : {static_cast<platform::View*>(view.authorLabel()),
                                       static_cast<platform::View*>(view.priceLbl()),
                                       static_cast<platform::View*>(view.qvPriceLbl())}) {
        // A hidden line may keep any frame, so it is left out.
        if (!line->isHidden()) {
            EXPECT_LE(line->frame().bottom(), cell.bounds().height());
        }
    }
}

// The empty hint shows the author, the same single line its item size makes room for. "countdown"
// hides all three.
INSTANTIATE_TEST_SUITE_P(Hints, StoreCellsCoverLines,
                         ::testing::Values(VisibleCase{"", true, false, false},
                                           VisibleCase{"author", true, false, false},
                                           VisibleCase{"qvPrice", false, false, true},
                                           VisibleCase{"price", false, true, false},
                                           VisibleCase{"author,price,qvPrice", true, true, true},
                                           VisibleCase{"countdown", false, false, false}));

TEST(StoreCellsCoverReuse, TheSameBookWithAnotherHintChangesNothingAnotherBookRedraws) {
    Device device("phone");
    BSBookCoverCell cell(QRectF(QPointF(), BSBookCoverCell::itemSizeInsize(QSizeF())));
    const auto first = makeBook(1, "西游记", "吴承恩", 20, 10);
    cell.setBook(first, QStringLiteral("qvPrice"));
    BookAtStoreCoverView& view = *cell.bookView();
    EXPECT_TRUE(view.authorLabel()->isHidden());
    // The cell compares book objects, and the same object ends the call early, hint and all. The
    // author line therefore stays hidden although an empty hint would show it.
    cell.setBook(first, QString());
    EXPECT_TRUE(view.authorLabel()->isHidden());
    EXPECT_FALSE(view.qvPriceLbl()->isHidden());
    EXPECT_EQ(cell.book(), first);

    // A reused cell shows the next book with its own hint only.
    cell.setBook(makeBook(2, "水浒传", "施耐庵"), QString());
    EXPECT_EQ(view.titleLbl()->text(), utf8("水浒传"));
    EXPECT_FALSE(view.authorLabel()->isHidden());
    EXPECT_EQ(view.authorLabel()->text(), utf8("施耐庵"));
    EXPECT_TRUE(view.qvPriceLbl()->isHidden());

    // Without a hint the lines are left as they are.
    const auto third = makeBook(3, "三国演义", "罗贯中");
    cell.setBook(third);
    EXPECT_EQ(view.authorLabel()->text(), utf8("罗贯中"));
    // A change inside the same object is not picked up either: the title stays as first drawn
    // until another book object comes in.
    third->setTitle(utf8("改名"));
    cell.setBook(third);
    EXPECT_EQ(view.titleLbl()->text(), utf8("三国演义"));
}

TEST(StoreCellsCoverWithPrices, BothPricesUnderALeftAlignedTitle) {
    for (const char* name : {"phone", "tablet"}) {
        Device device(name);
        const bool pad = ListCellStyle::isPad();
        BSBookCoverWithPricesCell cell(
            QRectF(QPointF(), BSBookCoverWithPricesCell::itemSizeInsize(QSizeF())));
        // bookView() is typed as the plain cover view, and the cast proves that this cell puts the
        // subclass with both prices in its place.
        auto* view = qobject_cast<BookAtStoreCoverWithPricesView*>(cell.bookView());
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->authorLabel()->isHidden());
        EXPECT_EQ(view->titleLbl()->textAlignment(), platform::TextAlignment::Left);
        // No hint is given; this view already hid the author before any book was set and shows
        // both prices by itself.
        cell.setBook(makeBook(1, "聊斋志异", "蒲松龄", 12.5f, 9.9f));
        cell.layoutIfNeeded();
        view->layoutIfNeeded();
        EXPECT_TRUE(view->authorLabel()->isHidden()) << name;
        EXPECT_EQ(view->priceLbl()->text(), utf8("12.50 Kora币 "));
        EXPECT_EQ(view->qvPriceLbl()->text(), utf8("9.90 Kora币 "));
        EXPECT_FALSE(view->priceLbl()->isHidden());
        EXPECT_FALSE(view->qvPriceLbl()->isHidden());
        const double titleBottom = view->titleLbl()->frame().bottom();
        EXPECT_DOUBLE_EQ(view->priceLbl()->frame().top(), titleBottom);
        // One line height lower: 20 on the tablet, 16 on the phone. These are the steps by which
        // the item sizes grow per line.
        EXPECT_DOUBLE_EQ(view->qvPriceLbl()->frame().top(), titleBottom + (pad ? 20 : 16));
    }
}

TEST(StoreCellsCoverFrames, TheTextColumnIsWholeCharactersCentredUnderTheCover) {
    for (const char* name : {"phone-small", "tablet"}) {
        Device device(name);
        BookAtStoreCoverView view(QRectF(QPointF(), BookAtStoreCoverView::itemSize()));
        const double cw = QEBConstants::bookWidthInShelf();
        const double fs = ListCellStyle::isPad() ? 14 : 12;
        // Half of what is left after whole characters fill the cover's width. Tablet: 102 / 14
        // gives 7 characters, 98 points, v = 2. Small phone: 80 / 12 gives 6 characters, 72
        // points, v = 4.
        const double v = (cw - std::floor(cw / fs) * fs) / 2;
        EXPECT_EQ(view.coverView()->frame(), QRectF(0, 0, cw, QEBConstants::bookHeightInShelf()));
        EXPECT_EQ(view.titleLbl()->frame(), QRectF(v, QEBConstants::bookHeightInShelf() + 8,
                                                   cw - 2 * v, ListCellStyle::isPad() ? 40 : 32))
            << name;
        EXPECT_EQ(view.authorLabel()->frame().left(), v);
        EXPECT_EQ(view.authorLabel()->frame().width(), cw - 2 * v);
        // The price keeps the cover's full width; the whole-character column applies to title and
        // author.
        EXPECT_EQ(view.priceLbl()->frame().width(), cw);
        EXPECT_TRUE(view.priceLbl()->isHidden());
        EXPECT_DOUBLE_EQ(view.coverView()->cropRateOfLR(), 0.17);
        EXPECT_FALSE(view.coverView()->isUserInteractionEnabled());
    }
}

TEST(StoreCellsCoverPicture, ACoverThatFailsFallsBackToTheLargeCover) {
    testsupport::StoreServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    const testsupport::ClosedPort closed;
    ASSERT_NE(closed.port(), 0);
    auto book = makeBook(1, "论语", "孔子");
    // Nothing listens on this port, so the first load fails without leaving the machine.
    book->setCoverURL(QStringLiteral("http://127.0.0.1:%1/cover.png").arg(closed.port()));
    QUrl large = server.httpsUrl();
    large.setPath(QStringLiteral("/catalogue/cover"));
    large.setQuery(QStringLiteral("id=1"));
    book->setLargeCoverURL(large.toString());

    BSBookCoverCell cell(QRectF(QPointF(), BSBookCoverCell::itemSizeInsize(QSizeF())));
    cell.setBook(book);
    BookCoverButton& cover = *cell.bookView()->coverView();
    // Checked before waiting for any load: the second address is parked on the button as soon as
    // the book is set.
    EXPECT_EQ(cover.fallBackUrl(), large);
    ASSERT_TRUE(testsupport::waitUntil([&] { return cover.hasLoadedImg(); }, 15000));
    EXPECT_EQ(cover.url(), large);
    // The second address is used up by the switch, so a failure there cannot start another round
    // on it.
    EXPECT_TRUE(cover.fallBackUrl().isEmpty());
}

} // namespace storecells
