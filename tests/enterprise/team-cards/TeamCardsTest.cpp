// The team page's cards without a server: the recommended book model, its list row and the full
// column, the column card shown from replies, the favourite-books ring and legend drawn from
// replies, the bookworm podium and rows, and the reading-impressions boxes and bars.

#include "tests/enterprise/team-cards/TeamCardsSupport.h"

#include "src/data/BookModel.h"
#include "src/enterprise/team/BSReadingBookListTableCell.h"
#include "src/enterprise/team/BSTeamReadBookCoverCell.h"
#include "src/enterprise/team/TeamLoveToReadCell.h"
#include "src/enterprise/team/TeamPageOpener.h"
#include "src/enterprise/team/TeamReadBookBaseCellDelegate.h"
#include "src/enterprise/team/TeamReadBookListCell.h"
#include "src/enterprise/team/TeamReadBookModel.h"
#include "src/enterprise/team/TeamReadBookSenseCell.h"
#include "src/enterprise/team/TeamReadBookWormCell.h"
#include "src/enterprise/team/TeamReadBookWormEntry.h"
#include "src/enterprise/team/ToB_LMoreRecommendBooksVC.h"
#include "src/ui/QVPieChartDataItem.h"
#include "src/ui/RichTextLabelHelper.h"
#include "src/util/QEBConstants.h"

#include "platform/views/CollectionView.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Image.h"
#include "platform/views/TableView.h"

#include <QtGui/QTextCharFormat>

#include <gtest/gtest.h>

#include <cmath>

namespace teamcardstest {

using teamcardssupport::Device;
using teamcardssupport::PhoneStage;
using teamcardssupport::settle;
using teamcardssupport::text;

namespace {

// The row id is ten times the store id, so a reader that mixes up the two keys is caught: book 501
// has id 5010 and ebookId 501. The two shares are fractions of 1, and an omitted cover gives an
// empty picture address.
QVariantMap bookDic(qint64 id, const QString& name, const QString& cover = {}) {
    return {{QStringLiteral("id"), id * 10},
            {QStringLiteral("ebookId"), id},
            {QStringLiteral("ebookName"), name},
            {QStringLiteral("imageUrl"), cover},
            {QStringLiteral("reading"), 12},
            {QStringLiteral("readingPercent"), 0.456},
            {QStringLiteral("readed"), 3},
            {QStringLiteral("readedPercent"), 0.1},
            {QStringLiteral("created"), QStringLiteral("2016-05-03 14:20:00")}};
}

// Store ids run on from firstId without gaps, so with the default start row r holds book 501 + r.
// The tests on tapped rows count on this: row 2 must open 503.
QVariantList bookDics(int count, qint64 firstId = 501) {
    QVariantList books;
    for (int i = 0; i < count; ++i) {
        books << bookDic(firstId + i, QStringLiteral("推荐书%1").arg(i));
    }
    return books;
}

// Goes through the model's own array reader, so a column built from it holds the same objects a
// reply would give.
TeamReadBookModel::Books models(int count) {
    return TeamReadBookModel::initWithArray(bookDics(count));
}

// Counts the page's refreshes.
struct CountingOwner : TeamReadBookBaseCellDelegate {
    int refreshed = 0;
    void refreshTeamReadBookCell() override { ++refreshed; }
};

// A card laid out at the panel's width with a height of `height`.
template <class Cell>
void layOut(Cell& cell, double height) {
    // The frame is set first and the layout is then forced, so a test can read the frames of
    // subviews on the next line without turning the event loop.
    cell.setFrame(QRectF(0, 0, QEBConstants::slidePageWidth(), height));
    cell.layoutIfNeeded();
}

// The percent is on a scale of 0 to 100, unlike the reading shares in bookDic, which run from 0 to
// 1.
QVariantMap category(const QString& name, double percent) {
    return {{QStringLiteral("secondCatidName"), name}, {QStringLiteral("percent"), percent}};
}

// An invalid totalBook leaves the key out of the reply altogether, which lets a case tell an
// absent count from a count of 0. Code 0 marks a reply that succeeded.
QVariantMap scaleReply(const QVariantList& categories, const QVariant& totalBook = 88) {
    QVariantMap reply{{QStringLiteral("code"), 0}, {QStringLiteral("scaleList"), categories}};
    if (totalBook.isValid()) {
        reply.insert(QStringLiteral("totalBook"), totalBook);
    }
    return reply;
}

std::vector<double> ringValues(const TeamLoveToReadCell& cell) {
    std::vector<double> values;
    for (const auto& item : cell.ringView()->dataArr()) {
        values.push_back(item->value());
    }
    return values;
}

} // namespace

// ---- The recommended book model ----

TEST(TeamReadBookModel, ReadsEveryKeyAndShowsTheRecommendationDay) {
    const auto book = TeamReadBookModel::initWithDic(bookDic(30221713, QStringLiteral("书名")));
    EXPECT_EQ(book->i_d(), 302217130);
    EXPECT_EQ(book->ebookId(), 30221713);
    EXPECT_EQ(book->ebookName(), QStringLiteral("书名"));
    EXPECT_EQ(book->reading(), 12);
    // The tolerance accepts a share kept in single precision, where 0.456 has no exact value.
    EXPECT_NEAR(book->readingPercent(), 0.456, 1e-6);
    EXPECT_EQ(book->readed(), 3);
    EXPECT_EQ(book->created(), text("2016年05月03日"));

    struct Case {
        QVariant created;
        QString shown;
    };
    // Only a full date with a time is turned into a day. A bare date, other text or no value gives
    // an empty string rather than an error. The case one second before midnight must stay on 31
    // December, so a reading that shifts the time into another zone would show up here.
    const Case cases[] = {
        {QStringLiteral("2016-05-03 14:20:00"), text("2016年05月03日")},
        {QStringLiteral("2019-12-31 23:59:59"), text("2019年12月31日")},
        {QStringLiteral("2016-05-03"), QString()},
        {QStringLiteral("not a date"), QString()},
        {QVariant(), QString()},
    };
    for (const Case& c : cases) {
        // The key goes in only when the case has a value, so the last case tests a dictionary
        // without the key and not one that holds an invalid value.
        QVariantMap dic;
        if (c.created.isValid()) {
            dic.insert(QStringLiteral("created"), c.created);
        }
        EXPECT_EQ(TeamReadBookModel::initWithDic(dic)->created(), c.shown)
            << c.created.toString().toStdString();
    }
    // Missing and null keys read 0 or nothing.
    const auto empty =
        TeamReadBookModel::initWithDic({{QStringLiteral("reading"), QVariant::fromValue(nullptr)}});
    // This key is present but null, while the two read after it are absent. Both kinds end in the
    // same zero or empty value.
    EXPECT_EQ(empty->reading(), 0);
    EXPECT_EQ(empty->ebookId(), 0);
    EXPECT_TRUE(empty->ebookName().isEmpty());
}

TEST(TeamReadBookModel, AnArrayGivesOneModelPerDictionaryInOrder) {
    struct Case {
        const char* name;
        QVariant array;
        QList<qint64> ids;
    };
    // A value that is not a list gives no models: a single dictionary is not wrapped into a list
    // of one, and the text "[]" is not parsed. Inside a list, elements that are not dictionaries
    // are skipped and the rest keep their order, so 1, book 7, "b", book 8 gives 7 and 8.
    const Case cases[] = {
        {"three", bookDics(3), {501, 502, 503}},
        {"empty", QVariantList(), {}},
        {"a dictionary", bookDic(1, QStringLiteral("x")), {}},
        {"text", QStringLiteral("[]"), {}},
        {"with other elements",
         QVariantList{1, bookDic(7, QStringLiteral("a")), QStringLiteral("b"),
                      bookDic(8, QStringLiteral("c"))},
         {7, 8}},
    };
    for (const Case& c : cases) {
        QList<qint64> ids;
        for (const auto& book : TeamReadBookModel::initWithArray(c.array)) {
            ids << book->ebookId();
        }
        EXPECT_EQ(ids, c.ids) << c.name;
    }
}

// ---- The list row ----

TEST(BSReadingBookListTableCell, ShowsTheFiguresAsWholePerCents) {
    struct Case {
        qint64 reading;
        double readingShare;
        qint64 readed;
        double readedShare;
        const char* readingLine;
        const char* readedLine;
    };
    // The share is multiplied by 100 and shown without decimals: 0.456 gives 46. A tie goes to the
    // even neighbour, so 0.125, which is 12.5 per cent, shows 12 and not 13. The last share, half
    // a per cent, shows 0 in the same way.
    const Case cases[] = {
        {12, 0.456, 3, 0.1, "12人在读，占比46%", "3人读完，占比10%"},
        {40, 1, 0, 0, "40人在读，占比100%", "0人读完，占比0%"},
        {1, 0.125, 1, 0.005, "1人在读，占比12%", "1人读完，占比0%"},
    };
    // One row serves all the cases, as a reused table row would, so each setBook has to replace
    // the texts left by the book before.
    BSReadingBookListTableCell row;
    for (const Case& c : cases) {
        QVariantMap dic = bookDic(9, QStringLiteral("书"));
        dic[QStringLiteral("reading")] = c.reading;
        dic[QStringLiteral("readingPercent")] = c.readingShare;
        dic[QStringLiteral("readed")] = c.readed;
        dic[QStringLiteral("readedPercent")] = c.readedShare;
        row.setBook(TeamReadBookModel::initWithDic(dic));
        EXPECT_EQ(row.readingLab()->text(), text(c.readingLine));
        EXPECT_EQ(row.readedLab()->text(), text(c.readedLine));
        EXPECT_EQ(row.createdLab()->text(), text("推荐时间：2016年05月03日"));
    }
}

TEST(BSReadingBookListTableCell, IsAsHighAsTheShelfCoverWithItsMarginsOnEveryDevice) {
    struct Case {
        const char* device;
        double height;
    };
    const Case cases[] = {{"phone-small", 128}, {"phone", 156}, {"tablet", 156}};
    for (const Case& c : cases) {
        // The override lives for one pass of the loop. Its destructor forgets the cached device
        // type again, so the next height is worked out for the next device and not read from the
        // previous one.
        Device device(c.device);
        EXPECT_EQ(BSReadingBookListTableCell::cellHeight(), c.height) << c.device;
    }
}

TEST(BSReadingBookListTableCell, WithoutAPictureDrawsACoverWithTheTitle) {
    BSReadingBookListTableCell row;
    row.setFrame(QRectF(0, 0, 375, BSReadingBookListTableCell::cellHeight()));
    row.setBook(TeamReadBookModel::initWithDic(bookDic(9, QStringLiteral("无图之书"))));
    row.layoutIfNeeded();
    // With no address there is nothing to load, so the image expected on the next line must have
    // been made by the row itself.
    EXPECT_TRUE(row.cover()->url().isEmpty());
    ASSERT_FALSE(row.cover()->imgView()->image().isNull());
    // The drawn cover is not the placeholder picture.
    const platform::Image placeholder = platform::Image::named(
        QString::fromLatin1(BSReadingBookListTableCell::kPlaceholderImageName));
    // A cache key identifies the image data a QImage shares with its copies. Different keys
    // therefore show that the cover is not simply a copy of the named placeholder.
    EXPECT_NE(row.cover()->imgView()->image().qimage().cacheKey(), placeholder.qimage().cacheKey());

    // The same row now gets a book with a picture. Only the address taken over by the cover is
    // compared, so the test does not depend on a picture arriving.
    row.setBook(TeamReadBookModel::initWithDic(
        bookDic(9, QStringLiteral("有图之书"), QStringLiteral("https://127.0.0.1:1/c.png"))));
    EXPECT_EQ(row.cover()->url(), QUrl(QStringLiteral("https://127.0.0.1:1/c.png")));
}

TEST(BSReadingBookListTableCell, ALongTitleEndsAtTwoLinesAndAShortOnePullsTheLinesUp) {
    for (const char* name : {"phone-small", "tablet"}) {
        Device device(name);
        BSReadingBookListTableCell row;
        row.setFrame(QRectF(0, 0, 320, BSReadingBookListTableCell::cellHeight()));
        // The line height is measured from the row's own title label under the current device, so
        // the expected heights follow the font in use instead of fixed numbers.
        const double line = RichTextLabelHelper::lineHeight(*row.titleLab());

        row.setBook(TeamReadBookModel::initWithDic(bookDic(1, QStringLiteral("短"))));
        row.layoutIfNeeded();
        // The one-line title gives the base values. They are copied out as numbers because the
        // same row is laid out again with the long title, which moves these frames.
        const double oneLine = row.titleLab()->frame().height();
        const double readingTop = row.readingLab()->frame().top();

        // Two hundred wide characters cannot fit two lines at a width of 320, so the title has to
        // be cut.
        row.setBook(TeamReadBookModel::initWithDic(bookDic(1, QString(200, QChar(0x4E66)))));
        row.layoutIfNeeded();
        EXPECT_NEAR(oneLine, line, 1) << name;
        EXPECT_NEAR(row.titleLab()->frame().height(), 2 * line, 1) << name;
        // The detail lines hang from the bottom of the title: when it grows from one line to two,
        // they move down by exactly that one line. The tolerance of 1 allows for rounding to whole
        // units.
        EXPECT_NEAR(row.readingLab()->frame().top() - readingTop, line, 1) << name;
        // Each detail line hangs under the one before.
        EXPECT_LT(row.readingLab()->frame().bottom(), row.readedLab()->frame().top());
        EXPECT_LT(row.readedLab()->frame().bottom(), row.createdLab()->frame().top());
    }
}

// ---- The full column ----

TEST(ToB_LMoreRecommendBooksVC, ShowsEveryBookWithTheDeviceInsetAndOpensTheTappedOne) {
    struct Case {
        const char* device;
        double inset;
    };
    for (const Case& c : {Case{"phone", 16}, Case{"tablet", 24}}) {
        // The device is set before the stage is built. Locals are destroyed in reverse order, so
        // the stage is also taken down while the override still holds.
        Device device(c.device);
        PhoneStage stage;
        platform::NavigationController* navigation = stage.firstTab();
        ASSERT_NE(navigation, nullptr);
        // A QPointer turns null if the controller is deleted, so the assertion after settling
        // proves that the navigation controller kept the page alive.
        QPointer<ToB_LMoreRecommendBooksVC> list =
            new ToB_LMoreRecommendBooksVC(models(4), text("团队推荐"));
        navigation->pushViewController(list, false);
        // Runs pending events, moves the test clock on by 600 ms and runs events again, so timed
        // work started by the push is done before the page is examined. No real time is waited
        // for.
        settle(600);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->title(), text("团队推荐"));
        platform::TableView* table = list->tableView();
        ASSERT_EQ(table->numberOfRows(0), 4);
        for (int row = 0; row < 4; ++row) {
            // The table may have no cell for a row that is off the screen, so a null result is
            // skipped. The row count was asserted beforehand, which keeps the check of all four
            // rows independent of how many are visible.
            auto* cell = qobject_cast<BSReadingBookListTableCell*>(
                table->cellForRow(platform::IndexPath(0, row)));
            if (!cell) {
                continue; // below the screen
            }
            EXPECT_EQ(cell->separatorLineInset(), c.inset) << c.device;
            EXPECT_EQ(cell->book()->ebookId(), 501 + row);
            EXPECT_EQ(cell->frame().height(), BSReadingBookListTableCell::cellHeight());
        }
        // Selection is reported to the page directly instead of through an injected touch, so the
        // result does not depend on where the row lies on the screen.
        list->didSelectRow(table, platform::IndexPath(0, 1));
        settle(600);
        ASSERT_NE(navigation->topViewController(), list.data());
        // The opened page is recognised by its object name and its properties, so the test needs
        // no knowledge of its class. Row 1 must carry book 501 + 1 = 502.
        EXPECT_EQ(navigation->topViewController()->objectName(), QStringLiteral("BookSlideVC2"));
        EXPECT_EQ(navigation->topViewController()->property("bookId").toLongLong(), 502);
    }
}

// ---- The column card, from replies ----

TEST(TeamReadBookListCell, ShowsAtMostThreeRowsAndTheButtonOnlyForMore) {
    struct Case {
        int books;
        int rows;
        bool more;
        double fixedPart;
    };
    // The cases stand on both sides of the limit: three books fit without the button, the fourth
    // brings it. The fixed part then grows from 84 to 120, so 36 go to the button. With rows 156
    // high, four books give 120 + 3 * 156 = 588, and nine give the same.
    const Case cases[] = {
        {1, 1, false, 84}, {3, 3, false, 84}, {4, 3, true, 120}, {9, 3, true, 120}};
    for (const Case& c : cases) {
        TeamReadBookListCell card;
        CountingOwner owner;
        card.setDelegate(&owner);
        // Before a reply the card asks for no height, so the page shows no empty box while it
        // waits.
        EXPECT_EQ(card.getHeight(), 0);
        card.showColumn(0, QVariantMap{{QStringLiteral("bookList"), bookDics(c.books)},
                                       {QStringLiteral("columnName"), text("本月推荐")}});
        layOut(card, card.getHeight());
        // The card keeps two lists: the rows it shows, cut to three, and the whole column, which
        // the button later hands on to the full page.
        EXPECT_EQ(card.dataArr().size(), c.rows) << c.books;
        EXPECT_EQ(card.allDataArr().size(), c.books);
        EXPECT_EQ(card.isHasMoreData(), c.more);
        EXPECT_EQ(card.lookMoreButton()->isHidden(), !c.more);
        EXPECT_EQ(card.tableView()->numberOfRows(0), c.rows);
        EXPECT_DOUBLE_EQ(card.getHeight(),
                         c.fixedPart + c.rows * BSReadingBookListTableCell::cellHeight());
        // The table keeps three rows' height; the card cuts it.
        EXPECT_EQ(card.tableView()->frame().height(), 3 * BSReadingBookListTableCell::cellHeight());
        EXPECT_EQ(card.mainTitleView()->titleLab()->text(), text("本月推荐"));
        EXPECT_FALSE(card.mainTitleView()->titleLab()->isHidden());
        // One good reply asks the page for exactly one refresh, since the card's height has
        // changed from 0.
        EXPECT_EQ(owner.refreshed, 1);
    }
}

TEST(TeamReadBookListCell, AFailedOrEmptyReplyChangesNothingAndAMissingNameGivesTheDefault) {
    struct Case {
        const char* name;
        qint64 code;
        QVariant reply;
    };
    // The code outranks the body: a reply with an error code is dropped even though its list is
    // good. With code 0 the body must be a dictionary with a list that is not empty. The last case
    // has a name only, and that alone must not bring up the title.
    const Case cases[] = {
        {"server error", 5, QVariantMap{{QStringLiteral("bookList"), bookDics(2)}}},
        {"transport", 1, QVariant()},
        {"not a dictionary", 0, QVariantList{bookDics(2)}},
        {"empty list", 0, QVariantMap{{QStringLiteral("bookList"), QVariantList()}}},
        {"no list", 0, QVariantMap{{QStringLiteral("columnName"), text("空")}}},
    };
    for (const Case& c : cases) {
        TeamReadBookListCell card;
        CountingOwner owner;
        card.setDelegate(&owner);
        card.showColumn(c.code, c.reply);
        EXPECT_EQ(card.getHeight(), 0) << c.name;
        EXPECT_TRUE(card.dataArr().isEmpty()) << c.name;
        EXPECT_TRUE(card.mainTitleView()->titleLab()->isHidden()) << c.name;
    }
    // A later failure keeps the rows of the first success.
    TeamReadBookListCell card;
    // The column name is a number here, not text, so the title falls back to the default while the
    // books are still taken.
    card.showColumn(0, QVariantMap{{QStringLiteral("bookList"), bookDics(2)},
                                   {QStringLiteral("columnName"), 7}});
    EXPECT_EQ(card.mainTitleView()->titleLab()->text(), text("Quiva阅读推荐"));
    const double height = card.getHeight();
    // Two kinds of failure follow the success: an error code, then code 0 with a list of the wrong
    // type. Neither may clear the card, so a failed reload leaves the user with the books already
    // shown.
    card.showColumn(1, QVariant());
    card.showColumn(0, QVariantMap{{QStringLiteral("bookList"), QStringLiteral("none")}});
    EXPECT_EQ(card.getHeight(), height);
    EXPECT_EQ(card.dataArr().size(), 2);
}

TEST(TeamReadBookListCell, RowsOpenTheirBookAndTheButtonTheWholeColumn) {
    PhoneStage stage;
    platform::NavigationController* navigation = stage.firstTab();
    ASSERT_NE(navigation, nullptr);
    platform::ViewController* root = navigation->topViewController();
    TeamReadBookListCell card;
    QVariantList books = bookDics(4);
    // Only the store id of the second book is set to 0. Its row id stays 5020, so the check would
    // also catch a card that fell back on that id to open a page.
    QVariantMap zero = books[1].toMap();
    zero[QStringLiteral("ebookId")] = 0;
    books[1] = zero;
    card.showColumn(0, QVariantMap{{QStringLiteral("bookList"), books},
                                   {QStringLiteral("columnName"), text("员工必读")}});
    layOut(card, card.getHeight());

    // A book without a store id opens nothing.
    card.didSelectRow(card.tableView(), platform::IndexPath(0, 1));
    // Waiting matters for a check that nothing happens: a page opened with a delay would otherwise
    // be missed.
    settle(600);
    EXPECT_EQ(navigation->topViewController(), root);

    card.didSelectRow(card.tableView(), platform::IndexPath(0, 2));
    settle(600);
    platform::ViewController* detail = navigation->topViewController();
    ASSERT_NE(detail, root);
    EXPECT_EQ(detail->objectName(), QStringLiteral("BookSlideVC2"));
    EXPECT_EQ(detail->property("bookId").toLongLong(), 503);
    // Reading a property that was never set gives an invalid value, which counts as false. This
    // check therefore fails if the card forgets to pass the flag to the page.
    EXPECT_TRUE(detail->property("fromSpecialPrice").toBool());
    // Back to the root first, so that the page found on top after the button is pressed can only
    // come from the button.
    navigation->popToRootViewControllerAnimated(false);
    settle(600);

    // The full page gets the column's name and all four books, including the one without a store
    // id and the fourth, which the card itself does not show.
    card.lookMoreBtn();
    settle(600);
    auto* full = qobject_cast<ToB_LMoreRecommendBooksVC*>(navigation->topViewController());
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->displayTitle(), text("员工必读"));
    ASSERT_EQ(full->dataArr().size(), 4);
    EXPECT_EQ(full->dataArr().at(3)->ebookId(), 504);
}

TEST(TeamPageOpener, ATabletRevealsThePageFromTheFirstTabAsASlideInPanel) {
    // As on the phone, the device comes before the stage, so the stage is both built and taken
    // down as a tablet.
    Device device("tablet");
    // This stage has its second tab selected, while the page is looked for on the first tab's
    // first screen. A page opened from whichever tab is selected would not be found.
    teamcardssupport::TabletStage stage;
    TeamReadBookListCell card;
    card.showColumn(0, QVariantMap{{QStringLiteral("bookList"), bookDics(4)}});
    layOut(card, card.getHeight());
    card.didSelectRow(card.tableView(), platform::IndexPath(0, 0));
    settle(600);
    // On a tablet the page is revealed beside the first screen instead of being pushed, so it is
    // fetched from the stage and not from the top of a navigation stack.
    platform::ViewController* detail = stage.revealed();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->objectName(), QStringLiteral("BookSlideVC2"));
    EXPECT_EQ(detail->property("bookId").toLongLong(), 501);
    EXPECT_TRUE(detail->property("fromSpecialPrice").toBool());
}

// ---- The favourite-books ring ----

TEST(TeamLoveToReadCell, DrawsTheRingWithGapsAndTheLegendSlotsThatHoldACategory) {
    struct Case {
        const char* name;
        QVariantList categories;
        std::vector<double> values;
        std::vector<QColor> colours;
        std::vector<bool> slotsShown; // upper right, upper left, lower left, lower right
    };
    const QColor clear(Qt::transparent);
    const auto& c0 = TeamLoveToReadCell::colorArr();
    // Categories go into the ring last to first, each followed by a clear gap of 2, and the shares
    // shrink to make room for the gaps. For 60/40 two gaps take 4, leaving 96: 40 * 0.96 = 38.4
    // and 60 * 0.96 = 57.6. Five gaps take 10, so 30 becomes 27. A single category fills the ring
    // without a gap. The fifth category gets a clear piece and no legend slot, as there are four
    // of them.
    const Case cases[] = {
        {"one", {category(text("小说"), 100)}, {100}, {c0[0]}, {true, false, false, false}},
        {"60/40",
         {category(text("小说"), 60), category(text("历史"), 40)},
         {38.4, 2, 57.6, 2},
         {c0[1], clear, c0[0], clear},
         {true, true, false, false}},
        {"five",
         {category(text("a"), 30), category(text("b"), 25), category(text("c"), 20),
          category(text("d"), 15), category(text("e"), 10)},
         {9, 2, 13.5, 2, 18, 2, 22.5, 2, 27, 2},
         {clear, clear, c0[3], clear, c0[2], clear, c0[1], clear, c0[0], clear},
         {true, true, true, true}},
        {"not a dictionary skipped",
         {QStringLiteral("x"), category(text("小说"), 100), 3},
         {100},
         {c0[0]},
         {true, false, false, false}},
    };
    for (const Case& c : cases) {
        TeamLoveToReadCell card;
        card.resetData(scaleReply(c.categories));
        const auto& items = card.ringView()->dataArr();
        // This has to be an assertion that stops the test, because the loop below uses one index
        // for both lists.
        ASSERT_EQ(items.size(), c.values.size()) << c.name;
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_NEAR(items[i]->value(), c.values[i], 1e-4) << c.name << " " << i;
            // A colour with alpha 0 can still differ in its red, green and blue parts, so every
            // invisible colour is replaced by the same one before comparing.
            EXPECT_EQ(items[i]->color().alpha() == 0 ? clear : items[i]->color(), c.colours[i])
                << c.name << " " << i;
        }
        for (int slot = 0; slot < TeamLoveToReadCell::kLegendSlots; ++slot) {
            const auto& legend = card.legendSlot(slot);
            // The name, the coloured square and the per cent text of a slot appear and disappear
            // together; a leftover square beside an empty slot would fail here.
            EXPECT_EQ(!legend.title->isHidden(), c.slotsShown[std::size_t(slot)]) << c.name << slot;
            EXPECT_EQ(!legend.colorPiece->isHidden(), c.slotsShown[std::size_t(slot)]);
            EXPECT_EQ(!legend.percentage->isHidden(), c.slotsShown[std::size_t(slot)]);
        }
    }
}

TEST(TeamLoveToReadCell, TheLegendAndCentreShowNamesPerCentsAndTheBookCount) {
    struct Case {
        double percent;
        QVariant totalBook;
        const char* percentage;
        const char* description;
    };
    // Per cents are rounded to whole numbers with ties to the even one: 34.6 gives 35, 12.5 gives
    // 12 and 99.5 gives 100. A reply without a book count shows 0, and a category with a share of
    // 0 still gets its slot.
    const Case cases[] = {
        {34.6, 1200, "35%", "1200本"},
        {12.5, 7, "12%", "7本"},
        {99.5, QVariant(), "100%", "0本"},
        {0, 0, "0%", "0本"},
    };
    for (const Case& c : cases) {
        TeamLoveToReadCell card;
        card.resetData(scaleReply({category(text("管理"), c.percent)}, c.totalBook));
        EXPECT_EQ(card.legendSlot(0).title->text(), text("管理"));
        EXPECT_EQ(card.legendSlot(0).percentage->text(), text(c.percentage)) << c.percent;
        EXPECT_EQ(card.ringView()->titleLable()->text(), text("团队爱读"));
        EXPECT_EQ(card.ringView()->descriptionLable()->text(), text(c.description));
    }
    // The squares keep their colours: slot i shows colour i.
    TeamLoveToReadCell card;
    // This card has had no reply, so the colours must already be in place when it is built.
    for (int slot = 0; slot < TeamLoveToReadCell::kLegendSlots; ++slot) {
        EXPECT_EQ(card.legendSlot(slot).colorPiece->backgroundColor(),
                  TeamLoveToReadCell::colorArr()[std::size_t(slot)]);
    }
}

TEST(TeamLoveToReadCell, HasNoHeightUntilCategoriesArriveAndRedrawsOnlyForOtherOnes) {
    for (const char* name : {"phone-small", "phone", "tablet"}) {
        Device device(name);
        TeamLoveToReadCell card;
        CountingOwner owner;
        card.setDelegate(&owner);
        EXPECT_EQ(card.getHeight(), 0);
        // Three replies that bring no categories: no list at all, an empty list, and a good list
        // under an error code. After each of them the card must still take up no room.
        for (const QVariantMap& nothing :
             {QVariantMap{{QStringLiteral("code"), 0}}, scaleReply({}),
              QVariantMap{{QStringLiteral("code"), 2},
                          {QStringLiteral("scaleList"), QVariantList{category(text("a"), 100)}}}}) {
            card.resetData(nothing);
            EXPECT_EQ(card.getHeight(), 0) << name;
            EXPECT_TRUE(card.books().isEmpty());
        }
        const QVariantList two{category(text("小说"), 60), category(text("历史"), 40)};
        card.resetData(scaleReply(two));
        const double coverHeight = BSTeamReadBookCoverCell::itemSizeInsize(QSizeF()).height();
        EXPECT_EQ(coverHeight, QEBConstants::bookHeightInShelf() + 60);
        // The 177 is what lies above the covers: 32 + 121 + 24, the same sum that the cover row's
        // test expects as its top. Below it comes one row of covers, whose height depends on the
        // device's shelf.
        EXPECT_EQ(card.getHeight(), 177 + coverHeight) << name;
        // The six books do not come from the reply, which holds categories only. They are copies
        // of one built-in sample and appear once categories have arrived.
        ASSERT_EQ(card.books().size(), 6);
        for (const auto& book : card.books()) {
            EXPECT_EQ(book->bookID(), TeamLoveToReadCell::kSampleBookId);
            EXPECT_EQ(book->title(), text("移动社交电商：电子商务的下一个风口"));
            EXPECT_TRUE(book->isEBook());
        }
        // The guarded pointer turns null if the drawn view is deleted. With a plain pointer, a new
        // view placed at the old address could look like the old one in the comparisons below.
        const QPointer<platform::View> drawn = card.ringView()->pieLayerView();
        ASSERT_TRUE(drawn);
        // The same categories again: the ring is not drawn anew.
        card.resetData(scaleReply(two));
        EXPECT_EQ(card.ringView()->pieLayerView(), drawn.data());
        // Skipping the redraw must not cost the legend: both slots stay visible after the repeated
        // reply.
        EXPECT_FALSE(card.legendSlot(1).title->isHidden());
        // Other shares: drawn anew.
        card.resetData(scaleReply({category(text("小说"), 70), category(text("历史"), 30)}));
        EXPECT_NE(card.ringView()->pieLayerView(), drawn.data());
        // Six replies went in during this pass and five refreshes are expected, so one reply asks
        // for none. The check fixes the total, not which reply it is. It also means that at least
        // two of the three replies without categories do ask the page to lay out again.
        EXPECT_EQ(owner.refreshed, 5);
    }
}

TEST(TeamLoveToReadCell, TheCoverRowShowsSixTitledCoversThatOpenTheSampleBook) {
    PhoneStage stage;
    platform::NavigationController* navigation = stage.firstTab();
    ASSERT_NE(navigation, nullptr);
    platform::ViewController* root = navigation->topViewController();
    TeamLoveToReadCell card;
    card.resetData(scaleReply({category(text("小说"), 100)}));
    layOut(card, card.getHeight());
    platform::CollectionView* covers = card.collectionView();
    // The card's layout only places the collection view. Its own layout is forced as well, so that
    // the cell for the first cover exists when it is asked for.
    covers->layoutIfNeeded();
    EXPECT_EQ(covers->numberOfItems(0), 6);
    EXPECT_EQ(covers->frame().top(), 32 + 121 + 24);
    auto* first =
        qobject_cast<BSTeamReadBookCoverCell*>(covers->cellForItem(platform::IndexPath(0, 0)));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->bookView()->titleLbl()->text(), text("移动社交电商：电子商务的下一个风口"));
    EXPECT_TRUE(first->bookView()->authorLabel()->isHidden());
    EXPECT_EQ(first->frame().left(), 16);

    // Every cover opens the same sample book. The expected id is written out as a number here, so
    // a changed constant in the card does not slip through.
    for (int item = 0; item < 6; ++item) {
        card.didSelectItem(covers, platform::IndexPath(0, item));
        settle(600);
        platform::ViewController* detail = navigation->topViewController();
        ASSERT_NE(detail, root) << item;
        EXPECT_EQ(detail->property("bookId").toLongLong(), 30221713);
        EXPECT_TRUE(detail->property("fromSpecialPrice").toBool());
        // Without going back, the page opened by one cover would still be on top for the next, and
        // a cover that opens nothing would pass.
        navigation->popToRootViewControllerAnimated(false);
        settle(600);
    }
    // Past the covers: nothing.
    card.didSelectItem(covers, platform::IndexPath(0, 6));
    // Index 6 is one past the last of the six covers, the nearest value the card has to refuse.
    settle(600);
    EXPECT_EQ(navigation->topViewController(), root);
}

// ---- The bookworms ----

TEST(TeamReadBookWormEntry, ReadTimesCarryWholeHoursAndRoundMinutes) {
    struct Case {
        float hours;
        const char* shown;
    };
    // The fraction of the hour is multiplied by 60 and rounded: 150.33 leaves 19.8 minutes, shown
    // as 20. When rounding reaches 60 it is carried into the hours, so 2.999, with 59.94 minutes,
    // shows 3 hours 0 minutes instead of 2 hours 60. At the other end 1.0083 leaves about half a
    // minute, which falls to 0.
    const Case cases[] = {
        {150.33f, "150小时20分"}, {140.27f, "140小时16分"}, {138.33f, "138小时20分"},
        {132, "132小时0分"},      {78, "78小时0分"},        {0, "0小时0分"},
        {2.999f, "3小时0分"},     {0.5f, "0小时30分"},      {1.0083f, "1小时0分"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TeamReadBookWormEntry::readTimeText(c.hours), text(c.shown)) << c.hours;
    }
}

TEST(TeamReadBookWormCell, ShowsTheSampleRankingOnThePodiumAndInTheRows) {
    TeamReadBookWormCell card;
    CountingOwner owner;
    card.setDelegate(&owner);
    // The card fills itself with its built-in ranking, so no reply is needed. This has to come
    // before the table of places below, which copies the label texts while it is being built.
    card.reLoadData();
    layOut(card, card.getHeight());
    EXPECT_EQ(card.getHeight(), 420.5);
    EXPECT_EQ(card.mainTitleView()->titleLab()->text(), text("上周书虫"));
    struct Place {
        const char* ranking;
        const char* time;
        QString rankingShown;
        QString timeShown;
    };
    // The places are listed by rank, which is not their order on the screen: first is in the
    // middle, second on the left, third on the right, and the fourth and fifth are the rows below.
    const Place places[] = {
        {"上周冠军", "150小时20分", card.middleUserView()->rankingLab()->text(),
         card.middleUserView()->readTimeLab()->text()},
        {"第二名", "140小时16分", card.leftUserView()->rankingLab()->text(),
         card.leftUserView()->readTimeLab()->text()},
        {"第三名", "138小时20分", card.rightUserView()->rankingLab()->text(),
         card.rightUserView()->readTimeLab()->text()},
        {"4", "132小时0分", card.topRankView()->rankingLab()->text(),
         card.topRankView()->readTimeLab()->text()},
        {"5", "78小时0分", card.bottomRankView()->rankingLab()->text(),
         card.bottomRankView()->readTimeLab()->text()},
    };
    for (const Place& place : places) {
        EXPECT_EQ(place.rankingShown, text(place.ranking));
        EXPECT_EQ(place.timeShown, text(place.time));
    }
    // The crown is the champion's, who stands in the middle and higher.
    EXPECT_NE(card.middleUserView()->topImageView(), nullptr);
    EXPECT_EQ(card.leftUserView()->topImageView(), nullptr);
    EXPECT_LT(card.leftUserView()->frame().right(), card.middleUserView()->frame().left());
    EXPECT_GT(card.rightUserView()->frame().left(), card.middleUserView()->frame().right());
    // The second place stands 18 lower than the champion, since y grows downwards.
    EXPECT_EQ(card.leftUserView()->frame().top() - card.middleUserView()->frame().top(), 18);
    EXPECT_FALSE(card.middleUserView()->headView()->imgView()->image().isNull());
    EXPECT_FALSE(card.middleUserView()->nickNameLab()->text().isEmpty());
    // The button does nothing; the card never asks the page.
    card.lookMoreBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_EQ(owner.refreshed, 0);
}

TEST(TeamReadBookWormCell, KeepsItsFirstEntriesAndHidesPlacesWithoutOne) {
    // Repeats the first sample entry until the list is long enough, then cuts it to the wanted
    // count. This also gives lists longer or shorter than the sample, down to an empty one.
    auto entries = [](int count) {
        QVariantList list = TeamReadBookWormCell::sampleEntries();
        while (list.size() < count) {
            list << list.first();
        }
        return list.mid(0, count);
    };
    struct Case {
        int count;
        std::vector<bool> shown; // middle, left, right, top row, bottom row
    };
    // Places fill in rank order, so with three entries the podium is full and both rows are
    // hidden. A sixth entry stays in the card's data but has no view to show it.
    const Case cases[] = {
        {6, {true, true, true, true, true}},      {5, {true, true, true, true, true}},
        {3, {true, true, true, false, false}},    {1, {true, false, false, false, false}},
        {0, {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        TeamReadBookWormCell card;
        card.resetData(entries(c.count));
        EXPECT_EQ(card.dataArr().size(), c.count);
        // The order here must match the order of the expected flags, as both are read with the
        // same index.
        const platform::View* views[] = {card.middleUserView(), card.leftUserView(),
                                         card.rightUserView(), card.topRankView(),
                                         card.bottomRankView()};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(!views[i]->isHidden(), c.shown[std::size_t(i)]) << c.count << " " << i;
        }
    }
    // A second set changes nothing.
    TeamReadBookWormCell card;
    card.reLoadData();
    // The second list differs only in the champion's ranking text. If the card took it, the label
    // would read X.
    QVariantList other = entries(5);
    QVariantMap changed = other[0].toMap();
    changed[QStringLiteral("ranking")] = QStringLiteral("X");
    other[0] = changed;
    card.resetData(other);
    EXPECT_EQ(card.middleUserView()->rankingLab()->text(), text("上周冠军"));
    // One subview means that the second call did not lay another bar over the first.
    EXPECT_EQ(card.topRankView()->percentageView()->subviews().size(), 1u);
    // A non-dictionary place is hidden.
    TeamReadBookWormCell holes;
    // The entry at index 3 is the fourth place, shown in the upper row. The fifth must keep its
    // own row and not move up into the gap, so an entry's index alone decides where it is shown.
    QVariantList withHole = entries(5);
    withHole[3] = QStringLiteral("nobody");
    holes.resetData(withHole);
    EXPECT_TRUE(holes.topRankView()->isHidden());
    EXPECT_FALSE(holes.bottomRankView()->isHidden());
}

TEST(TeamReadBookWormRankView, TheBarIsTheWeeksShareOfTheTrackFromTheRowWidth) {
    struct Case {
        double hours;
        double share;
    };
    // The full track stands for the 168 hours of a week: 84 hours fill half of it and 42 a
    // quarter. Longer times stop at the full track and negative ones at 0, so the bar never leaves
    // its track.
    const Case cases[] = {{84, 0.5}, {168, 1}, {200, 1}, {0, 0}, {-3, 0}, {42, 0.25}};
    // The frame is narrower than, equal to and wider than the row width of 327 set below. The bar
    // must come out the same each time, because it is measured from the set width and not from the
    // frame.
    for (const double frameWidth : {200.0, 327.0, 600.0}) {
        for (const Case& c : cases) {
            TeamReadBookWormRankView row(QRectF(0, 0, frameWidth, 50));
            row.setRankViewWidth(327);
            row.setStrokeColor(QColor(166, 212, 243));
            row.updateHeadViewInfo({{QStringLiteral("readTime"), c.hours},
                                    {QStringLiteral("ranking"), QStringLiteral("4")}});
            row.layoutIfNeeded();
            ASSERT_NE(row.barLayer(), nullptr);
            EXPECT_EQ(row.trackWidth(), 327 - 115);
            const QRectF bar = row.barLayer()->path().boundingRect();
            // The track is 327 - 115 = 212 long, so 84 hours give a bar of 106.
            EXPECT_NEAR(bar.width(), c.share * 212, 1e-3) << c.hours << " " << frameWidth;
            // The path is the centre line of the bar. At 5 with a line width of 10, the stroke
            // covers the heights from 0 to 10.
            EXPECT_EQ(bar.top(), 5);
            EXPECT_EQ(row.barLayer()->lineWidth(), 10);
            EXPECT_EQ(row.barLayer()->strokeColor(), QColor(166, 212, 243));
        }
    }
    // The bar grows in over one second.
    TeamReadBookWormRankView row(QRectF(0, 0, 327, 50));
    row.setRankViewWidth(327);
    row.strokeChartWithReadTime(84);
    // The presentation value is what the running animation shows at this moment, so it starts near
    // 0 although the bar is headed for its full length.
    EXPECT_LT(row.barLayer()->presentationValue(QStringLiteral("strokeEnd")).toDouble(), 0.01);
    settle(500);
    const double half = row.barLayer()->presentationValue(QStringLiteral("strokeEnd")).toDouble();
    // The range is wide on purpose in its effect: at half time it accepts an eased movement as
    // well as an even one, but neither a bar that has not started nor one that is already
    // complete.
    EXPECT_GT(half, 0.2);
    EXPECT_LT(half, 0.8);
    // Together with the 500 ms above this makes 1100 ms, just past the end of the one-second
    // animation.
    settle(600);
    EXPECT_EQ(row.barLayer()->strokeEnd(), 1);
}

// ---- The reading impressions ----

TEST(TeamReadBookSenseView, ShowsTheSizeOfTheChangeBesideItsSign) {
    struct Case {
        double share;
        const char* shown;
        const char* sign;
    };
    // The text shows the size without a minus, with two decimals: -0.0995 becomes 9.95%. The
    // direction is left to the picture alone, and no change at all counts as up.
    const Case cases[] = {
        {-0.0995, "9.95%", "sign_down"}, {0, "0.00%", "sign_up"},      {0.099, "9.90%", "sign_up"},
        {0.09, "9.00%", "sign_up"},      {-1, "100.00%", "sign_down"},
    };
    TeamReadBookSenseView box(QRectF(0, 0, 114, 88), text("总书评数"));
    for (const Case& c : cases) {
        box.setDataInfo({{QStringLiteral("count"), 5}, {QStringLiteral("percentage"), c.share}});
        EXPECT_EQ(box.percentageLab()->text(), text(c.shown)) << c.share;
        // Equal cache keys mean that the box shows the very image data the named picture holds,
        // which settles the match without comparing pixels.
        EXPECT_EQ(box.imageView()->image().qimage().cacheKey(),
                  platform::Image::named(QString::fromLatin1(c.sign)).qimage().cacheKey())
            << c.share;
    }
}

TEST(TeamReadBookSenseView, ShowsTheCountWithASmallerUnit) {
    TeamReadBookSenseView box(QRectF(0, 0, 114, 88), text("总书评数"));
    box.setDataInfo({{QStringLiteral("count"), 112}, {QStringLiteral("percentage"), 0.09}});
    const platform::StyledText styled = box.contentLab()->attributedText();
    EXPECT_EQ(styled.text, text("112条"));
    EXPECT_EQ(platform::fontSize(box.contentLab()->font()), 22);
    // Stays 0 unless a format range covers exactly the unit, the one character after the three
    // digits of 112. If the unit were not styled separately, the check against 12 below would
    // fail.
    double unitSize = 0;
    for (const auto& range : styled.formats) {
        EXPECT_EQ(range.format.foreground().color(), QColor(32, 32, 32));
        if (range.start == 3 && range.length == 1 &&
            range.format.hasProperty(QTextFormat::FontPointSize)) {
            unitSize = range.format.fontPointSize();
        }
        // Qt keeps a font size in a text format either in points or in pixels, under different
        // properties, so the unit's size is looked for in both.
        if (range.start == 3 && range.length == 1 &&
            range.format.hasProperty(QTextFormat::FontPixelSize)) {
            unitSize = range.format.property(QTextFormat::FontPixelSize).toDouble();
        }
    }
    EXPECT_EQ(unitSize, 12);
    // Empty information counts as 0 and does not leave the former 112 standing.
    box.setDataInfo({});
    EXPECT_EQ(box.contentLab()->text(), text("0条"));
}

TEST(TeamReadBookSenseView, DrawsTheBorderLinesOfItsPlace) {
    struct Case {
        qint32 position;
        bool right;
    };
    // Each position draws its top, bottom and left lines, and only position 2 adds the right one.
    // Boxes in the positions 0, 1 and 2 side by side thus have one line between neighbours instead
    // of two.
    const Case cases[] = {{0, false}, {1, false}, {2, true}};
    for (const Case& c : cases) {
        TeamReadBookSenseView box(QRectF(0, 0, 114, 88), text("t"));
        box.setPositionType(c.position);
        EXPECT_FALSE(box.topLineView()->isHidden());
        EXPECT_FALSE(box.bottomLineView()->isHidden());
        EXPECT_FALSE(box.leftLineView()->isHidden());
        EXPECT_EQ(!box.rightLineView()->isHidden(), c.right) << c.position;
        // Another value keeps the lines as they are.
        box.setPositionType(7);
        // The unknown value is not stored either: the box still reports the place it was given
        // before.
        EXPECT_EQ(box.positionType(), c.position);
        EXPECT_EQ(!box.rightLineView()->isHidden(), c.right);
    }
}

TEST(TeamReadBookSenseCell, ShowsTheSampleAndKeepsItsFirstBars) {
    for (const char* name : {"phone", "tablet"}) {
        Device device(name);
        TeamReadBookSenseCell card;
        card.reLoadData();
        layOut(card, card.getHeight());
        EXPECT_EQ(card.getHeight(), 329);
        EXPECT_EQ(card.mainTitleView()->titleLab()->text(), text("阅读有感"));
        EXPECT_EQ(card.leftSenseView()->contentLab()->text(), text("112条"));
        EXPECT_EQ(card.middleSenseView()->percentageLab()->text(), text("9.90%"));
        EXPECT_EQ(card.rightSenseView()->percentageLab()->text(), text("9.95%"));
        EXPECT_EQ(card.bookReviewCountLab()->text(), text("书评123条"));
        EXPECT_EQ(card.firstDayLab()->text(), text("周一"));
        EXPECT_EQ(card.lastDayLab()->text(), text("周日"));
        // The side margin depends on the device, and the widths expected below are built from it.
        const double m = QString::fromLatin1(name) == u"tablet" ? 24 : 16;
        // With a panel 375 wide and the phone's margin of 16, the chart would get 375 - 48 - 100 =
        // 227.
        EXPECT_EQ(card.barChart()->chartWidth(), QEBConstants::slidePageWidth() - 3 * m - 100);
        EXPECT_EQ(card.barChart()->xDataArr().size(), 7);
        EXPECT_EQ(card.barChart()->xDataArr().first().toString(), text("星期一"));
        EXPECT_EQ(card.leftSenseView()->frame().width(),
                  (QEBConstants::slidePageWidth() - 2 * m) / 3);
        // A copy taken before the second set of data, so that it can be compared with the bars the
        // chart holds afterwards.
        const QVariantList firstBars = card.barChart()->chartDataArr();

        // Other data: the texts and boxes follow, the bars stay; two entries leave the right
        // box as it was and a fourth entry is ignored.
        card.resetData(
            {{QStringLiteral("totalData"),
              QVariantList{
                  QVariantMap{{QStringLiteral("count"), 7}, {QStringLiteral("percentage"), 0}},
                  QVariantMap{{QStringLiteral("count"), 8}, {QStringLiteral("percentage"), -0.5}}}},
             {QStringLiteral("weakData"), QVariantMap{{QStringLiteral("commentsCount"), 4}}},
             {QStringLiteral("weakChartData"),
              QVariantList{QVariantMap{{QStringLiteral("周日"), 3}}}}});
        EXPECT_EQ(card.leftSenseView()->contentLab()->text(), text("7条"));
        EXPECT_EQ(card.middleSenseView()->percentageLab()->text(), text("50.00%"));
        EXPECT_EQ(card.rightSenseView()->contentLab()->text(), text("112条"));
        // A key left out of the week's figures counts as 0, so the old 123 disappears. A box
        // without an entry in the totals behaves differently and keeps its former content, as the
        // check on the right box shows.
        EXPECT_EQ(card.bookReviewCountLab()->text(), text("书评0条"));
        EXPECT_EQ(card.commentsCountLab()->text(), text("评论4条"));
        EXPECT_EQ(card.notesCountLab()->text(), text("笔记0条"));
        EXPECT_EQ(card.barChart()->chartDataArr(), firstBars);

        QVariantList four;
        // The counts run from 100 to 103, so each entry can be told apart: the right box must show
        // the third, 102, and 103 must not push it out.
        for (int i = 0; i < 4; ++i) {
            four << QVariantMap{{QStringLiteral("count"), 100 + i},
                                {QStringLiteral("percentage"), 0.01}};
        }
        card.resetData({{QStringLiteral("totalData"), four}});
        EXPECT_EQ(card.rightSenseView()->contentLab()->text(), text("102条"));
    }
}

} // namespace teamcardstest
