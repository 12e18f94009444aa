// The catalogue segment of an EPUB book's side panel over real books: page numbers once the
// book is paginated (by the reading screen) and empty columns until then, the current entry,
// grey entries of a trial and elsewhere, indentation by level, traditional titles and the
// header with the book's title and author.

#include "reader-tools/EpubCatalogVC.h"
#include "reader-tools/NaviPointTableViewCell.h"
#include "reader-tools/ReadingBookInfoHeaderView.h"

#include "app/RXRightSlideChild.h"
#include "controller/bookshelf/read/OpenBookDelegate.h"
#include "controller/bookshelf/read/ReadBookViewController.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/Document.h"
#include "epub/Chapter.h"
#include "epub/NaviPoint.h"
#include "platform/components/RichTextLabel.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "tests/reader-tools/CatalogueSupport.h"
#include "tests/ui/ReaderThemeSupport.h"
#include "ui/RichTextLabelHelper.h"
#include "util/ChineseConverter.h"

#include <gtest/gtest.h>

namespace cataloguetest {

namespace {

using catalogue::pageColumn;
using catalogue::paragraphs;
using catalogue::RecordingScreen;
using catalogue::rowAt;
using epubtest::NavPoint;
using readertheme::chrome;
using sidepanel::Device;
using sidepanel::settle;
using sidepanel::Stage;
using Key = ReaderManager::ReaderColorKey;

// Three chapters, one top-level entry each.
std::vector<NavPoint> oneEntryPerChapter() {
    // The paths run c0, c1, c2 in the order of the bodies a test passes with them, so three bodies
    // give each entry a chapter of its own. A test that wants an entry without a chapter lists its
    // own paths instead.
    return {{QStringLiteral("Chapter One"), QStringLiteral("Text/c0.xhtml"), 1},
            {QStringLiteral("Chapter Two"), QStringLiteral("Text/c1.xhtml"), 2},
            {QStringLiteral("Chapter Three"), QStringLiteral("Text/c2.xhtml"), 3}};
}

// Shares one fixture between tests that need real page counts and tests that need just a parsed
// book. Font size and script mode live in the shared ReaderManager, so a change made in one test
// would reach the next unless TearDown undid it.
class CatalogueTest : public readertheme::ReaderThemeTest {
protected:
    // The font size is noted before a test can change it, and the page view records are emptied so
    // that a check on them sees what this test caused.
    void SetUp() override {
        ReaderThemeTest::SetUp();
        fontSize_ = ReaderManager::sharedManager().fontSizeType();
        platform::AnalyticsClient::pageViews().clearRecords();
    }
    void TearDown() override {
        // The reading screen goes first, so it is no longer alive while the shared settings are
        // put back below.
        reader_.reset();
        ReaderManager& reader = ReaderManager::sharedManager();
        // Set without a check, since one of the tests switches to traditional titles and may stop
        // early on a failed assertion.
        reader.setIsSimplifiedMode(true);
        // Tests that leave the font size alone do not reach the setter at all.
        if (reader.fontSizeType() != fontSize_) {
            reader.setFontSizeType(fontSize_);
        }
        ReaderThemeTest::TearDown();
    }

    // `book` opened by the reading screen and paginated whole; the screen's book.
    std::shared_ptr<EPub> paginatedByTheReadingScreen(const std::shared_ptr<BookModel>& book,
                                                      const QStringList& bodies,
                                                      const std::vector<NavPoint>& entries) {
        // The book's files must be on disk before the screen starts loading them.
        catalogue::writeBook(catalogue::folderOf(*book), bodies, entries);
        reader_ = std::make_unique<ReadBookViewController>(book);
        reader_->setDelegate(&shelf_);
        // The view has its phone-sized frame before loading starts, since the text is broken into
        // pages for a given area.
        reader_->view()->setFrame(QRectF(0, 0, 375, 667));
        reader_->startToLoad();
        // Polls for up to 30 seconds. The order of the conditions matters: the book is tested for
        // null before it is asked about its chapters, and the local shared pointer keeps it alive
        // while it is asked.
        const bool paginated = testsupport::waitUntil(
            [&] {
                std::shared_ptr<EPub> epub = reader_->epub();
                // The book's total is given once every chapter's place in it is known.
                return reader_->hasFinishedSetup() && epub &&
                       !epub->hasUncalculatedChapters(ReaderManager::sharedManager().readStyle()) &&
                       reader_->totalPageCount() > 1;
            },
            30000);
        // A non-fatal check, because gtest's ASSERT macros return without a value and cannot be
        // used in a function that returns one. The caller therefore has to assert that the book it
        // gets is not null.
        EXPECT_TRUE(paginated);
        // Runs still going (the pages around the place opened) report on the main thread.
        const bool idle = testsupport::waitUntil(
            [&] {
                // Operations report through the event loop, so events are handled on each poll
                // before the queues are counted.
                testsupport::processEvents();
                if (reader_->onLoadCalcQueue()->operationCount() > 0) {
                    return false;
                }
                // Besides the loading queue there is one queue per reading style. An entry may
                // hold a null queue, which counts as idle.
                for (const auto& [style, queue] : reader_->queueDict()) {
                    if (queue && queue->operationCount() > 0) {
                        return false;
                    }
                }
                return true;
            },
            30000);
        EXPECT_TRUE(idle);
        // An operation may end after the last poll handled its events but before it counted the
        // queue. One more pass delivers such a late report while the screen still exists.
        testsupport::processEvents();
        // The result shares ownership of the book, so a test can destroy the screen and go on
        // using the chapters and their page counts.
        return reader_->epub();
    }

    // Declared before reader_, so it is destroyed after the screen that has it as delegate.
    OpenBookDelegate shelf_;
    std::unique_ptr<ReadBookViewController> reader_;
    // The font size found at the start of the test. Tests derive other sizes from it, and TearDown
    // goes back to it.
    qint64 fontSize_ = 0;
};

// Runs one list through three openings: with pages in the current style, with none after a font
// change, and with the first style restored. As the same list object is reopened, the numbers have
// to be worked out at opening and not once at construction.
TEST_F(CatalogueTest, PageNumbersShowOncePaginatedAndGoWithTheStyleUntilPaginatedAgain) {
    Device device(false);
    const auto book = catalogue::bookModel(501, BookModel::SourceBought, QStringLiteral("Book"),
                                           QStringLiteral("Author"));
    // The two long chapters give the later entries start pages that differ from their row numbers.
    const std::shared_ptr<EPub> epub = paginatedByTheReadingScreen(
        book, {paragraphs(30), paragraphs(30), paragraphs(5)}, oneEntryPerChapter());
    ASSERT_TRUE(epub);
    // The screen's work is done; from here on nobody paginates.
    reader_.reset();
    const EPub::Chapters chapters = epub->chapterAry();
    ASSERT_EQ(chapters.size(), 3u);
    // The counts are read while the style they were made for is still in force, before the font
    // size changes below.
    const qint32 firstCount = chapters[0]->pageCount();
    const qint32 secondCount = chapters[1]->pageCount();
    // With one page per chapter the column would read 1, 2, 3, and page numbers could not be told
    // from chapter numbers.
    ASSERT_GT(firstCount, 1) << "a first chapter of several pages";

    Stage stage;
    RecordingScreen screen;
    // Filled in by openCatalogue and kept, because the test closes this panel and opens it again
    // twice.
    SSRNavigationController* panel = nullptr;
    EpubCatalogVC* list = catalogue::openCatalogue(stage, epub, &screen, &panel);
    EXPECT_TRUE(list->hasFinishedCalculation());
    EXPECT_EQ(list->bookPrePageCount(), 1u);
    // A chapter starts one page after the pages of the chapters before it. With counts of 4 and 5
    // the column reads 1, 5 and 10. The third chapter's own count plays no part.
    EXPECT_EQ(pageColumn(*list), (QStringList{QStringLiteral("1"), QString::number(firstCount + 1),
                                              QString::number(firstCount + secondCount + 1)}));

    // A larger font leaves every chapter without pages in the new style.
    ReaderManager& reader = ReaderManager::sharedManager();
    // The panel is closed and at rest before the font size changes, so what is checked afterwards
    // comes from a new opening.
    stage.container().popViewControllerAnimated(false);
    settle();
    reader.setFontSizeType(fontSize_ + 1);
    // Confirms that the new size has chapters without pages. Otherwise the empty columns expected
    // below would have no cause.
    ASSERT_TRUE(epub->hasUncalculatedChapters(reader.readStyle()));
    stage.open(panel, sidepanel::Side::Left);
    EXPECT_FALSE(list->hasFinishedCalculation());
    // Three empty strings, not an empty list: the rows stay and just lose their numbers.
    EXPECT_EQ(pageColumn(*list), (QStringList{QString(), QString(), QString()}));

    // Back to the paginated style: the numbers come back at the next opening.
    stage.container().popViewControllerAnimated(false);
    settle();
    // The pages made for the first size are still held by the book, so nothing has to be paginated
    // for the numbers to return.
    reader.setFontSizeType(fontSize_);
    stage.open(panel, sidepanel::Side::Left);
    EXPECT_EQ(pageColumn(*list).first(), QStringLiteral("1"));
}

// The book is parsed without a reading screen, so no step here gives its chapters pages.
TEST_F(CatalogueTest, AnUnpaginatedBookShowsEmptyPageColumns) {
    Device device(false);
    const auto book = catalogue::bookModel(502, BookModel::SourceBought, QStringLiteral("Book"),
                                           QStringLiteral("Author"));
    const auto epub = catalogue::parsedBook(book, {paragraphs(3), paragraphs(3), paragraphs(3)},
                                            oneEntryPerChapter());
    Stage stage;
    RecordingScreen screen;
    EpubCatalogVC* list = catalogue::openCatalogue(stage, epub, &screen);
    EXPECT_FALSE(list->hasFinishedCalculation());
    EXPECT_EQ(pageColumn(*list), (QStringList{QString(), QString(), QString()}));
    for (int row = 0; row < 3; ++row) {
        // An empty page column alone does not make an entry grey. The chapters are in the file, so
        // the rows stay enabled.
        EXPECT_FALSE(rowAt(*list, row)->disabled());
    }
}

// Phone and tablet differ in how the current row is coloured, so the whole sequence runs once for
// each. The second half of a pass checks that an unknown entry also clears the selection left by
// the first opening.
TEST_F(CatalogueTest, TheCurrentEntryIsSelectedAndReportedAsThePage) {
    for (const bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "tablet" : "phone");
        Device device(pad);
        // SetUp clears the records once per test, not per pass. Without this line the phone's
        // record would satisfy the check in the tablet pass.
        platform::AnalyticsClient::pageViews().clearRecords();
        const auto book = catalogue::bookModel(503, BookModel::SourceBought, QStringLiteral("Book"),
                                               QStringLiteral("Author"));
        const auto epub = catalogue::parsedBook(book, {paragraphs(3), paragraphs(3), paragraphs(3)},
                                                oneEntryPerChapter());
        Stage stage;
        RecordingScreen screen;
        // The list is put together here and not by openCatalogue, so that the current entry can be
        // set before the panel opens.
        auto* list = new EpubCatalogVC(epub->allNaviPoints(), book);
        list->setEpub(epub);
        list->setDelegate(&screen);
        list->setCurrNaviPoint(epub->allNaviPoints()[1]);
        SSRNavigationController* panel = stage.build({list}, sidepanel::Side::Left);
        stage.open(panel, sidepanel::Side::Left);
        // Section 0, row 1: the second of the three entries.
        EXPECT_EQ(list->tableView()->indexPathForSelectedRow(), platform::IndexPath(0, 1));
        NaviPointTableViewCell* current = rowAt(*list, 1);
        NaviPointTableViewCell* other = rowAt(*list, 0);
        ASSERT_NE(current, nullptr);
        EXPECT_TRUE(current->isCurrent());
        EXPECT_FALSE(other->isCurrent());
        // The two devices swap the colours. On a phone the title takes the accent colour over the
        // background colour; on a tablet the title takes the background colour over an accent
        // fill.
        EXPECT_EQ(current->titleLbl()->textColor(),
                  chrome(pad ? Key::ReaderColorKeyBackground : Key::ReaderColorKeyAccent));
        EXPECT_EQ(other->titleLbl()->textColor(), chrome(Key::ReaderColorKeyText));
        EXPECT_EQ(current->selectedBgColor(),
                  chrome(pad ? Key::ReaderColorKeyAccent : Key::ReaderColorKeyBackground));
        // Searches the whole record list, because other pages may have been reported before or
        // after this one.
        bool reported = false;
        for (const auto& record : platform::AnalyticsClient::pageViews().records()) {
            reported |= record.kind == platform::AnalyticsClient::Record::Kind::PageBegin &&
                        record.name == QString::fromUtf8(EpubCatalogVC::kPageViewName);
        }
        EXPECT_TRUE(reported);

        // An entry that is not among the rows selects nothing.
        stage.container().popViewControllerAnimated(false);
        // The panel has to be gone and at rest before the current entry changes, since the last
        // check is about what a new opening selects.
        RXRightSlide::hideSlideVCAnimated(stage.page(), false);
        settle();
        // A newly made entry with a path this book does not use, so neither the object nor its
        // path can match a row.
        auto stranger = std::make_shared<NaviPoint>(99, 0, QStringLiteral("x.xhtml"));
        stranger->setPointID(12345);
        list->setCurrNaviPoint(stranger);
        EXPECT_EQ(list->indexOfNaviPoint(stranger), EpubCatalogVC::kNotFound);
        stage.open(panel, sidepanel::Side::Left);
        // The first opening selected row 1, so an invalid path here also shows that the old
        // selection is not kept.
        EXPECT_FALSE(list->tableView()->indexPathForSelectedRow().isValid());
    }
}

// Four cases cross the kind of book with the kind of entry. The book's source decides what a tap
// on a grey entry does, while an entry whose chapter is present jumps in both kinds of book.
TEST_F(CatalogueTest, GreyEntriesAnswerTapsOnlyInATrial) {
    // The navigation file lists a chapter the file lacks (a trial's cut).
    const std::vector<NavPoint> entries = {
        {QStringLiteral("Chapter One"), QStringLiteral("Text/c0.xhtml"), 1},
        {QStringLiteral("Chapter Two"), QStringLiteral("Text/c1.xhtml"), 2},
        {QStringLiteral("Chapter Three"), QStringLiteral("Text/c9.xhtml"), 3}};
    // The fields after the source are the row tapped, the jumps and locked reports the screen
    // should record, and whether the tap closes the panel.
    struct Case {
        const char* name;
        qint32 source;
        int row;
        int jumps;
        int locked;
        bool closes;
    };
    // A grey entry in a trial reports the locked chapter and closes the panel without a jump. In a
    // bought book the same tap does nothing and the panel stays open.
    const Case cases[] = {
        {"trial, grey entry", BookModel::SourceTrial, 2, 0, 1, true},
        {"bought, grey entry", BookModel::SourceBought, 2, 0, 0, false},
        {"trial, entry in the file", BookModel::SourceTrial, 1, 1, 0, true},
        {"bought, entry in the file", BookModel::SourceBought, 1, 1, 0, true},
    };
    qint64 bookID = 510;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device device(false);
        // The number goes up before use, so the cases take 511 to 514 and no two share a book.
        const auto book = catalogue::bookModel(++bookID, c.source, QStringLiteral("Book"),
                                               QStringLiteral("Author"));
        // Two bodies for three entries: the entry that points to c9 has no chapter behind it.
        const auto epub = catalogue::parsedBook(book, {paragraphs(3), paragraphs(3)}, entries);
        Stage stage;
        RecordingScreen screen;
        SSRNavigationController* panel = nullptr;
        EpubCatalogVC* list = catalogue::openCatalogue(stage, epub, &screen, &panel);
        EXPECT_EQ(list->isTryRead(), c.source == BookModel::SourceTrial);
        // Row 2 is the grey one in each case, so its look is checked even when the tap goes to row
        // 1.
        NaviPointTableViewCell* grey = rowAt(*list, 2);
        ASSERT_NE(grey, nullptr);
        EXPECT_TRUE(grey->disabled());
        EXPECT_EQ(grey->titleLbl()->textColor(), chrome(Key::ReaderColorKeyDisabled));
        // A chapter that is missing from the file has no start page to show.
        EXPECT_TRUE(grey->pageLbl()->text().isEmpty());

        platform::EventInjector(&stage.window()).tapView(rowAt(*list, c.row));
        settle();
        EXPECT_EQ(int(screen.jumps.size()), c.jumps);
        // Chapters count from zero, so the tapped row 1 gives chapter 1 at position 0.
        if (c.jumps == 1) {
            EXPECT_EQ(screen.jumps.front(), std::make_pair(qint64(1), qint64(0)))
                << "the second chapter from its start";
        }
        EXPECT_EQ(screen.locked, c.locked);
        EXPECT_EQ(stage.isOpen(panel), !c.closes);
    }
}

// The entries are nested three deep, so rows 0, 1 and 2 have levels 0, 1 and 2. The deepest row is
// measured against the formulas, and the top row gives the indent of a single step.
TEST_F(CatalogueTest, TitlesAreIndentedByLevel) {
    const std::vector<NavPoint> entries = {
        {QStringLiteral("Part"),
         QStringLiteral("Text/c0.xhtml"),
         1,
         {{QStringLiteral("Chapter"),
           QStringLiteral("Text/c1.xhtml"),
           2,
           {{QStringLiteral("Section"), QStringLiteral("Text/c2.xhtml"), 3}}}}}};
    struct Case {
        bool pad;
        // The title's left edge at level 2, which is three indents: 3 * 16 = 48 on a phone and 3 *
        // 24 = 72 on a tablet.
        qreal x;
        // What the row loses to both margins and the page column at level 2: 4 * 16 + 64 = 128 on
        // a phone and 4 * 24 + 96 = 192 on a tablet. A phone row 375 wide would leave 247 for the
        // title.
        qreal narrower;
    };
    // x = (level + 1) I; width = row - (level + 2) I - W.
    for (const Case c : {Case{false, 48, 4 * 16 + 64}, Case{true, 72, 4 * 24 + 96}}) {
        SCOPED_TRACE(c.pad ? "tablet" : "phone");
        Device device(c.pad);
        const auto book = catalogue::bookModel(520, BookModel::SourceBought, QStringLiteral("Book"),
                                               QStringLiteral("Author"));
        const auto epub =
            catalogue::parsedBook(book, {paragraphs(2), paragraphs(2), paragraphs(2)}, entries);
        Stage stage;
        RecordingScreen screen;
        EpubCatalogVC* list = catalogue::openCatalogue(stage, epub, &screen);
        // The nested entries arrive as one flat list with parents before children, which is why
        // index 2 is the section.
        ASSERT_EQ(list->allNaviPoints().size(), 3u);
        ASSERT_EQ(list->allNaviPoints()[2]->level(), 2u);
        // Frames are read below, so pending layout has to be carried out first.
        stage.window().layoutIfNeeded();
        NaviPointTableViewCell* section = rowAt(*list, 2);
        ASSERT_NE(section, nullptr);
        const qreal row = section->bounds().width();
        EXPECT_EQ(row, list->tableView()->bounds().width());
        EXPECT_EQ(section->titleLbl()->frame().x(), c.x);
        EXPECT_EQ(section->titleLbl()->frame().width(), row - c.narrower);
        // The width used for measuring must equal the width the label really gets, or row heights
        // would not fit the wrapped text.
        EXPECT_EQ(section->labelWidthWithLevel(2), row - c.narrower);
        // The separator starts where the title starts, so it moves in with the level too.
        EXPECT_EQ(section->separatorLineInset(), c.x);
        EXPECT_EQ(section->titleLbl()->font().bold(), false);
        EXPECT_EQ(rowAt(*list, 0)->titleLbl()->font().bold(), true) << "the top level is bold";
        // Level 0 is one indent in, a third of the value for level 2: 16 on a phone, 24 on a
        // tablet.
        EXPECT_EQ(rowAt(*list, 0)->titleLbl()->frame().x(), c.x / 3);
        // The page column: W wide, I from the right edge.
        const qreal pageWidth = c.pad ? 96 : 64;
        // The title ends exactly where this column begins. On a phone row of 375 the column starts
        // at 375 - 64 - 16 = 295, and the title runs from 48 for 247 points, which also ends at
        // 295.
        EXPECT_EQ(section->pageLbl()->frame().x(), row - pageWidth - c.x / 3);
        EXPECT_EQ(section->pageLbl()->frame().width(), pageWidth);
    }
}

// Row heights are measured from the titles as stored, so switching the script changes the text of
// the rows but must leave their heights alone.
TEST_F(CatalogueTest, TraditionalTitlesKeepTheRowHeightsOfTheStoredTitles) {
    Device device(false);
    // Long enough to wrap on a phone.
    const QString longTitle =
        QStringLiteral("第一章 这个时候说话的人们发现书里的东西还没有开始说出来之前的故事");
    const std::vector<NavPoint> entries = {
        {longTitle, QStringLiteral("Text/c0.xhtml"), 1},
        {QStringLiteral("第二章 后来"), QStringLiteral("Text/c1.xhtml"), 2}};
    const auto book = catalogue::bookModel(530, BookModel::SourceBought, QStringLiteral("书"),
                                           QStringLiteral("作者"));
    const auto epub = catalogue::parsedBook(book, {paragraphs(2), paragraphs(2)}, entries);
    Stage stage;
    RecordingScreen screen;
    EpubCatalogVC* list = catalogue::openCatalogue(stage, epub, &screen);
    platform::TableView* table = list->tableView();
    const qreal width = table->bounds().width();
    // Kept from before the switch, to be compared with the heights after the reload.
    const qreal first = table->rectForRow(platform::IndexPath(0, 0)).height();
    const qreal second = table->rectForRow(platform::IndexPath(0, 1)).height();
    EXPECT_EQ(first, NaviPointTableViewCell::cellHeightForTitle(longTitle, 0, width));
    EXPECT_GT(first, second) << "the long title wraps";
    // In simplified mode the title is shown as the navigation file has it.
    EXPECT_EQ(rowAt(*list, 0)->titleLbl()->text(), longTitle);

    // This setting is shared by the whole program; TearDown turns it back.
    ReaderManager::sharedManager().setIsSimplifiedMode(false);
    // Gives the list the chance to handle the change before its rows are read.
    testsupport::processEvents();
    QString traditional = longTitle;
    // Converts the string in place, so it works on a copy and longTitle stays available for
    // comparison.
    ChineseConverter::converterToHKChinese(traditional);
    // If the conversion changed nothing, the next check would pass even when the list had not been
    // reloaded.
    ASSERT_NE(traditional, longTitle);
    // The row is fetched again, since a reload may put another cell in its place.
    EXPECT_EQ(rowAt(*list, 0)->titleLbl()->text(), traditional) << "reloaded at once";
    EXPECT_EQ(table->rectForRow(platform::IndexPath(0, 0)).height(), first);
    EXPECT_EQ(table->rectForRow(platform::IndexPath(0, 1)).height(), second);
}

// Builds a title whose height differs between the two widths, then checks that the list used the
// sheet's. The title is found by measuring, so the test does not depend on the metrics of a
// particular font.
TEST_F(CatalogueTest, RowsAreMeasuredForTheWidthTheSheetGivesThem) {
    // The tablet sheet is narrower than the screen the list was made for: a title that fits
    // one line across the screen wraps in the sheet.
    Device device(true);
    const qreal screenWidth = platform::DeviceProfile::current().applicationFrame().width();
    const qreal sheetWidth = RXRightSlideChild::requireWidth(platform::ViewController());
    // With equal widths no title could fit the one and wrap in the other, and the test would show
    // nothing.
    ASSERT_LT(sheetWidth, screenWidth);
    // A single letter has nowhere to wrap, so it gives the height of one line even at width 0. The
    // assertion after the loop would fail if it did not.
    const qreal oneLine = NaviPointTableViewCell::cellHeightForTitle(QStringLiteral("A"), 0, 0);
    // Words until the title no longer fits one line of the sheet.
    QString title = QStringLiteral("Extracts");
    // Stops at the first title that wraps, so the title is too long for the sheet by one word at
    // most. That leaves it room to fit the wider screen.
    while (NaviPointTableViewCell::cellHeightForTitle(title, 0, sheetWidth) == oneLine) {
        title += QStringLiteral(" word");
    }
    // The precondition of the whole test: the same title needs one line at the screen's width and
    // more at the sheet's.
    ASSERT_EQ(NaviPointTableViewCell::cellHeightForTitle(title, 0, screenWidth), oneLine);

    const auto book = catalogue::bookModel(550, BookModel::SourceBought, QStringLiteral("Book"),
                                           QStringLiteral("Author"));
    const auto epub =
        catalogue::parsedBook(book, {paragraphs(2)}, {{title, QStringLiteral("Text/c0.xhtml"), 1}});
    Stage stage;
    RecordingScreen screen;
    EpubCatalogVC* list = catalogue::openCatalogue(stage, epub, &screen);
    // The table gets its final width through layout and the end of the opening, so both come
    // before measuring.
    stage.window().layoutIfNeeded();
    settle();
    ASSERT_EQ(list->tableView()->bounds().width(), sheetWidth);
    EXPECT_EQ(list->tableView()->rectForRow(platform::IndexPath(0, 0)).height(),
              NaviPointTableViewCell::cellHeightForTitle(title, 0, sheetWidth));
    // A list still measured for the screen's width would report one line and fail here.
    EXPECT_GT(list->tableView()->rectForRow(platform::IndexPath(0, 0)).height(), oneLine);
    EXPECT_EQ(rowAt(*list, 0)->bounds().width(), sheetWidth);
}

// The header depends on the text there is: none without title and author, and no author label when
// the author is empty. Where there is a header, its height and its behaviour under scrolling are
// checked too.
TEST_F(CatalogueTest, TheHeaderShowsTitleAndAuthorAndStaysWhenPulledDown) {
    struct Case {
        const char* name;
        const char* title;
        const char* author;
        bool header;
        bool authorLabel;
    };
    const Case cases[] = {
        {"title and author", "书名", "作者", true, true},
        {"title only", "书名", "", true, false},
        {"neither", "", "", false, false},
    };
    qint64 bookID = 540;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device device(false);
        // This model serves to write and parse the file. Its title and author differ from the
        // cases' values, so they would show up if the list read them from here.
        const auto stored = catalogue::bookModel(++bookID, BookModel::SourceBought,
                                                 QStringLiteral("Stored"), QStringLiteral("A"));
        const auto epub = catalogue::parsedBook(
            stored, {paragraphs(2)}, {{QStringLiteral("One"), QStringLiteral("Text/c0.xhtml"), 1}});
        // An imported document keeps its title and author as they are, empty ones too.
        auto document = std::make_shared<Document>();
        document->setBookName(QString::fromUtf8(c.title));
        document->setAuthorName(QString::fromUtf8(c.author));
        auto book = std::make_shared<BookModel>();
        // The second model carries the document and nothing else, which lets empty strings reach
        // the list.
        book->setDoc(document);
        auto* list = new EpubCatalogVC(epub->allNaviPoints(), book);
        // Makes sure the case's texts arrived, so a missing header below is due to an empty title
        // and author.
        ASSERT_EQ(list->bkTitle(), QString::fromUtf8(c.title));
        ASSERT_EQ(list->author(), QString::fromUtf8(c.author));
        list->setEpub(epub);
        Stage stage;
        SSRNavigationController* panel = stage.build({list}, sidepanel::Side::Left);
        stage.open(panel, sidepanel::Side::Left);
        ReadingBookInfoHeaderView* header = list->headerView();
        ASSERT_EQ(header != nullptr, c.header);
        if (!header) {
            // Without a header the table must not hold one either, and the remaining checks have
            // nothing to look at.
            EXPECT_EQ(list->tableView()->tableHeaderView(), nullptr);
            continue;
        }
        EXPECT_EQ(list->tableView()->tableHeaderView(), header);
        EXPECT_EQ(header->authorLabel() != nullptr, c.authorLabel);
        // The height is measured from the lowest label, which is the author when there is one and
        // the title otherwise.
        platform::RichTextLabel* last =
            c.authorLabel ? header->authorLabel() : header->titleLabel();
        EXPECT_EQ(header->titleLabel()->frame().y(), ReadingBookInfoHeaderView::kPhoneTopInset);
        // The blank strip a label keeps under its text is subtracted first, so the bottom inset
        // counts from the text and not from the label's frame.
        EXPECT_DOUBLE_EQ(header->height(), last->frame().bottom() -
                                               RichTextLabelHelper::textBottomMargin(*last) +
                                               ReadingBookInfoHeaderView::kPhoneBottomInset);
        EXPECT_EQ(header->frame().height(), header->height());

        // The list passes the header its offset as it scrolls.
        struct Step {
            qreal offset;
            qreal contentY;
        };
        // The content's place is the smaller of the offset and 0. Pulled down by 40, the header
        // itself sits 40 points lower, and moving its content up by 40 keeps the texts in place on
        // the screen. Scrolled up by 30, the content stays at 0 and leaves with the rows.
        for (const Step step : {Step{-40, -40}, Step{0, 0}, Step{30, 0}}) {
            // No events are handled between this line and the check, so the header has to be told
            // during the call itself.
            list->tableView()->setContentOffset(QPointF(0, step.offset));
            EXPECT_EQ(header->contentView()->frame().y(), step.contentY) << step.offset;
        }
    }
}

} // namespace

} // namespace cataloguetest
