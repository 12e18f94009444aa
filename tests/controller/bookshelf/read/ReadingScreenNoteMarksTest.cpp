// The note marks of the reading screen's pages: which part of a note lies on a page, how
// overlapping notes merge, which mark a tap finds, where the tip buttons go, what the underlines
// leave out, and the rectangle of a note's mark.

#include "tests/controller/bookshelf/read/NoteMarksScreen.h"

#include "controller/bookshelf/read/NotePageLocationInfo.h"
#include "controller/bookshelf/read/RXNoteTipButton.h"
#include "epub/layout/KXAttributedTextContentView.h"
#include "epub/layout/KXCoreTextLayoutFrame.h"
#include "notes/BookStickNoteViewController.h"
#include "platform/core/DeviceProfile.h"
#include "platform/text/AttributedString.h"
#include "platform/views/MenuController.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace readingscreennotemarkstest {

using namespace notemarks;

namespace {

// Long chapters: many pages each.
QStringList longChapters() {
    // Chapter 0 has to fill at least three pages, since tests place notes on its second and third
    // page. The second chapter is there to hold a note that belongs to another chapter than the
    // page shown.
    return {paginationtest::paragraphsHtml(40), paginationtest::paragraphsHtml(40)};
}

using Marks = RXAttribtedTextView::NoteMarks;

// The range counts from the page's first character, not the chapter's: a note at chapter offset
// 205 on a page starting at 200 gives location 5.
platform::TextRange rangeOf(const Marks& marks, size_t i) {
    return marks.at(i)->rangeInPage();
}

} // namespace

// Asks the static function for the marks of one page, without going through the page the screen
// shows.
TEST(ReadingScreenNoteMarks, ANotesPartOfAPageIsMarked) {
    NoteMarksScreen at(6101, longChapters());
    ASSERT_TRUE(at.shown.open());
    Chapter& chapter = *at.chapter(0);
    ASSERT_GE(chapter.pageCount(), 3);
    // The middle one of at least three pages, so a note can run over either edge and still lie on
    // real text.
    const platform::TextRange page = pageRange(chapter, 1);
    const qint64 pl = page.location;
    const qint64 pn = page.length;
    // A note runs from start up to but not including end, in chapter offsets, and its mark is the
    // part shared with the page, moved to page offsets. With a page at 200 of length 300, a note
    // over 190 to 220 gives {0, 20} and one over 490 to 530 gives {290, 10}. A note that shares
    // nothing with the page gives no mark at all, rather than one of length zero.
    const struct {
        const char* what;
        qint64 start;
        qint64 end;
        std::optional<platform::TextRange> mark;
    } cases[] = {
        {"from the previous page: from the page start", pl - 10, pl + 20, {{0, 20}}},
        {"over the whole page", pl - 10, pl + pn + 10, {{0, qsizetype(pn)}}},
        {"ending before the page: no mark", pl - 40, pl - 5, std::nullopt},
        {"inside the page", pl + 5, pl + 25, {{5, 20}}},
        {"into the next page: to the page end",
         pl + pn - 10,
         pl + pn + 30,
         {{qsizetype(pn - 10), 10}}},
        {"starting after the page: no mark", pl + pn + 5, pl + pn + 20, std::nullopt},
    };
    // Each note is passed alone, so merging with a neighbour can't change the result.
    for (const auto& c : cases) {
        const Marks marks = RXAttribtedTextView::noteRangeInfosWithNotes(
            {at.noteOver(0, c.start, c.end)}, chapter, 1, {});
        if (!c.mark) {
            EXPECT_TRUE(marks.empty()) << c.what;
            continue;
        }
        // Stops the test before the first mark is read from an empty list.
        ASSERT_EQ(marks.size(), 1u) << c.what;
        EXPECT_EQ(rangeOf(marks, 0), *c.mark) << c.what;
    }
}

// Notes over 5 to 20 and 15 to 30 share characters 15 to 19 and become one mark over 5 to 30,
// which is {5, 25}. Notes over 40 to 50 and 50 to 60 only meet at 50, which belongs to the second
// alone, so they stay apart.
TEST(ReadingScreenNoteMarks, OverlappingOwnNotesMakeOneMarkAndTouchingOnesTwo) {
    NoteMarksScreen at(6102, longChapters());
    ASSERT_TRUE(at.shown.open());
    Chapter& chapter = *at.chapter(0);
    const qint64 pl = pageRange(chapter, 1).location;
    const auto first = at.noteOver(0, pl + 5, pl + 20);
    const auto second = at.noteOver(0, pl + 15, pl + 30);
    const auto touchingA = at.noteOver(0, pl + 40, pl + 50);
    const auto touchingB = at.noteOver(0, pl + 50, pl + 60);
    // Only the later note of the merged pair gets text. A mark that asked just its first note
    // would report none.
    second->setNoteContent(QStringLiteral("text"));

    const Marks marks = RXAttribtedTextView::noteRangeInfosWithNotes(
        {first, second, touchingA, touchingB}, chapter, 1, {});

    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(rangeOf(marks, 0), (platform::TextRange{5, 25}));
    // The merged mark keeps both notes in order of their start, and the first of them is the one
    // it belongs to.
    EXPECT_EQ(marks[0]->notes(), (NotePageLocationInfo::Notes{first, second}));
    EXPECT_EQ(marks[0]->belongedNote(), first);
    // The second note brings the text.
    EXPECT_TRUE(marks[0]->hasNoteContent());
    EXPECT_EQ(rangeOf(marks, 1), (platform::TextRange{40, 10}));
    EXPECT_EQ(rangeOf(marks, 2), (platform::TextRange{50, 10}));
    EXPECT_FALSE(marks[1]->hasNoteContent());
}

// Builds three nested notes: imported over 40 to 80, own over 50 to 70, imported over 52 to 68.
// Marks are merged per origin, so the tap has two marks to choose from at the same point.
TEST(ReadingScreenNoteMarks, OwnAndImportedNotesOnTheSameWordsStayTwoMarksAndTheTapFindsTheOwn) {
    NoteMarksScreen at(6103, longChapters());
    ASSERT_TRUE(at.shown.open());
    RXAttribtedTextView& page = at.page();
    ASSERT_EQ(page.chapterIdx(), 0);
    // The imported note starts first, so it is the first mark met under the finger; the own
    // note lies on words it covers.
    const auto imported = at.addImported(at.noteOver(0, 40, 80));
    const auto own = at.addOwn(at.noteOver(0, 50, 70));
    // Lies within both earlier notes, so it shows which one it joins: it must go to the imported
    // mark and leave the own mark with a single note.
    const auto alsoImported = at.addImported(at.noteOver(0, 52, 68));

    // The imported notes merge with each other, never with the own one.
    const Marks& marks = page.noteSelectionRanges();
    // The marks come in order of their start, the imported one at 40 before the own one at 50.
    // Mixing the origins would give one mark, and not merging the imported notes would give three.
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_TRUE(marks[0]->isImported());
    EXPECT_EQ(marks[0]->notes(), (NotePageLocationInfo::Notes{imported, alsoImported}));
    EXPECT_FALSE(marks[1]->isImported());
    EXPECT_EQ(marks[1]->belongedNote(), own);

    ASSERT_FALSE(page.noteRect(*own).isEmpty());
    // On a character of the own note's words, which the imported mark covers too.
    const QPointF middle =
        page.frameOfCharacterAtIndex(marks[1]->rangeInPage().location + 3).center();
    // The point is on character 53, which all three notes cover. Returning the first mark that
    // contains the point would give the imported one, so the own mark has to be preferred.
    const auto found = page.noteLocationInfoContainsPoint(middle);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->belongedNote(), own);

    // The tap opens the note menu on the own note.
    at.tapOnPage(middle);
    EXPECT_EQ(at.screen().currentOpNote(), own);
    const auto items = platform::MenuController::sharedMenuController().menuItems();
    // The count is asserted first because front() on an empty list is undefined.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items.front().title, QStringLiteral(" 笔记 "));
    EXPECT_EQ(platform::MenuController::sharedMenuController().targetView(), &page);
}

TEST(ReadingScreenNoteMarks, ATapOnAnImportedMarkOpensTheCardAndTheNextTapClosesIt) {
    NoteMarksScreen at(6104, longChapters());
    ASSERT_TRUE(at.shown.open());
    RXAttribtedTextView& page = at.page();
    const auto imported = at.addImported(at.noteOver(0, 100, 130), QStringLiteral("a thought"));
    // The rectangle is in the page's coordinates, as tapOnPage expects. It is checked for
    // emptiness first, since the centre of an empty one would tap somewhere unrelated to the note.
    const QRectF rect = page.noteRect(*imported);
    ASSERT_FALSE(rect.isEmpty());

    at.tapOnPage(rect.center());
    ASSERT_NE(at.screen().noteStickPopover(), nullptr);
    EXPECT_TRUE(at.screen().noteStickPopover()->isPopoverVisible());
    // An imported note leads to the card and not to the note menu, so no note is left waiting for
    // a menu action.
    EXPECT_EQ(at.screen().currentOpNote(), nullptr);

    // Touching outside the card closes it.
    platform::EventInjector fingers(&at.shown.window);
    // Sent through the window, because the card lies over the page. The point is 20 points in from
    // the page's left and bottom edges, converted to window coordinates.
    fingers.tap(at.inWindow(QPointF(20, page.bounds().height() - 20)));
    Presented::settle();
    EXPECT_FALSE(at.screen().noteStickPopover()->isPopoverVisible());
}

TEST(ReadingScreenNoteMarks, ThreeTipsOnALineStack30PointsApartAndAHighlightGetsNone) {
    NoteMarksScreen at(6105, longChapters());
    ASSERT_TRUE(at.shown.open());
    RXAttribtedTextView& page = at.page();
    // The three notes lie apart from one another, so they don't merge, but close enough to share
    // the first line. Each button would want the same height there and has to be moved down.
    at.addOwn(at.noteOver(0, 0, 3), QStringLiteral("one"));
    at.addImported(at.noteOver(0, 5, 8), QStringLiteral("two"));
    at.addOwn(at.noteOver(0, 10, 13), QStringLiteral("three"));
    // A highlight without text, on the next paragraph.
    const qint64 nextPara = at.chapter(0)->offsetInChapterWithPara(1, 0, false);
    at.addOwn(at.noteOver(0, nextPara, nextPara + 5));

    const auto& buttons = page.noteBtns();
    // There are four marks but three buttons, because the note without text gets a mark only.
    ASSERT_EQ(buttons.size(), 3u);
    const QRectF glyph = page.frameOfCharacterAtIndex(0);
    // The first button, 30 high, is centred on the line: a glyph at y 20 with height 22 gives 20 +
    // (22 - 30) * 0.5 = 16. The value is narrowed to float before rounding, so that a result near
    // a half rounds as expected here.
    const double firstTop = std::round(float(glyph.y() + (glyph.height() - 30) * 0.5));
    const double right = page.contentView()->edgeInsets().right;
    const double inset = platform::DeviceProfile::current().isPad() ? 8 : 11;
    // The left edge lies at least 29 points in from the page's right edge. With a right inset of
    // 10 and the 11 added off the pad, the sum is 21 and 29 wins; with an inset of 20 the sum of
    // 31 is used. At 29 the button, 44 wide, reaches 15 points past the page.
    const double x = page.bounds().width() - std::max(right + inset, 29.0);
    for (size_t i = 0; i < buttons.size(); ++i) {
        ASSERT_TRUE(buttons[i]);
        // The step equals the button height, so the buttons touch without overlapping, at
        // firstTop, firstTop + 30 and firstTop + 60.
        EXPECT_EQ(buttons[i]->frame(), QRectF(x, firstTop + 30.0 * double(i), 44, 30)) << i;
        EXPECT_EQ(buttons[i]->superview(), &page);
    }
    EXPECT_TRUE(buttons[1]->isImported());
    EXPECT_FALSE(buttons[0]->isImported());
    // Button and mark share the index 2 only because the mark without a button comes after the
    // three that have one.
    EXPECT_EQ(buttons[2]->noteRangeInfo(), page.noteSelectionRanges()[2]);
}

// The note is the reader's own. A tap on its words would open the note menu, while its button
// opens the card.
TEST(ReadingScreenNoteMarks, ATipButtonOpensTheCardForItsMark) {
    NoteMarksScreen at(6106, longChapters());
    ASSERT_TRUE(at.shown.open());
    const auto own = at.addOwn(at.noteOver(0, 20, 40), QStringLiteral("mine"));
    const auto& buttons = at.page().noteBtns();
    ASSERT_EQ(buttons.size(), 1u);

    platform::EventInjector fingers(&at.shown.window);
    fingers.tapView(buttons.front());
    Presented::settle();

    ASSERT_NE(at.screen().noteStickPopover(), nullptr);
    EXPECT_TRUE(at.screen().noteStickPopover()->isPopoverVisible());
    ASSERT_NE(at.screen().noteCard(), nullptr);
    EXPECT_EQ(at.screen().noteCard()->currentNote(), own);
}

TEST(ReadingScreenNoteMarks, AnEmptyLineUnderAMarkGetsNoUnderline) {
    // A paragraph of a blank between two of words.
    NoteMarksScreen at(6107, {QStringLiteral("<p>alpha beta gamma</p><p>&#160;</p>"
                                             "<p>delta epsilon zeta</p>")});
    ASSERT_TRUE(at.shown.open());
    RXAttribtedTextView& page = at.page();
    const QString text = page.attributedString()->string();
    // Points just past the last letter of "zeta", so the note covers all three paragraphs. The
    // string index serves as chapter offset because the page is the chapter's first.
    const qint64 end = text.indexOf(QStringLiteral("zeta")) + 4;
    at.addOwn(at.noteOver(0, 0, end));
    // One mark must span the blank line. With two marks around it, the missing underline would
    // prove nothing.
    ASSERT_EQ(page.noteSelectionRanges().size(), 1u);

    QImage image(page.bounds().size().toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Cleared to transparent, any pixel with alpha later
    // comes from the underline drawing.
    image.fill(Qt::transparent);
    {
        // The inner scope destroys the painter, which ends the painting before the pixels are
        // read.
        QPainter painter(&image);
        page.drawNoteUnderline(&painter);
    }
    // Whether the underline row of a line holds any paint.
    const auto underlined = [&](const KXCoreTextLayoutLine& line) {
        // The underline is looked for 5 points below the baseline, give or take a row for
        // rounding: a baseline at 30.6 gives row 35, so rows 34 to 36 are searched.
        const int y = int(std::floor(line.baselineOrigin().y() + 5));
        for (int dy = -1; dy <= 1; ++dy) {
            for (int x = 0; x < image.width(); ++x) {
                // A line near the page's edge may have its rows outside the image, where pixel()
                // has no valid value.
                if (y + dy >= 0 && y + dy < image.height() && qAlpha(image.pixel(x, y + dy)) > 0) {
                    return true;
                }
            }
        }
        return false;
    };
    int blankLines = 0;
    int wordLines = 0;
    for (const auto& line : page.contentView()->layoutFrame()->lines()) {
        if (page.lineContainedMeaningfulText(*line)) {
            EXPECT_TRUE(underlined(*line)) << line->stringRange().location;
            ++wordLines;
        } else {
            EXPECT_FALSE(underlined(*line)) << line->stringRange().location;
            ++blankLines;
        }
    }
    // The counts show that both branches ran and that each paragraph took one line. Without them a
    // layout with no lines would pass.
    EXPECT_EQ(wordLines, 2);
    EXPECT_EQ(blankLines, 1);
}

TEST(ReadingScreenNoteMarks, TheRectOfANoteNotOnThePageIsEmpty) {
    NoteMarksScreen at(6108, longChapters());
    ASSERT_TRUE(at.shown.open());
    RXAttribtedTextView& page = at.page();
    const auto here = at.addOwn(at.noteOver(0, 10, 30));
    // Start of the third page, so the note placed 5 characters after it has no part on the first.
    const qint64 later = pageRange(*at.chapter(0), 2).location;
    const auto elsewhere = at.addOwn(at.noteOver(0, later + 5, later + 15));
    // Uses the same offsets as the note that is on the page, so only the chapter index can tell
    // them apart.
    const auto nextChapter = at.addOwn(at.noteOver(1, 10, 30));

    EXPECT_FALSE(page.noteRect(*here).isEmpty());
    EXPECT_EQ(page.noteRect(*elsewhere), QRectF());
    EXPECT_EQ(page.noteRect(*nextChapter), QRectF());
}

TEST(ReadingScreenNoteMarks, NewContentDropsTheMarksUntilThePageIsGivenItsNotes) {
    NoteMarksScreen at(6109, longChapters());
    ASSERT_TRUE(at.shown.open());
    at.addOwn(at.noteOver(0, 10, 30), QStringLiteral("mine"));
    RXAttribtedTextView& page = at.page();
    ASSERT_EQ(page.noteSelectionRanges().size(), 1u);
    ASSERT_EQ(page.noteBtns().size(), 1u);

    // Gives the page back its own text, so the marks go because content was set and not because
    // the text changed.
    page.resetContent(0, 0, page.originalAttributedString(), 1);
    EXPECT_TRUE(page.noteSelectionRanges().empty());
    EXPECT_TRUE(page.noteBtns().empty());

    // Filling the page again, as the screen fills every page it shows, gives it its marks.
    at.screen().loadContentsAndMarksOfTextView(&page, at.screen().epub()->chapterAry().front(), 0,
                                               0);
    Presented::settle();
    EXPECT_EQ(at.page().noteSelectionRanges().size(), 1u);
    EXPECT_EQ(at.page().noteBtns().size(), 1u);
}

} // namespace readingscreennotemarkstest
