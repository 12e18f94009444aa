// The search in the book over a reading page: the chapter-by-chapter search with its pauses,
// the traditional keyword, the rows, the previous and next jumps with their messages, and a
// second search that must not file anything of the first.

#include "platform/components/InfiniteScroll.h"
#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Label.h"
#include "reader-tools/FTSearchKit.h"
#include "reader-tools/SearchResultCell.h"
#include "tests/reader-tools/SearchSupport.h"
#include "util/QEBConstants.h"

#include <gtest/gtest.h>

namespace searchscreentest {

namespace {

using platform::IndexPath;
using searchtest::Jump;
using searchtest::sentencesWith;
using searchtest::settle;

// Adds nothing to the shared fixture; GoogleTest takes the suite's name from this class.
class SearchScreen : public searchtest::SearchScreenTest {};

TEST_F(SearchScreen, ATraditionalKeyWordFindsTheSimplifiedText) {
    SearchInEpubVC* screen =
        open({QStringLiteral("<p>他们说这件事已经过去了。我们不再谈这件事。</p>")});
    search(QStringLiteral("這件事"));
    // The keyword is kept in its simplified form, which is what the chapter text contains.
    EXPECT_EQ(screen->keyWord(), QStringLiteral("这件事"));
    ASSERT_TRUE(waitForChapter(0));
    const QString text = chapterText(0);
    // The two matches stand in separate sentences, so each gives a result, and the first and last
    // index cover both.
    EXPECT_EQ(matchLocations(0), (std::vector<qint64>{text.indexOf(QStringLiteral("这件事")),
                                                      text.lastIndexOf(QStringLiteral("这件事"))}));
}

TEST_F(SearchScreen, RowsShowTheDigestInTraditionalCharactersWhenTheReaderDoes) {
    SearchInEpubVC* screen = open({QStringLiteral("<p>这是一个关于鲸鱼的故事。</p>")});
    search(QStringLiteral("鲸鱼"));
    ASSERT_TRUE(waitForChapter(0));
    settle();
    auto* row = qobject_cast<SearchResultCell*>(screen->tableView()->cellForRow(IndexPath(0, 0)));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->digestLabel()->text(), QStringLiteral("这是一个关于鲸鱼的故事。"));

    // The mode belongs to a shared manager and would outlast this test; the fixture's TearDown
    // sets it back to simplified.
    ReaderManager::sharedManager().setIsSimplifiedMode(false);
    settle();
    // The row is fetched again, since the change of mode may have given the table another cell for
    // this place.
    row = qobject_cast<SearchResultCell*>(screen->tableView()->cellForRow(IndexPath(0, 0)));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->digestLabel()->text(), QStringLiteral("這是一個關於鯨魚的故事。"));
    // The keyword, converted too, is still coloured.
    const platform::StyledText digest = row->digestLabel()->attributedText();
    ASSERT_EQ(digest.formats.size(), 1);
    // Six characters come before the converted keyword, which is two long. Colouring with the
    // simplified keyword would find nothing in the traditional digest.
    EXPECT_EQ(digest.formats[0].start, 6);
    EXPECT_EQ(digest.formats[0].length, 2);
    EXPECT_EQ(digest.formats[0].format.foreground().color(), QEBConstants::themeMainColor());
}

TEST_F(SearchScreen, ABookWithoutTheKeyWordIsSearchedToTheEndThenSaysSo) {
    SearchInEpubVC* screen =
        open({sentencesWith(QStringLiteral("cat"), 3), sentencesWith(QStringLiteral("dog"), 3),
              sentencesWith(QStringLiteral("cow"), 3)});
    search(QStringLiteral("whale"));
    // The message is the sign that the last chapter is done. The total stays at 0, so no chapter
    // fills another screenful and the search runs through all three without a pause.
    ASSERT_TRUE(testsupport::waitUntil([] { return hudStatus() == QStringLiteral("无搜索结果"); }));
    EXPECT_EQ(screen->progress(), 2);
    // A chapter without a match is still filed, with an empty list, and has its section in the
    // table. That is how a searched chapter is told from one not yet reached.
    EXPECT_EQ(screen->searchResults().size(), 3u);
    EXPECT_EQ(screen->tableView()->numberOfSections(), 3);
}

TEST_F(SearchScreen, TheSearchPausesAfterAChapterThatFillsAnotherScreenful) {
    SearchInEpubVC* screen =
        open({sentencesWith(QStringLiteral("whale"), 12), sentencesWith(QStringLiteral("whale"), 5),
              sentencesWith(QStringLiteral("whale"), 1)});
    // A list ten one-line rows high.
    platform::TableView* list = screen->tableView();
    const qreal row = SearchResultCell::cellHeightWithFTSearchResult(
        QLatin1String(SearchInEpubVC::kOneLineDigest), list->bounds().width());
    // Set before the search begins, because the pause depends on how many rows fit in the list.
    list->setFrame(QRectF(list->frame().topLeft(), QSizeF(list->bounds().width(), 10 * row)));
    // The divisions by 10 below rest on this count, so the test stops here if it differs.
    ASSERT_EQ(screen->resultCountPerPage(), 10);

    search(QStringLiteral("whale"));
    ASSERT_TRUE(waitForChapter(0));
    // Gives the second chapter time to start if the pause failed; without this wait the checks
    // below could pass too early.
    settle();
    EXPECT_EQ(screen->searchResults().at(0).size(), 12u);
    EXPECT_EQ(screen->searchResults().count(1), 0u) << "0 ÷ 10 differs from 12 ÷ 10: it waits";
    EXPECT_EQ(screen->progress(), 0);
    EXPECT_FALSE(screen->isSearching());

    // Scrolling to the end of the list runs the next chapter; 12 ÷ 10 equals 17 ÷ 10, so the
    // third follows on its own.
    platform::InfiniteScroll::of(list)->triggerInfiniteScrolling();
    // Waiting for the third chapter covers the second as well, since the chapters are searched in
    // order.
    ASSERT_TRUE(waitForChapter(2));
    EXPECT_EQ(screen->searchResults().at(1).size(), 5u);
    EXPECT_EQ(screen->searchResults().at(2).size(), 1u);
    EXPECT_EQ(screen->progress(), 2);
}

TEST_F(SearchScreen, ChoosingARowJumpsAndLaysTheNavigatorOverThePage) {
    SearchInEpubVC* screen = open({sentencesWith(QStringLiteral("whale"), 3)});
    // The capital differs from the text on purpose: the match ignores case, but the page must get
    // the keyword as typed.
    search(QStringLiteral("Whale"));
    ASSERT_TRUE(waitForChapter(0));
    settle();
    const std::vector<qint64> matches = matchLocations(0);
    ASSERT_EQ(matches.size(), 3u);

    screen->tableView()->selectRow(IndexPath(0, 1), false,
                                   platform::TableView::ScrollPosition::None);
    // The choice is reported by hand after the row is selected. The single jump expected below
    // also shows that selectRow doesn't report it a second time.
    screen->didSelectRow(screen->tableView(), IndexPath(0, 1));
    settle();
    // Section 0 is the chapter and row 1 its second match, so the jump carries that match's offset
    // in the chapter text.
    EXPECT_EQ(page()->chosen, (std::vector<Jump>{{0, matches[1]}}));
    EXPECT_EQ(page()->highlighted, QStringLiteral("Whale")) << "the keyword as searched";
    SearchResultNavigator* navigator = screen->resultNavigator();
    // The page lays the navigator over itself when it is told to go to the chapter; the screen
    // only supplies it.
    EXPECT_EQ(navigator->superview(), page()->view());
    // The chosen match is the second of three, so there is one to go to on either side.
    EXPECT_TRUE(navigator->nextButton()->isEnabled());
    EXPECT_TRUE(navigator->previousButton()->isEnabled());
    const QString title = screen->searchResults().at(0)[1]->title();
    // Tests for null and not for empty: a title that was filled with an empty string passes.
    EXPECT_FALSE(title.isNull()) << "the row's title was filled on display";

    // The middle button asks for the results again; the mask takes the navigator away.
    platform::EventInjector touches(window());
    touches.tapView(navigator->searchButton());
    settle(200);
    EXPECT_EQ(page()->reveals, 1);
    // A point near the top left, far from the buttons at the bottom centre, so the mask takes the
    // touch.
    touches.tap(QPointF(20, 100));
    settle(200);
    EXPECT_EQ(page()->navigatorRemovals, 1);
    EXPECT_EQ(navigator->superview(), nullptr);
    EXPECT_TRUE(screen->resultNavigator() == navigator) << "kept for the next choice";
}

TEST_F(SearchScreen, NextSkipsTheMatchesOnThePageShown) {
    SearchInEpubVC* screen = open({sentencesWith(QStringLiteral("whale"), 4)});
    search(QStringLiteral("whale"));
    ASSERT_TRUE(waitForChapter(0));
    const std::vector<qint64> matches = matchLocations(0);
    ASSERT_EQ(matches.size(), 4u);
    screen->didSelectRow(screen->tableView(), IndexPath(0, 0));
    settle();

    // The page on screen holds the first two matches.
    page()->shownChapter = 0;
    // The range runs from the chapter's start to just past the second match, as the keyword is
    // five units long. The next jump must therefore go to the third match, although the row chosen
    // was the first.
    page()->shownRange = platform::TextRange{0, matches[1] + 5};
    platform::EventInjector(window()).tapView(screen->resultNavigator()->nextButton());
    settle(200);
    // The navigator's buttons use the plain jump, which is recorded apart from the choice of a
    // row.
    EXPECT_EQ(page()->jumps, (std::vector<Jump>{{0, matches[2]}}));
    // The fourth match is still ahead, so the button stays usable.
    EXPECT_TRUE(screen->resultNavigator()->nextButton()->isEnabled());
}

TEST_F(SearchScreen, PreviousAndNextSayWhenThereIsNoFurtherMatch) {
    SearchInEpubVC* screen =
        open({sentencesWith(QStringLiteral("whale"), 2), sentencesWith(QStringLiteral("seal"), 2)});
    search(QStringLiteral("whale"));
    // The second chapter has no match but must have been searched, or next would go on searching
    // instead of reporting the end.
    ASSERT_TRUE(waitForChapter(1));
    const std::vector<qint64> matches = matchLocations(0);
    ASSERT_EQ(matches.size(), 2u);
    screen->didSelectRow(screen->tableView(), IndexPath(0, 0));
    settle();
    SearchResultNavigator* navigator = screen->resultNavigator();

    // On the page of the first match there is no earlier one.
    page()->shownRange = platform::TextRange{matches[0], 10};
    // A refused step shows the message and disables its own button, and sends no jump to the page.
    screen->ontapPreviousButton();
    EXPECT_EQ(hudStatus(), QStringLiteral("已经是第一条"));
    EXPECT_FALSE(navigator->previousButton()->isEnabled());
    EXPECT_TRUE(page()->jumps.empty());
    // Advances the test clock by three seconds, to give the message time to go before the next one
    // is expected.
    settle(3000);

    // On the page of the last match, with every chapter searched, there is no later one.
    page()->shownRange = platform::TextRange{matches[1], 10};
    screen->ontapNextButton();
    EXPECT_EQ(hudStatus(), QStringLiteral("已经是最后一条"));
    EXPECT_FALSE(navigator->nextButton()->isEnabled());
    // No chapter is left to search, so there is nothing to wait for.
    EXPECT_FALSE(screen->waitNext());
    settle(3000);

    // From there, previous goes back to the first match.
    screen->ontapPreviousButton();
    // The two refused steps recorded nothing, so this is the sole jump. It also brings back the
    // button that was disabled at the first match.
    EXPECT_EQ(page()->jumps, (std::vector<Jump>{{0, matches[0]}}));
    EXPECT_TRUE(navigator->previousButton()->isEnabled());
}

TEST_F(SearchScreen, NextRunsTheUnsearchedChaptersUntilAMatch) {
    SearchInEpubVC* screen =
        open({sentencesWith(QStringLiteral("whale"), 12), sentencesWith(QStringLiteral("seal"), 2),
              sentencesWith(QStringLiteral("whale"), 2)});
    platform::TableView* list = screen->tableView();
    const qreal row = SearchResultCell::cellHeightWithFTSearchResult(
        QLatin1String(SearchInEpubVC::kOneLineDigest), list->bounds().width());
    // Ten rows against twelve matches make the search pause after the first chapter, which leaves
    // two chapters for next to run.
    list->setFrame(QRectF(list->frame().topLeft(), QSizeF(list->bounds().width(), 10 * row)));
    search(QStringLiteral("whale"));
    ASSERT_TRUE(waitForChapter(0));
    settle();
    ASSERT_EQ(screen->progress(), 0) << "paused after the first chapter";
    const std::vector<qint64> matches = matchLocations(0);
    screen->didSelectRow(list, IndexPath(0, 11));
    settle();

    // The page holds the last match found so far, so next has no filed result to go to.
    page()->shownRange = platform::TextRange{matches[11], 10};
    screen->ontapNextButton();
    // The request is remembered while the search goes on, and the button is disabled until it is
    // answered.
    EXPECT_TRUE(screen->waitNext());
    EXPECT_FALSE(screen->resultNavigator()->nextButton()->isEnabled());
    ASSERT_TRUE(testsupport::waitUntil([this] { return !page()->jumps.empty(); }));
    const std::vector<qint64> later = matchLocations(2);
    ASSERT_EQ(later.size(), 2u);
    // The second chapter is searched and passed over because it has no match; the jump goes to the
    // first match of the third.
    EXPECT_EQ(page()->jumps, (std::vector<Jump>{{2, later[0]}}));
    EXPECT_FALSE(screen->waitNext());
    // The third chapter holds a second match, so next can be used again.
    EXPECT_TRUE(screen->resultNavigator()->nextButton()->isEnabled());
}

TEST_F(SearchScreen, ASecondSearchFilesNothingOfTheFirst) {
    QString many;
    for (int i = 0; i < 40; ++i) {
        // Forty times a hundred sentences make the first chapter long enough that its search is
        // still running when the second keyword is entered.
        many += sentencesWith(QStringLiteral("alpha"), 100);
    }
    SearchInEpubVC* screen = open({many + sentencesWith(QStringLiteral("beta"), 1),
                                   sentencesWith(QStringLiteral("alpha beta"), 2)});
    search(QStringLiteral("alpha"));
    ASSERT_TRUE(testsupport::waitUntil([screen] { return !screen->searchingKits().empty(); }));
    // A reference of our own keeps the kit alive after the screen lets go of it, so that its state
    // can still be read.
    const std::shared_ptr<FTSearchKit> first = screen->searchingKits().begin()->second;

    search(QStringLiteral("beta"));
    EXPECT_TRUE(first->isCancelled()) << "the running search of the first keyword stops";
    ASSERT_TRUE(waitForChapter(1));
    settle();

    // A search of the old keyword for the same chapter that still reports: nothing is filed.
    const auto stray = FTSearchKit::initWithKeyWord(QStringLiteral("alpha"), chapterText(1));
    // The tag is the chapter's index, so this kit reports for chapter 1 just as the screen's own
    // search did. Its keyword alone gives it away.
    stray->setTag(1);
    stray->setDelegate(screen);
    stray->beginSearchAtPage(1);
    ASSERT_TRUE(testsupport::waitUntil([&stray] { return stray->isFinished(); }));
    // The kit has finished, but its calls may have further effects on the screen, so these get
    // time to show.
    settle();

    for (const auto& [chapter, results] : screen->searchResults()) {
        for (const auto& result : results) {
            // Counts wouldn't be enough: both sentences of chapter 1 hold both words, so results
            // of the old keyword in place of the new would also number two.
            EXPECT_EQ(result->keyWord(), QStringLiteral("beta")) << "chapter " << chapter;
        }
    }
    EXPECT_EQ(screen->searchResults().at(0).size(), 1u);
    EXPECT_EQ(screen->searchResults().at(1).size(), 2u);
}

TEST_F(SearchScreen, ChangingTheTextCancelsTheRunningSearches) {
    QString many;
    for (int i = 0; i < 40; ++i) {
        many += sentencesWith(QStringLiteral("alpha"), 100);
    }
    SearchInEpubVC* screen = open({many, sentencesWith(QStringLiteral("alpha"), 1)});
    search(QStringLiteral("alpha"));
    ASSERT_TRUE(testsupport::waitUntil([screen] { return !screen->searchingKits().empty(); }));
    const std::shared_ptr<FTSearchKit> running = screen->searchingKits().begin()->second;
    // The new text is a prefix of the old keyword and would still match, so it is the edit itself
    // that must stop the search.
    screen->searchBarTextDidChange(screen->searchBar(), QStringLiteral("alph"));
    EXPECT_TRUE(running->isCancelled());
    // waitForChapter can't serve here, since it needs the list of running kits to become empty,
    // and the cancelled one stays in it.
    settle(1000);
    EXPECT_EQ(screen->searchingKits().size(), 1u) << "a cancelled search stays registered";
    // A cancelled kit tells its listener nothing, not even the end, so nothing prompts the screen
    // to go on to the second chapter.
    EXPECT_EQ(screen->searchResults().count(1), 0u) << "no further chapter starts";
}

} // namespace

} // namespace searchscreentest
