// The enterprise home's cells without a server: the sizes of the family by class name on the
// small phone and the tablet, the wrap-around step, the headline ticker (its steps, its edge
// cases, a drag of the list around it holding a step, removal stopping it), the headline cells,
// the category grid and its rows, the reading statistics, the recommended row and the book
// list cell.

#include "src/data/BookModel.h"
#include "src/enterprise/ToB_LCatalog.h"
#include "src/enterprise/store/QEBHeadLineScrollView.h"
#include "src/enterprise/store/QEBHeadLineView.h"
#include "src/enterprise/store/QEBImageTagGridCell.h"
#include "src/enterprise/store/ToB_LBookListStyleCell.h"
#include "src/enterprise/store/ToB_LGridCell.h"
#include "src/enterprise/store/ToB_LHeadLine.h"
#include "src/enterprise/store/ToB_LHeadLinesCell.h"
#include "src/enterprise/store/ToB_LHorizontalScrollBooksCell.h"
#include "src/enterprise/store/ToB_LPadHeadLinesCell.h"
#include "src/enterprise/store/ToB_LPadReadStatisticsCell.h"
#include "src/enterprise/store/ToB_LReadStatistic.h"
#include "src/enterprise/store/ToB_LReadStatisticsCell.h"
#include "src/store/BSBookCoverCell.h"
#include "src/store/BSBookSetTitleCell.h"
#include "src/store/BSCellClassTable.h"
#include "src/util/QEBConstants.h"
#include "src/util/qebHelper.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/Timer.h"
#include "platform/views/Application.h"
#include "platform/views/CollectionView.h"
#include "platform/views/EventInjector.h"
#include "platform/views/FlowLayout.h"
#include "platform/views/Image.h"
#include "platform/views/ScrollView.h"
#include "platform/views/Window.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace enterprisecellstest {

namespace {

// Takes UTF-8 bytes, so Chinese literals can be compared with label texts; QString::fromLatin1
// would garble them and is kept here for device and class names.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Events already queued are handled at the old time, then the test clock jumps and whatever that
// made due is handled. Without the first pass, work queued by the test body would first run at the
// later time and measure its delays from there.
void advance(qint64 ms) {
    testsupport::processEvents();
    testsupport::testClock().advance(ms);
    testsupport::processEvents();
}

// Puts the test on the named device for as long as the object lives. QEBConstants remembers the
// device type, so it must forget it on both changes. Otherwise a size or colour could still be
// worked out for the previous device.
class Device {
public:
    explicit Device(const char* name)
        : override_(QString::fromLatin1(name)) {
        // The override is a member and is already in force when this body runs, so the next
        // question about the device type is answered for the new device.
        QEBConstants::forgetDeviceType();
    }
    // This runs just before the override itself ends. Nothing asks for the type in between, so the
    // next reader finds the device that was current before.
    ~Device() { QEBConstants::forgetDeviceType(); }

private:
    platform::DeviceProfile::Override override_;
};

// Each call makes a new object. Two headlines with the same title are therefore different items
// wherever shared pointers are compared.
std::shared_ptr<ToB_LHeadLine> headLine(const char* title) {
    auto line = std::make_shared<ToB_LHeadLine>();
    line->setTitle(text(title));
    return line;
}

QList<std::shared_ptr<ToB_LHeadLine>> headLines(int count) {
    QList<std::shared_ptr<ToB_LHeadLine>> lines;
    for (int i = 0; i < count; ++i) {
        // The temporary byte array lives until the end of the whole expression, so the pointer
        // stays valid while headLine() copies the title into a QString.
        lines << headLine(QStringLiteral("通知%1").arg(i).toUtf8().constData());
    }
    return lines;
}

// Ids count from 100 and names from 0: catalogs(6) gives ids 100 to 105 and the names 分类0 to 分类5.
// A name thus tells the position in the list.
ToB_LGridCell::Catalogs catalogs(int count) {
    ToB_LGridCell::Catalogs list;
    for (int i = 0; i < count; ++i) {
        auto catalog = std::make_shared<ToB_LCatalog>();
        catalog->setCatId(100 + i);
        catalog->setCatName(QStringLiteral("分类%1").arg(i));
        list << catalog;
    }
    return list;
}

std::shared_ptr<BookModel> book(qint64 id, const QString& title = {}) {
    auto model = std::make_shared<BookModel>();
    model->setBookID(id);
    // An empty title is replaced by one made from the id, such as 书3 for id 3, so a book from this
    // helper is never untitled.
    model->setTitle(title.isEmpty() ? QStringLiteral("书%1").arg(id) : title);
    return model;
}

// The titles the ticker's rows show, row in view first.
QStringList rows(const QEBHeadLineScrollView& ticker) {
    return {ticker.lineView(0)->text(), ticker.lineView(1)->text()};
}

// A shown window holding a ticker 300 x 44 under a list that can be dragged.
struct TickerScene {
    TickerScene() {
        window->makeKeyAndVisible();
        list = new platform::ScrollView(QRectF(0, 0, 320, 480));
        list->setContentSize(QSizeF(320, 3000));
        window->addSubview(list);
        ticker = new QEBHeadLineScrollView(QRectF(10, 10, 300, 44));
        list->addSubview(ticker);
        // The injector works on the raw window pointer, so it can be set only once the window
        // exists. The window is declared before it among the members and is destroyed after it.
        injector = platform::EventInjector(window.get());
    }
    // Shows `items` and moves 0.4 s on, so that each later step() takes one 4 s step and the
    // 0.3 s scroll that follows it.
    void start(const QEBHeadLineScrollView::HeadLines& items) {
        ticker->setItems(items);
        advance(400);
    }
    // Meant for use after start(). From a standing start at 0 s the same call would end exactly at
    // 4 s, with the step just due and its scroll not yet finished.
    void step() { advance(QEBHeadLineScrollView::kStepIntervalMs); }

    // The scene owns the window alone; the list and the ticker are plain pointers to views placed
    // in it and are not deleted here.
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    platform::ScrollView* list = nullptr;
    QEBHeadLineScrollView* ticker = nullptr;
    platform::EventInjector injector;
};

} // namespace

TEST(EnterpriseCells, TheFamilySizesItsItemsByClassName) {
    // Some sizes follow from the screen width. The banner keeps 11/32 of it: 320 gives 110 and 768
    // gives 264. The tablet's book list cell takes half of 768. The paired tablet cells drop the
    // fraction: 40 per cent of 768 is 307.2, giving 307, and 60 per cent is 460.8, giving 460, so
    // together they take 767 and still fit one row.
    struct Case {
        const char* device;
        const char* cell;
        QSizeF size;
    };
    // The small phone is 320 points wide, the tablet 768; shelf covers are 108 / 136 high.
    const Case cases[] = {
        {"phone-small", "ToB_LScrollBannerCell", {320, 110}},
        {"phone-small", "ToB_LModuleTitleCell", {320, 44}},
        {"phone-small", "ToB_LBookListStyleCell", {320, 128}},
        {"phone-small", "ToB_LHeadLinesCell", {320, 44}},
        {"phone-small", "ToB_LGridCell", {320, 176}},
        {"phone-small", "ToB_LReadStatisticsCell", {320, 136}},
        {"phone-small", "NoSuchCell", {0, 0}},
        {"tablet", "ToB_LScrollBannerCell", {768, 264}},
        {"tablet", "ToB_LModuleTitleCell", {768, 44}},
        {"tablet", "ToB_LBookListStyleCell", {384, 160}},
        {"tablet", "ToB_LPadHeadLinesCell", {307, 224}},
        {"tablet", "ToB_LGridCell", {768, 100}},
        {"tablet", "ToB_LReadStatisticsCell", {768, 180}},
        {"tablet", "ToB_LPadReadStatisticsCell", {460, 224}},
    };
    const BSCellClassTable& table = BSCellClassTable::shared();
    for (const Case& c : cases) {
        Device device(c.device);
        // The screen size must be read while the Device is alive, because the table is given this
        // size and also has device-dependent heights.
        const QSizeF screen = platform::DeviceProfile::current().screenSize();
        EXPECT_EQ(table.itemSizeInsize(QString::fromLatin1(c.cell), screen), c.size)
            << c.device << " " << c.cell;
    }
    // The height is taken from the cover cell rather than written as a number, so the check holds
    // if the cover measures change. The grid cell, asked by show info with a null string, answers
    // an empty size on both devices.
    for (const char* device : {"phone-small", "tablet"}) {
        Device d(device);
        const QSizeF screen = platform::DeviceProfile::current().screenSize();
        // The row is as high as a cover item with its title line only.
        EXPECT_EQ(
            table.itemSizeInsize(QStringLiteral("ToB_LHorizontalScrollBooksCell"), screen),
            QSizeF(screen.width(),
                   BSBookCoverCell::itemSizeInsizeWithShowInfo(QStringLiteral("null")).height()));
        // The two tablet cells share a row: 60 and 40 per cent, both 224 high.
        EXPECT_EQ(table.itemSizeInsizeWithShowInfo(QStringLiteral("ToB_LGridCell"), QString()),
                  QSizeF(0, 0));
    }
}

TEST(EnterpriseCells, TheHomeMakesEachCellByItsNameAndAnUnknownNameGivesThePlainCell) {
    const BSCellClassTable& table = BSCellClassTable::shared();
    const QStringList names{
        "ToB_LScrollBannerCell",  "ToB_LModuleTitleCell",    "ToB_LHorizontalScrollBooksCell",
        "ToB_LBookListStyleCell", "ToB_LHeadLinesCell",      "ToB_LPadHeadLinesCell",
        "ToB_LGridCell",          "ToB_LReadStatisticsCell", "ToB_LPadReadStatisticsCell"};
    for (const QString& name : names) {
        EXPECT_TRUE(table.contains(name)) << name.toStdString();
        // The caller owns what make() returns, hence the unique_ptr.
        const std::unique_ptr<BSBasicCell> cell(table.cellClass(name).make());
        ASSERT_NE(cell, nullptr) << name.toStdString();
        // The name comes from Qt's meta object, which belongs to the dynamic type. A cell class
        // without its own Q_OBJECT would report its parent's name and fail here, as would a table
        // entry that makes the wrong class.
        EXPECT_EQ(QString::fromLatin1(cell->metaObject()->className()), name);
    }
    EXPECT_FALSE(table.contains(QStringLiteral("NoSuchCell")));
    // contains() tells an unknown name apart, while cellClass() still answers with a class that
    // can be made.
    const std::unique_ptr<BSBasicCell> plain(table.cellClass(QStringLiteral("NoSuchCell")).make());
    EXPECT_EQ(QString::fromLatin1(plain->metaObject()->className()), QStringLiteral("BSBasicCell"));
}

TEST(EnterpriseCells, TheItemAfterAnItemWrapsRound) {
    const QList<int> none;
    // An empty list has no item to answer with, so the result is an empty optional rather than a
    // default value such as 0.
    EXPECT_EQ(qebHelper::qeb_itemAfterItem(none, 1), std::nullopt);
    const QList<int> list{7, 8, 9};
    struct Case {
        int item;
        int after;
    };
    // 9 is last and wraps to 7. 42 is not in the list and also gives the first item, as if it
    // stood just before the list.
    const Case cases[] = {{7, 8}, {8, 9}, {9, 7}, {42, 7}};
    for (const Case& c : cases) {
        EXPECT_EQ(qebHelper::qeb_itemAfterItem(list, c.item), c.after) << c.item;
    }
    // A single item follows itself, which is what lets a ticker with one headline go on stepping.
    EXPECT_EQ(qebHelper::qeb_itemAfterItem(QList<int>{5}, 5), 5);
    // Shared objects compare by identity; nothing (a null object) answers the first.
    const auto lines = headLines(2);
    EXPECT_EQ(qebHelper::qeb_itemAfterItem(lines, std::shared_ptr<ToB_LHeadLine>()), lines[0]);
    // The new headline has the title of lines[0] but is another object, so it counts as not found
    // and gives the first item. A comparison by title would have found it and answered lines[1].
    EXPECT_EQ(qebHelper::qeb_itemAfterItem(lines, headLine("通知0")), lines[0]);
    EXPECT_EQ(qebHelper::qeb_itemAfterItem(lines, lines[1]), lines[0]);
}

TEST(EnterpriseCells, TheTickerMovesTheNextHeadlineUpEveryFourSeconds) {
    TickerScene scene;
    const auto lines = QList{headLine("A"), headLine("B"), headLine("C")};
    scene.start(lines);
    EXPECT_EQ(rows(*scene.ticker), (QStringList{"A", "B"}));
    EXPECT_EQ(scene.ticker->currentItem(), lines[0]);
    // start() left the clock at 400 ms, so this brings it to 3999 ms, one millisecond before the
    // first step.
    advance(QEBHeadLineScrollView::kStepIntervalMs - 401);
    EXPECT_EQ(rows(*scene.ticker), (QStringList{"A", "B"}));
    EXPECT_EQ(scene.ticker->scrollView()->contentOffset(), QPointF(0, 0));
    advance(401); // the step at 4 s and its scroll
    // Each pass checks the state left by the step before it and then takes the next one. The third
    // entry shows the wrap: with C in view the row below already holds A.
    for (const QStringList& expected : {QStringList{"B", "C"}, QStringList{"C", "A"},
                                        QStringList{"A", "B"}, QStringList{"B", "C"}}) {
        EXPECT_EQ(rows(*scene.ticker), expected);
        EXPECT_EQ(scene.ticker->currentItem()->title(), expected[0]);
        // The rows swapped and the strip jumped back: the next step again moves row 1 up.
        EXPECT_EQ(scene.ticker->scrollView()->contentOffset(), QPointF(0, 0));
        // Row 1 must wait one row height, 44, below the visible one, or the next scroll would
        // bring up the wrong part of the strip.
        EXPECT_EQ(scene.ticker->lineView(1)->frame().top(), 44);
        scene.step();
    }
}

TEST(EnterpriseCells, TheTickersEdgeCases) {
    {
        // One headline: both rows show it, and the steps go on.
        TickerScene scene;
        // start() is not used here, so the clock is still at 0 and the next call can stop in the
        // middle of a scroll.
        scene.ticker->setItems({headLine("独")});
        EXPECT_EQ(rows(*scene.ticker), (QStringList{"独", "独"}));
        // This ends at 4.1 s, 0.1 s into the 0.3 s scroll. The titles cannot show that a step
        // happened with a single headline, so the offset has to.
        advance(QEBHeadLineScrollView::kStepIntervalMs + 100);
        EXPECT_GT(scene.ticker->scrollView()->contentOffset().y(), 0);
        advance(400);
        EXPECT_EQ(rows(*scene.ticker), (QStringList{"独", "独"}));
    }
    {
        // None: blank rows, no current headline, the timer running.
        TickerScene scene;
        scene.start({});
        EXPECT_EQ(rows(*scene.ticker), (QStringList{"", ""}));
        EXPECT_EQ(scene.ticker->currentItem(), nullptr);
        // The test stops here if there is no timer, because the next line would dereference a null
        // pointer.
        ASSERT_TRUE(scene.ticker->scrollTimer());
        EXPECT_TRUE(scene.ticker->scrollTimer()->isValid());
        scene.step();
        EXPECT_EQ(rows(*scene.ticker), (QStringList{"", ""}));
    }
    {
        // An equal list (a new list of the same headlines) neither resets nor restarts.
        TickerScene scene;
        const auto lines = headLines(3);
        scene.start(lines);
        scene.step();
        // Holding the timer keeps the old one alive after the ticker lets go of it. It can then be
        // asked whether it is still valid, and a new timer cannot turn up at the same address and
        // pass for it.
        const std::shared_ptr<platform::Timer> timer = scene.ticker->scrollTimer();
        // Building the list from iterators gives it storage of its own, so it is equal because its
        // elements are the same objects and not because the two lists share data.
        scene.ticker->setItems(QList(lines.begin(), lines.end()));
        EXPECT_EQ(scene.ticker->scrollTimer(), timer);
        // One step was taken, so the second headline is current. A reset would have gone back to
        // lines[0].
        EXPECT_EQ(scene.ticker->currentItem(), lines[1]);
        // A different list starts again at its first headline.
        const auto other = headLines(2);
        // These are new objects, so the list differs from the old one even though its titles, 通知0
        // and 通知1, also occur there.
        scene.ticker->setItems(other);
        EXPECT_NE(scene.ticker->scrollTimer(), timer);
        EXPECT_FALSE(timer->isValid());
        EXPECT_EQ(scene.ticker->currentItem(), other[0]);
    }
}

TEST(EnterpriseCells, ADragOfTheListHoldsTheStepUntilTheListComesToRest) {
    TickerScene scene;
    scene.ticker->setItems({headLine("A"), headLine("B"), headLine("C")});
    advance(3000);
    // The finger goes down at 3 s and stays on past the step due at 4 s.
    scene.injector.drag(QPointF(160, 400), QPointF(160, 300), 2000, 10, 1, false);
    // Both conditions must hold, or the unchanged rows below would prove nothing about a drag
    // holding the step.
    ASSERT_TRUE(scene.list->isDragging());
    ASSERT_TRUE(platform::Application::shared().isTracking());
    // The clock is now at 5.5 s, well past the mark at 4 s, and the ticker has neither changed its
    // rows nor begun to scroll.
    advance(500);
    EXPECT_EQ(rows(*scene.ticker), (QStringList{"A", "B"}));
    EXPECT_EQ(scene.ticker->scrollView()->contentOffset(), QPointF(0, 0));
    scene.injector.touchUp(scene.injector.lastTouchIds().front());
    // Lifted slowly: no glide, the held step comes at once, and only one.
    ASSERT_FALSE(scene.list->isDecelerating());
    // The held step comes at 5.5 s, its scroll is over by 5.8 s, and the clock stops at 5.9 s.
    // That is the 5900 in the sum below.
    advance(400);
    EXPECT_EQ(rows(*scene.ticker), (QStringList{"B", "C"}));
    // The rhythm stays on the four-second marks: the next step is due at 8 s.
    advance(7999 - 5900);
    EXPECT_EQ(rows(*scene.ticker), (QStringList{"B", "C"}));
    // This passes 8 s and leaves time for the scroll, ending at 8.4 s. Had the interval been
    // counted afresh from the lift at 5.5 s, the next step would not be due before 9.5 s.
    advance(1 + 400);
    EXPECT_EQ(rows(*scene.ticker), (QStringList{"C", "A"}));
}

TEST(EnterpriseCells, RemovalStopsTheTickerAndTheSameListDoesNotStartItAgain) {
    TickerScene scene;
    const auto lines = headLines(3);
    scene.ticker->setItems(lines);
    const std::shared_ptr<platform::Timer> timer = scene.ticker->scrollTimer();
    // The ticker has to outlive its removal, since the same object is put back into the list
    // below.
    scene.ticker->removeFromSuperview();
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(scene.ticker->scrollTimer(), nullptr);
    scene.list->addSubview(scene.ticker);
    // The list equals the one already held, so setItems() changes nothing and makes no timer.
    // Being put back into a view does not start the ticker either.
    scene.ticker->setItems(lines);
    EXPECT_EQ(scene.ticker->scrollTimer(), nullptr);
    scene.step();
    EXPECT_EQ(scene.ticker->currentItem(), lines[0]);
    // Only a different list gets it going again, so a caller that puts a removed ticker back must
    // not count on handing it the same headlines.
    scene.ticker->setItems(headLines(2));
    EXPECT_TRUE(scene.ticker->scrollTimer() && scene.ticker->scrollTimer()->isValid());
}

TEST(EnterpriseCells, HeadlineCellsTickFiveOnAPhoneAndListSixOnATablet) {
    const auto seven = headLines(7);
    {
        Device device("phone");
        ToB_LHeadLinesCell cell(QRectF(0, 0, 375, 44));
        cell.setTitle(text("通知"));
        cell.setHeadLines(seven);
        EXPECT_EQ(cell.titleLabel()->text(), text("通知"));
        EXPECT_EQ(cell.titleLabel()->textColor(), QEBConstants::themeMainColor());
        // The cell itself keeps the shortened list, so headLines() does not give back all seven
        // that were set.
        EXPECT_EQ(cell.headLines(), seven.first(5));
        EXPECT_EQ(cell.scrollView()->items(), seven.first(5));
        // The layout is forced because the cell stands in no window here; the frame is read
        // straight afterwards.
        cell.setNeedsLayout();
        cell.layoutIfNeeded();
        // The ticker begins at 86, right of the title, and stops 16 short of the cell's right
        // edge: 375 - 16 - 86 leaves it 273 wide.
        EXPECT_EQ(cell.scrollView()->frame(), QRectF(86, 0, 375 - 16 - 86, 44));
    }
    Device device("tablet");
    struct Case {
        int count;
        int shown;
    };
    for (const Case c : {Case{7, 6}, Case{3, 3}}) {
        ToB_LPadHeadLinesCell cell(QRectF(0, 0, 307, 224));
        cell.setTitle(text("公告"));
        cell.setHeadLines(headLines(c.count));
        cell.setNeedsLayout();
        cell.layoutIfNeeded();
        // The tablet cell shows its headlines as a fixed list and has no ticker at all, so code
        // that handles both cells must expect a null scroll view.
        EXPECT_EQ(cell.scrollView(), nullptr);
        EXPECT_TRUE(cell.titleView()->indicator()->isHidden());
        EXPECT_EQ(cell.titleView()->titleLabel()->text(), text("公告"));
        // The six rows exist whatever the number of headlines; those without one are hidden, not
        // left out.
        ASSERT_EQ(cell.headLineLabels().size(), 6);
        for (int i = 0; i < 6; ++i) {
            ToB_LPadHeadLineLabel* row = cell.headLineLabels()[i];
            EXPECT_EQ(row->isHidden(), i >= c.shown) << c.count << " row " << i;
            if (i < c.shown) {
                EXPECT_EQ(row->textLabel()->text(), QStringLiteral("通知%1").arg(i));
            }
            // Hidden rows are laid out as well. Six rows of 30 under the 44 high title fill the
            // cell exactly: 44 + 180 = 224.
            EXPECT_EQ(row->frame(), QRectF(20, 44 + 30 * i, 307 - 40, 30));
        }
    }
}

TEST(EnterpriseCells, TheGridLaysCategoriesInRowsWithEqualGaps) {
    // Six categories at four a row make two rows with two tags in the last; nine at eight a row
    // make two rows with one.
    struct Case {
        const char* device;
        int count;
        QSizeF cell;
        int rows;
        int perRow;
        int shownInLast;
    };
    const Case cases[] = {
        {"phone", 6, {320, 176}, 2, 4, 2},
        {"tablet", 9, {768, 100}, 2, 8, 1},
    };
    for (const Case& c : cases) {
        Device device(c.device);
        ToB_LGridCell cell(QRectF(QPointF(), c.cell));
        cell.setItems(catalogs(c.count), nullptr);
        cell.setNeedsLayout();
        cell.layoutIfNeeded();
        ASSERT_EQ(cell.tagListViews().size(), c.rows) << c.device;
        const double rowHeight = c.cell.height() / c.rows;
        // The n + 1 gaps share the free width; every tag keeps 64 x 70, centred in its row.
        const double gap = (c.cell.width() - c.perRow * 64) / (c.perRow + 1);
        for (int r = 0; r < c.rows; ++r) {
            QEBImageTagHorizontalListView* row = cell.tagListViews()[r];
            row->setNeedsLayout();
            row->layoutIfNeeded();
            EXPECT_EQ(row->frame(), QRectF(0, r * rowHeight, c.cell.width(), rowHeight));
            // The last row also has its full number of tag views, which keeps its tags in line
            // with the columns above.
            ASSERT_EQ(row->tagViews().size(), c.perRow);
            for (int i = 0; i < c.perRow; ++i) {
                const QRectF tag = row->tagViews()[i]->frame();
                EXPECT_NEAR(tag.left(), gap + i * (64 + gap), 1e-9) << c.device << r << i;
                EXPECT_EQ(tag.size(), QSizeF(64, 70));
                EXPECT_NEAR(tag.center().y(), rowHeight / 2, 1e-9);
                const bool shown = r < c.rows - 1 || i < c.shownInLast;
                EXPECT_EQ(row->tagViews()[i]->isHidden(), !shown) << c.device << r << i;
            }
        }
        // The second row goes on where the first one ended: its first tag shows 分类4 on the phone
        // and 分类8 on the tablet.
        EXPECT_EQ(cell.tagListViews()[1]->tagViews()[0]->titleLabel()->text(),
                  QStringLiteral("分类%1").arg(c.perRow));
    }
}

TEST(EnterpriseCells, ATappedTagReportsItsCategoryUntilTheCellIsReused) {
    Device device("phone");
    platform::Window window;
    window.makeKeyAndVisible();
    auto* cell = new ToB_LGridCell(QRectF(0, 0, 320, 176));
    window.addSubview(cell);
    const auto list = catalogs(6);
    std::shared_ptr<ToB_LCatalog> tapped;
    cell->setItems(list, [&](const std::shared_ptr<ToB_LCatalog>& catalog) { tapped = catalog; });
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
    const QList<QEBImageTagHorizontalListView*> rowsBefore = cell->tagListViews();
    platform::EventInjector injector(&window);
    // Row 1, tag 1 at four tags a row is category 1 * 4 + 1 = 5.
    injector.tapView(cell->tagListViews()[1]->tagViews()[1]);
    EXPECT_EQ(tapped, list[5]);

    // The same list again rebuilds nothing; a hidden tag and a cleared block report nothing.
    tapped.reset();
    // The block is replaced even though the list is the same, so a new list is not needed to
    // change or clear the tap action.
    cell->setItems(QList(list.begin(), list.end()), nullptr);
    EXPECT_EQ(cell->tagListViews(), rowsBefore);
    // Tag 3 of row 1 would be category 7 of a list of six, so it is hidden. The row's handler is
    // called directly, and the index past the end must do no harm.
    cell->tagListViews()[1]->onTapTagView(cell->tagListViews()[1]->tagViews()[3]);
    // The block is set again so that the silence after prepareForReuse() is due to the reuse and
    // not to the null block given before.
    cell->setItems(list, [&](const std::shared_ptr<ToB_LCatalog>& catalog) { tapped = catalog; });
    cell->prepareForReuse();
    injector.tapView(cell->tagListViews()[0]->tagViews()[0]);
    EXPECT_EQ(tapped, nullptr);
}

TEST(EnterpriseCells, TheStatisticsShowTheHoursAndThePlaceholders) {
    struct Case {
        const char* device;
        qint64 hours;
        QString readerPicture;
        QString shown;
    };
    // Neither a missing picture nor a file address changes the reader's image: both cases must end
    // with the default avatar. Zero hours are shown as 0, not as a blank.
    const Case cases[] = {
        {"phone", 0, QString(), QStringLiteral("0")},
        {"tablet", 1234, QStringLiteral("file:///etc/passwd"), QStringLiteral("1234")},
    };
    const platform::Image avatar = platform::Image::named(QStringLiteral("DefaultAvatar_Big"));
    // If the avatar could not be loaded, comparing two null images later would pass without
    // showing anything.
    ASSERT_FALSE(avatar.isNull());
    for (const Case& c : cases) {
        Device device(c.device);
        const bool pad = QString::fromLatin1(c.device) == u"tablet";
        auto statistic = std::make_shared<ToB_LReadStatistic>();
        statistic->setTotalHours(c.hours);
        statistic->setModuleName(text("团队阅读"));
        statistic->setTopReader({{QStringLiteral("headPic"), c.readerPicture}});
        // The tablet cell derives from the phone cell, which lets both branches share one pointer
        // type and one set of checks.
        std::unique_ptr<ToB_LReadStatisticsCell> cell(
            pad ? new ToB_LPadReadStatisticsCell(QRectF(0, 0, 460, 224))
                : new ToB_LReadStatisticsCell(QRectF(0, 0, 375, 136)));
        cell->updateWithToB_LReadStatistic(statistic);
        cell->setNeedsLayout();
        cell->layoutIfNeeded();
        ToB_LReadStatisticsView* view = cell->statisticsView();
        EXPECT_EQ(view->readTimeLabel()->text(), c.shown);
        EXPECT_EQ(view->topReaderView()->imageView()->image().qimage(), avatar.qimage());
        EXPECT_EQ(view->topReadBookView()->titleLabel()->text(), text("团队爱读"));
        EXPECT_EQ(view->topReaderView()->titleLabel()->text(), text("团队之星"));
        EXPECT_EQ(view->readTotalTimeView()->titleLabel()->text(), text("阅读时长"));
        // The rectangle is in fractions of the image: 0.16 is cut off on the left and on the
        // right, and the full height is kept.
        EXPECT_EQ(view->topBookView()->contentsRect(), QRectF(0.16, 0, 0.68, 1));
        // Three tags in thirds of the width; the circle 80 (phone) or 90 (tablet) across.
        const double side = pad ? 90 : 80;
        // The width is taken from the view: 375 on the phone puts the tags at 0, 125 and 250, and
        // 460 on the tablet puts them at 0, about 153.3 and about 306.7.
        const double width = view->bounds().width();
        EXPECT_DOUBLE_EQ(view->topReaderView()->frame().left(), width / 3);
        EXPECT_DOUBLE_EQ(view->readTotalTimeView()->frame().left(), width * 2 / 3);
        EXPECT_EQ(view->topReaderView()->imageView()->frame().size(), QSizeF(side, side));
        // The cover stands 16 in from the circle's sides and reaches 20 past its bottom.
        EXPECT_EQ(view->topBookView()->frame(), QRectF(16, 20, side - 32, side));
        if (pad) {
            auto* padCell = static_cast<ToB_LPadReadStatisticsCell*>(cell.get());
            EXPECT_EQ(padCell->titleView()->titleLabel()->text(), text("团队阅读"));
            EXPECT_EQ(padCell->titleView()->frame(), QRectF(0, 0, 460, 44));
            // The title takes 44 and the statistics 180, the height of the tablet's plain
            // statistics cell, which together make the cell's 224.
            EXPECT_EQ(view->frame(), QRectF(0, 44, 460, 180));
        } else {
            EXPECT_EQ(view->frame(), QRectF(0, 0, 375, 136));
        }
    }
}

TEST(EnterpriseCells, TheRecommendedRowLimitsAndSpacesItsCovers) {
    // A limit of 0 means no limit: four books are all shown and none are reported as left over.
    // Otherwise there is more only when the list is longer than the limit, as with 8 books and a
    // limit of 6.
    struct Case {
        const char* device;
        int books;
        qint64 limit;
        int shown;
        bool more;
    };
    const Case cases[] = {
        {"phone", 8, 6, 6, true},
        {"phone", 3, 6, 3, false},
        {"tablet", 12, 10, 10, true},
        {"tablet", 4, 0, 4, false},
    };
    for (const Case& c : cases) {
        Device device(c.device);
        ToB_LHorizontalScrollBooksCell cell(QRectF(0, 0, 375, 200));
        ToB_LHorizontalScrollBooksCell::Books list;
        for (int i = 0; i < c.books; ++i) {
            list << book(i + 1);
        }
        // The limit is set before the books, so the number of items and the flag read below
        // already take it into account.
        cell.setMaxDisplayCount(c.limit);
        cell.setBooks(list);
        EXPECT_EQ(cell.collectionView()->numberOfItems(0), c.shown) << c.device << c.books;
        EXPECT_EQ(cell.isMoreBooks(), c.more);
        const double spacing = BSBookSetTitleCell::minimumInteritemSpacing();
        // Lines stand at half the usual spacing when books were left out.
        EXPECT_EQ(cell.minimumLineSpacingForSection(cell.collectionView(), nullptr, 0),
                  c.more ? spacing / 2 : spacing);
    }
    Device device("phone");
    ToB_LHorizontalScrollBooksCell cell(QRectF(0, 0, 375, 200));
    const ToB_LHorizontalScrollBooksCell::Books list{book(1), book(2)};
    cell.setBooks(list);
    std::shared_ptr<BookModel> tapped;
    cell.setDidSelectItemAction([&](const std::shared_ptr<BookModel>& b) { tapped = b; });
    cell.didSelectItem(cell.collectionView(), platform::IndexPath(0, 1));
    EXPECT_EQ(tapped, list[1]);
    // Reuse drops the block; the books stay.
    tapped.reset();
    cell.prepareForReuse();
    // The books are still there, so the index is valid, and the silence comes from the dropped
    // block alone.
    cell.didSelectItem(cell.collectionView(), platform::IndexPath(0, 0));
    EXPECT_EQ(tapped, nullptr);
    EXPECT_EQ(cell.books(), list);
}

TEST(EnterpriseCells, ABookWithoutACoverGetsOneDrawnWithItsTitle) {
    Device device("tablet");
    ToB_LBookListStyleCell cell(QRectF(0, 0, 384, 160));
    cell.setNeedsLayout();
    cell.layoutIfNeeded();
    auto plain = book(7, text("无封面"));
    plain->setAuthor(text("佚名"));
    // A description of nothing but white space counts as none, and the summary stays empty.
    plain->setBookDescription(QStringLiteral("  \n"));
    cell.setBook(plain);
    EXPECT_EQ(cell.book(), plain);
    ToB_LBookListStyleView* view = cell.bookView();
    EXPECT_EQ(view->titleLabel()->text(), text("无封面"));
    EXPECT_EQ(view->authorLabel()->text(), text("作者：佚名"));
    EXPECT_EQ(view->summaryLabel()->text(), QString());
    // The image is read straight after setBook() with no events handled in between, so the cover
    // has to be drawn within that call.
    const platform::Image drawn = view->coverView()->imgView()->image();
    ASSERT_FALSE(drawn.isNull());
    EXPECT_NE(drawn.qimage(),
              platform::Image::named(QStringLiteral("Placeholder_BookCover_Medium")).qimage());
    // The view is exactly as high as the cover: 6 above, 18 below.
    EXPECT_EQ(view->frame(), QRectF(0, 6, 384, 136));
    EXPECT_EQ(view->coverView()->frame(), QRectF(20, 0, 102, 136));
    // The same object again changes nothing.
    view->titleLabel()->setText(QString());
    cell.setBook(plain);
    EXPECT_EQ(view->titleLabel()->text(), QString());
}

} // namespace enterprisecellstest
