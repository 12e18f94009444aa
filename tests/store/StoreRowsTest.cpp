// The store rows on their own: the recommendation strip's sets per device, the review row's
// frames and its reviewer taps, the book list row's cover, badge and description in its table
// and collection cells, and the special-price and discount rows.

#include "src/community/feed/TweetCellActionDelegate.h"
#include "src/data/BookModel.h"
#include "src/data/RXUser.h"
#include "src/store/BSBookListCell.h"
#include "src/store/BSBookListPriceCell.h"
#include "src/store/BSBookListTableCell.h"
#include "src/store/BSLineLabel.h"
#include "src/store/BookAtStoreListView.h"
#include "src/store/BookCommentCell.h"
#include "src/store/BookCommentCellFrameModel.h"
#include "src/store/BookCommentInfo.h"
#include "src/store/BookDetailRecommendCell.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/RichTextLabelHelper.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"

#include "tests/store/StoreCellsTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace storerowstest {

namespace {

// Both the values fed to a cell and the values expected from it pass through this decoder, so a
// literal with Chinese characters compares the same way on both sides.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

using storecells::Device;

// Ids and titles count from 1, so books(n).back() is the book with id n. No book gets a cover
// address or an author. Each call builds new objects: books(1) called twice gives two books with
// equal contents but different pointers, and the tests below use that to tell "same object" from
// "same contents".
QList<std::shared_ptr<BookModel>> books(int count) {
    QList<std::shared_ptr<BookModel>> made;
    for (int at = 1; at <= count; ++at) {
        auto book = std::make_shared<BookModel>();
        book->setBookID(at);
        book->setTitle(text("书%1").arg(at));
        made.append(book);
    }
    return made;
}

// Keeps the order in which the row shows its books, so a set can be compared with a plain list of
// numbers.
QList<qint64> shownIds(const BookDetailRecommendCell& cell) {
    QList<qint64> ids;
    for (const auto& book : cell.showItems()) {
        ids << book->bookID();
    }
    return ids;
}

struct SetsCase {
    const char* device;
    int books;
    // True when the button is expected to be visible; the test negates it because the view reports
    // whether it is hidden.
    bool changeButton;
    std::vector<QList<qint64>> sets; // shown now, then after each change
};

class RecommendSets : public ::testing::TestWithParam<SetsCase> {};

// Step 0 reads the set right after the books are handed over; each later step presses change once
// first. With three entries in sets, the button handler therefore runs twice.
TEST_P(RecommendSets, StepAndWrapAround) {
    Device device(GetParam().device);
    BookDetailRecommendCell cell(320, text(BookDetailRecommendCell::kReuseIdentifier));
    cell.updateBookModels(books(GetParam().books));
    EXPECT_EQ(cell.changeBtn()->isHidden(), !GetParam().changeButton);
    for (std::size_t step = 0; step < GetParam().sets.size(); ++step) {
        if (step > 0) {
            cell.OnTabChange();
        }
        EXPECT_EQ(shownIds(cell), GetParam().sets[step]) << "step " << step;
    }
}

// Five books on the phone show three at a time: 1 to 3, then the short rest 4 and 5, which is not
// filled up from the front, then 1 to 3 again. The large phone holds four, so its second set is
// just book 5. Four books on the tablet keep the button visible although a change brings the same
// four back. Three books on the phone hide the button, and an empty list shows nothing.
INSTANTIATE_TEST_SUITE_P(
    Devices, RecommendSets,
    ::testing::Values(SetsCase{"phone", 5, true, {{1, 2, 3}, {4, 5}, {1, 2, 3}}},
                      SetsCase{"tablet", 4, true, {{1, 2, 3, 4}, {1, 2, 3, 4}}},
                      SetsCase{"phone-large", 5, true, {{1, 2, 3, 4}, {5}, {1, 2, 3, 4}}},
                      SetsCase{"phone", 3, false, {{1, 2, 3}, {1, 2, 3}}},
                      SetsCase{"phone", 0, false, {{}}}));

// The row compares book objects, not ids. After one change it shows 4 and 5; handing over the same
// five objects leaves it there, so a page refresh does not throw the reader back. A fresh books(5)
// has the same ids in new objects and starts again at 1 to 3.
TEST(RecommendRow, TheListItHoldsChangesNothingAndTheHeightHoldsACover) {
    BookDetailRecommendCell cell(375, text(BookDetailRecommendCell::kReuseIdentifier));
    const auto five = books(5);
    cell.updateBookModels(five);
    cell.OnTabChange();
    cell.updateBookModels(five);
    EXPECT_EQ(shownIds(cell), (QList<qint64>{4, 5}));
    cell.updateBookModels(books(5));
    EXPECT_EQ(shownIds(cell), (QList<qint64>{1, 2, 3}));
    // The fixed parts add 120 to the height of a shelf cover, so the row grows and shrinks with
    // the cover size of the device.
    EXPECT_EQ(BookDetailRecommendCell::cellHeight(),
              QEBConstants::bookHeightInShelf() + 8 + 48 + 16 + 48);
}

TEST(RecommendRow, ItsPartsStayInsideTheTableWidth) {
    for (const char* name : {"phone", "tablet"}) {
        Device device(name);
        // Read after the device override is in place, since the override decides the screen size.
        const double width = platform::DeviceProfile::current().screenSize().width();
        BookDetailRecommendCell cell(width, text(BookDetailRecommendCell::kReuseIdentifier));
        cell.setFrame(QRectF(0, 0, width, BookDetailRecommendCell::cellHeight()));
        // The frames read below are only meaningful once layout has run with the frame just set.
        cell.layoutIfNeeded();
        // Both parts are measured in the cell's own coordinates, because a view's frame is
        // relative to its direct parent, which need not be the cell.
        const QRectF button =
            cell.changeBtn()->convertRectToView(cell.changeBtn()->bounds(), &cell);
        // The button is flush with the right edge: in a row 375 wide it would run from 255 to 375,
        // in the top 48.
        EXPECT_EQ(button, QRectF(width - 120, 0, 120, 48)) << name;
        // The strip of covers takes the full width and all the height left under that 48 high
        // band, so the two never overlap.
        EXPECT_EQ(cell.collectionView()->convertRectToView(cell.collectionView()->bounds(), &cell),
                  QRectF(0, 48, width, BookDetailRecommendCell::cellHeight() - 48))
            << name;
    }
}

// Only the body varies between tests; the reviewer, time and score stay fixed so that the frames
// can be worked out by hand.
std::shared_ptr<BookCommentInfo> review(const QString& body) {
    auto info = std::make_shared<BookCommentInfo>();
    info->setNickName(text("读者"));
    info->setUserPin(QStringLiteral("pin7"));
    info->setUserHead(QStringLiteral("img.example/7.png"));
    info->setContents(body);
    info->setCreationTime(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
    info->setScore(4);
    return info;
}

// What differs per device: the height of one text line, the avatar's top left corner and the side
// of its square. The other distances in the frame test are the same on both devices.
struct FrameCase {
    const char* device;
    double lineHeight;
    double iconX;
    double iconY;
    double avatar;
};

class ReviewFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(ReviewFrames, TextIsAWholeNumberOfLines) {
    Device device(GetParam().device);
    const double width = 375;
    BookCommentCellFrameModel oneLine(width);
    // One character inside bold tags must measure as exactly one line of the device's line height.
    oneLine.setCommentInfo(review(text("<b>好</b>")));
    EXPECT_EQ(oneLine.contentFrame().height(), GetParam().lineHeight);
    EXPECT_EQ(oneLine.iconFrame(),
              QRectF(GetParam().iconX, GetParam().iconY, GetParam().avatar, GetParam().avatar));
    // With a width of 375 the rating starts at 277 and ends at 359, the same right edge the time
    // line under it has to meet.
    EXPECT_EQ(oneLine.rateFrame(), QRectF(width - 16 - 82, 14, 82, 14));
    EXPECT_EQ(oneLine.timeFrame().right(), width - 16);
    // The rating's top, its height and a gap of 8 put the time at 36.
    EXPECT_EQ(oneLine.timeFrame().top(), 14 + 14 + 8);
    // The name fills what is left between avatar and rating. On the phone the avatar ends at 12 +
    // 36 = 48, so the name runs from 58 to 277; on the tablet it ends at 65 and the name starts at
    // 75.
    EXPECT_EQ(oneLine.nameFrame().left(), oneLine.iconFrame().right() + 10);
    EXPECT_EQ(oneLine.nameFrame().right(), oneLine.rateFrame().left());
    EXPECT_EQ(oneLine.contentFrame().left(), oneLine.nameFrame().left());
    EXPECT_EQ(oneLine.contentFrame().top(), oneLine.nameFrame().bottom() + 18);
    // The row height follows from the bottom of the text, so a longer review makes a taller row
    // with the same 14 underneath.
    EXPECT_EQ(oneLine.rowHeight(), oneLine.contentFrame().bottom() + 14);
    EXPECT_EQ(oneLine.user()->nickName(), text("读者"));
    EXPECT_EQ(oneLine.user()->userPin(), QStringLiteral("pin7"));
    EXPECT_EQ(oneLine.user()->avatarURL(), QUrl(QStringLiteral("http://img.example/7.png")));

    BookCommentCellFrameModel long_(width);
    // A run of 200 characters with no spaces forces wrapping on both devices.
    long_.setCommentInfo(review(QString(200, QChar(0x597D))));
    const double lines = long_.contentFrame().height() / GetParam().lineHeight;
    EXPECT_GT(lines, 2);
    // Dividing by the line height must leave no fraction. With lines of 22, a height of 66 gives
    // exactly 3, while 70 would give about 3.18 and fail, meaning a line is partly cut or padded.
    EXPECT_EQ(lines, std::round(lines));
    // The text may not pass the right margin of 16: at most 301 wide on the phone, 284 on the
    // tablet.
    EXPECT_LE(long_.contentFrame().width(), width - long_.nameFrame().left() - 16);
}

INSTANTIATE_TEST_SUITE_P(Devices, ReviewFrames,
                         ::testing::Values(FrameCase{"phone", 22, 12, 16, 36},
                                           FrameCase{"tablet", 28, 20, 24, 45}));

// Keeps the user of each tap in order, so a test can check both how often the cell called and with
// whom. It is a QObject too, and the test relies on the cell's delegate reading as null once this
// object is destroyed.
struct Reviewers : QObject, TweetCellActionDelegate {
    std::vector<std::shared_ptr<RXUser>> tapped;
    void onUserBtnPressed(platform::Control*, const std::shared_ptr<RXUser>& user) override {
        tapped.push_back(user);
    }
};

TEST(ReviewRow, TheAvatarAndTheNameOpenTheReviewer) {
    auto model = std::make_shared<BookCommentCellFrameModel>(375);
    // The model is filled before the cell gets it, since the cell takes its texts and frames from
    // what the model has worked out.
    model->setCommentInfo(review(text("不错")));
    BookCommentCell cell(0, 375, text(BookCommentCell::kReuseIdentifier));
    cell.setCellFarmeModel(model);
    EXPECT_EQ(cell.nameBtn()->titleForState(platform::Control::StateNormal), text("读者"));
    EXPECT_EQ(cell.comment()->text(), text("不错"));
    // The views must sit exactly where the model says, so that the row height computed by the
    // model fits what the cell draws.
    EXPECT_EQ(cell.comment()->frame(), model->contentFrame());
    EXPECT_EQ(cell.userAvatarBtn()->frame(), model->iconFrame());
    EXPECT_EQ(cell.timeLbl()->frame(), model->timeFrame());
    {
        // The inner scope destroys the delegate at its end while the cell lives on, which sets up
        // the last tap after it.
        auto reviewers = std::make_unique<Reviewers>();
        cell.setDelegate(reviewers.get());
        cell.onUserBtnPressed(cell.userAvatarBtn());
        cell.onUserBtnPressed(cell.nameBtn());
        // Stops the test here if a tap was lost, because front() on an empty vector is undefined.
        ASSERT_EQ(reviewers->tapped.size(), 2u);
        // The very user object the model built is passed on, not an equal copy.
        EXPECT_EQ(reviewers->tapped.front(), model->user());
    }
    // A delegate that went away is not called.
    cell.onUserBtnPressed(cell.nameBtn());
    EXPECT_EQ(cell.delegate(), nullptr);
    cell.setAccessoryType(platform::TableViewCell::AccessoryType::None);
    EXPECT_TRUE(cell.accessoryView()->isHidden());
}

// With no address nothing can be loaded, so the cover's image must already exist as soon as the
// book is set.
TEST(BookListRow, ACoverWithoutAddressIsDrawnFromTheTitle) {
    Device device("phone");
    BSBookListTableCell cell;
    auto book = std::make_shared<BookModel>();
    book->setTitle(text("无封面"));
    cell.setBook(book);
    EXPECT_TRUE(cell.bookView()->cover()->url().isEmpty());
    EXPECT_FALSE(cell.bookView()->cover()->imgView()->image().isNull());
    EXPECT_EQ(cell.bookView()->cover()->frame().size(), QSizeF(60, 80));
    EXPECT_EQ(BSBookListTableCell::cellHeight(), 112);
}

TEST(BookListRow, TheBadgeFollowsTheFlagsAndThePaperBadgeWins) {
    BSBookListTableCell cell;
    // The flags are set before the book, and each change of flags is followed by a new book
    // object. Handing over the same object again would be skipped, as the description test shows,
    // so the ribbon is only checked after a book that is really shown.
    cell.setIsShowBookPaperTag(true);
    cell.setIsShowBookZestReadTag(true);
    cell.setBook(books(1).front());
    // The pointer is checked first because the next line goes through it.
    ASSERT_TRUE(cell.bookView()->cover()->ribbonView());
    EXPECT_FALSE(cell.bookView()->cover()->ribbonView()->isHidden());
    cell.setIsShowBookPaperTag(false);
    cell.setIsShowBookZestReadTag(false);
    cell.setBook(books(1).front());
    EXPECT_TRUE(cell.bookView()->cover()->ribbonView()->isHidden());
}

TEST(BookListRow, TheDescriptionEndsLevelWithTheCover) {
    BSBookListTableCell cell;
    cell.setFrame(QRectF(0, 0, 375, BSBookListTableCell::cellHeight()));
    auto book = books(1).front();
    book->setAuthor(text("作者"));
    // The spaces in front and the line break at the end must be trimmed before display; otherwise
    // the last line of text would be empty and the alignment below would be off.
    book->setBookDescription(text("  一行简介。\n"));
    cell.setBook(book);
    // The same object again is not shown again; another with the same contents is.
    book->setTitle(text("改了"));
    cell.setBook(book);
    // The book's title has changed by now, but the row still shows the one it read when the object
    // first arrived.
    EXPECT_EQ(cell.bookView()->title()->text(), text("书1"));
    // A different pointer is enough to make the row show the book, even with the same title and
    // description as the changed one.
    auto copy = std::make_shared<BookModel>();
    copy->setTitle(text("改了"));
    copy->setBookDescription(text("  一行简介。\n"));
    cell.setBook(copy);
    EXPECT_EQ(cell.bookView()->title()->text(), text("改了"));
    // The cell goes first, because the view inside places its own parts within the size the cell
    // gives it.
    cell.layoutIfNeeded();
    cell.bookView()->layoutIfNeeded();
    platform::RichTextLabel* description = cell.bookView()->recommendation();
    EXPECT_EQ(description->text(), text("一行简介。"));
    // The label's frame reaches a little below its glyphs, so that margin is taken off before
    // comparing with the cover's bottom. The tolerance absorbs rounding in the text measurements.
    EXPECT_NEAR(description->frame().bottom() - RichTextLabelHelper::textBottomMargin(*description),
                cell.bookView()->cover()->frame().bottom(), 0.01);
}

// Tags vanish, a br becomes a single space, and an entity such as &amp; turns into its character.
// Text without markup passes through unchanged.
TEST(BookListRow, ADescriptionInMarkupShowsAsText) {
    // Search and list replies carry the description as an HTML fragment; the row shows its
    // text, line breaks and all, as one snippet.
    const struct {
        const char* description;
        const char* shown;
    } cases[] = {
        {"<p><b>《呐喊》</b><br/>小说集。</p>", "《呐喊》 小说集。"},
        {"<p>甲 &amp; 乙</p>", "甲 & 乙"},
        {"没有标记的简介", "没有标记的简介"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        // A new cell per case, so no text from the case before can make a check pass.
        BSBookListTableCell cell;
        cell.setFrame(QRectF(0, 0, 375, BSBookListTableCell::cellHeight()));
        auto book = std::make_shared<BookModel>();
        book->setTitle(text("书"));
        book->setBookDescription(text(c.description));
        cell.setBook(book);
        EXPECT_EQ(cell.bookView()->recommendation()->text(), text(c.shown));
    }
    BSBookListTableCell cell;
    cell.setFrame(QRectF(0, 0, 375, BSBookListTableCell::cellHeight()));
    auto book = std::make_shared<BookModel>();
    book->setTitle(text("书"));
    // Long enough not to fit two lines at this width, which the short cases above do not test.
    book->setBookDescription(
        text("<p><b>《呐喊》</b><br/>小说集，收《狂人日记》《孔乙己》《药》《故乡》"
             "《阿Q正传》《社戏》等十四篇，鲁迅的第一部小说集。</p>"));
    cell.setBook(book);
    cell.layoutIfNeeded();
    cell.bookView()->layoutIfNeeded();
    // A description longer than two lines fills both before it is cut.
    EXPECT_EQ(cell.bookView()->recommendation()->numberOfVisibleLines(), 2);
    // Only the beginning is compared, since where the cut falls depends on the font.
    EXPECT_TRUE(
        cell.bookView()->recommendation()->visibleText().startsWith(text("《呐喊》 小说集")));
}

TEST(BookListRow, ATableRowGivenNoFlagClearsTheBadgeOfItsLastBook) {
    BSBookListTableCell cell;
    cell.setIsShowBookZestReadTag(true);
    cell.setBook(books(1).front());
    ASSERT_TRUE(cell.bookView()->cover()->ribbonView());
    EXPECT_FALSE(cell.bookView()->cover()->ribbonView()->isHidden());
    cell.setIsShowBookZestReadTag(false);
    // A new object with another id, as when a row scrolls back in for a different book.
    cell.setBook(books(2).back());
    EXPECT_TRUE(cell.bookView()->cover()->ribbonView()->isHidden());
}

// The page width offered, then the cell width and the arrow expected for it.
struct ListCellCase {
    const char* device;
    double page;
    double width;
    bool arrow;
};

class BookListCells : public ::testing::TestWithParam<ListCellCase> {};

TEST_P(BookListCells, HalfThePageOnATabletAndTheArrowOnlyOnAPhone) {
    Device device(GetParam().device);
    // The phone uses the whole page, 375, and the tablet half of it, 704 / 2 = 352. The page
    // height of 900 plays no part: the result has the list view's own height.
    const QSizeF size = BSBookListCell::itemSizeInsize(QSizeF(GetParam().page, 900));
    EXPECT_EQ(size, QSizeF(GetParam().width, BookAtStoreListView::viewHeight()));
    BSBookListCell cell(QRectF(QPointF(), size));
    EXPECT_EQ(cell.shouldDrawArrow(), GetParam().arrow);
    EXPECT_EQ(cell.bookView()->arrow()->isHidden(), !GetParam().arrow);
    EXPECT_TRUE(cell.bookView()->shouldDrawTopLine());
    EXPECT_EQ(cell.bookView()->frame(), cell.contentView()->bounds());
    cell.setListCellPosition(1);
    EXPECT_EQ(cell.bookView()->listCellPosition(), 1);
    cell.layoutIfNeeded();
    cell.bookView()->layoutIfNeeded();
    // The text column ends before the arrow when it shows.
    const double side = ListCellStyle::isPad() ? 24 : 16;
    // The arrow takes its width plus one more side margin, and nothing when hidden.
    const double arrowRoom =
        GetParam().arrow ? cell.bookView()->arrow()->frame().width() + side : 0;
    // The phone expects 16 + arrow width + 16, the tablet just 24.
    EXPECT_DOUBLE_EQ(cell.bookView()->leftMargin(), side + arrowRoom);
}

INSTANTIATE_TEST_SUITE_P(Devices, BookListCells,
                         ::testing::Values(ListCellCase{"phone", 375, 375, true},
                                           ListCellCase{"tablet", 704, 352, false}));

TEST(BookListCell, ThePaperBadgeFollowsTheFlagAndGoesOnReuse) {
    Device device("phone");
    BSBookListCell cell(QRectF(0, 0, 375, 112));
    cell.setIsShowBookTag(true);
    cell.setBook(books(1).front());
    ASSERT_TRUE(cell.bookView()->cover()->ribbonView());
    EXPECT_FALSE(cell.bookView()->cover()->ribbonView()->isHidden());
    // Clearing the flag alone is not what is checked; the next book is what brings the ribbon in
    // line with it.
    cell.setIsShowBookTag(false);
    cell.setBook(books(2).back());
    EXPECT_TRUE(cell.bookView()->cover()->ribbonView()->isHidden());
    EXPECT_EQ(cell.book()->bookID(), 2);
}

// Builds id books and keeps the last, so the title carries the id too. The id must be at least 1,
// because back() on an empty list is undefined.
std::shared_ptr<BookModel> pricedBook(qint64 id, float price, float qvPrice) {
    auto book = books(int(id)).back();
    book->setAuthor(text("作者"));
    book->setPrice(price);
    book->setQvPrice(qvPrice);
    return book;
}

TEST(BookListPriceRow, BothPricesSideBySideJustAboveTheCoversBottom) {
    for (const char* name : {"phone", "tablet"}) {
        Device device(name);
        // Asked after the device override, as the answer depends on the device of this round.
        const bool pad = ListCellStyle::isPad();
        const double side = pad ? 24 : 16;
        const double width = pad ? 512 : 375;
        BSBookListPriceCell cell;
        cell.setFrame(QRectF(0, 0, width, BSBookListPriceCell::cellHeight()));
        // A row that has not been given a book shows no price at all.
        EXPECT_TRUE(cell.price()->isHidden());
        EXPECT_TRUE(cell.qvPrice()->isHidden());
        cell.setBook(pricedBook(1, 12.5f, 9.9f));
        cell.layoutIfNeeded();
        // Prices print with two decimals, so 12.5 becomes 12.50 and 9.9 becomes 9.90.
        EXPECT_EQ(cell.price()->text(), text("原价:12.50 Kora币"));
        EXPECT_EQ(cell.qvPrice()->text(), text("特价:9.90 Kora币"));
        EXPECT_TRUE(cell.price()->hasAttributedText()) << "struck through";
        EXPECT_EQ(cell.qvPrice()->textColor(), QEBConstants::themeMainColor());

        const QRectF cover = cell.cover()->frame();
        EXPECT_EQ(cover, QRectF(side, 16, QEBConstants::bookWidthInList(),
                                QEBConstants::bookHeightInList()));
        const double x = cover.right() + side;
        // The text column runs from the cover to the right margin and is split evenly between the
        // prices. With a cover 60 wide on the phone, x is 92 and t is 267, so each price gets
        // 133.5.
        const double t = width - x - side;
        const double line = pad ? 22 : 16;
        // The prices' lower edge lies 6 above the cover's bottom, whatever the line height.
        EXPECT_EQ(cell.price()->frame(), QRectF(x, cover.bottom() - line - 6, t / 2, line)) << name;
        EXPECT_EQ(cell.qvPrice()->frame(),
                  QRectF(x + t / 2, cover.bottom() - line - 6, t / 2, line));
        EXPECT_DOUBLE_EQ(cell.arrow()->frame().right(), width - side);
        EXPECT_DOUBLE_EQ(cell.arrow()->frame().center().y(), BSBookListPriceCell::cellHeight() / 2);
        EXPECT_EQ(cell.title()->text(), text("书1"));
        EXPECT_EQ(cell.title()->frame().left(), x);
        EXPECT_EQ(cell.title()->frame().width(), t);
        // Priced and plain rows share one height, so they can stand in the same list.
        EXPECT_EQ(BSBookListPriceCell::cellHeight(), BookAtStoreListView::viewHeight());
    }
}

TEST(BookListPriceRow, TheDiscountFormShowsOnlyThePricesItsHintNames) {
    Device device("phone");
    BSBookListPriceCell cell;
    cell.setFrame(QRectF(0, 0, 375, BSBookListPriceCell::cellHeight()));
    const auto first = pricedBook(1, 30, 18);
    // The hint is a comma-separated list of names. The match has to tell qvPrice from price: the
    // original price stays hidden here although "Price" occurs inside the other name.
    cell.updateBookInfo(first, QStringLiteral("author,qvPrice"));
    cell.layoutIfNeeded();
    const double x = cell.cover()->frame().right() + 16;
    EXPECT_TRUE(cell.price()->isHidden());
    EXPECT_FALSE(cell.qvPrice()->isHidden());
    EXPECT_EQ(cell.qvPrice()->text(), text("特价:18.00 Kora币"));
    // A price shown alone moves to the start of the text column instead of keeping its place in
    // the right half.
    EXPECT_EQ(cell.qvPrice()->frame().left(), x);

    // The same book with another hint changes nothing.
    cell.updateBookInfo(first, QStringLiteral("price"));
    EXPECT_TRUE(cell.price()->isHidden());
    EXPECT_FALSE(cell.qvPrice()->isHidden());

    // A reused row never keeps the last book's price.
    cell.updateBookInfo(pricedBook(2, 25, 5), QStringLiteral("price"));
    cell.layoutIfNeeded();
    EXPECT_FALSE(cell.price()->isHidden());
    // Alone, the original price appears without the label it has beside the special price, and
    // with a space at the end.
    EXPECT_EQ(cell.price()->text(), text("25.00 Kora币 "));
    EXPECT_TRUE(cell.qvPrice()->isHidden());
    EXPECT_EQ(cell.price()->frame().left(), x);

    cell.updateBookInfo(pricedBook(3, 8, 4), QStringLiteral("price,qvPrice"));
    cell.layoutIfNeeded();
    EXPECT_FALSE(cell.price()->isHidden());
    EXPECT_FALSE(cell.qvPrice()->isHidden());
    // With both named, the halves touch: the special price starts where the original one ends.
    EXPECT_DOUBLE_EQ(cell.qvPrice()->frame().left(), cell.price()->frame().right());
}

TEST(BookListPriceRow, TheSameBookAgainChangesNothingAnEqualCopyIsShown) {
    BSBookListPriceCell cell;
    const auto book = pricedBook(1, 10, 8);
    cell.setBook(book);
    book->setTitle(text("新书名"));
    cell.setBook(book);
    EXPECT_EQ(cell.title()->text(), text("书1"));
    // Same id and same prices as the first book, so only the pointer can tell the row that there
    // is something new to show.
    auto copy = pricedBook(1, 10, 8);
    copy->setTitle(text("新书名"));
    cell.setBook(copy);
    EXPECT_EQ(cell.title()->text(), text("新书名"));
    // A book without a cover address gets a cover drawn from its title.
    EXPECT_TRUE(cell.cover()->url().isEmpty());
    EXPECT_FALSE(cell.cover()->imgView()->image().isNull());
}

} // namespace

} // namespace storerowstest
