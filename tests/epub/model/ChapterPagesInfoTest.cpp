/*
 * Checks the pagination of one chapter for one layout type: its page ranges, the text they index
 * into, its anchor table and its page offset in the book. The text is either set by the test or
 * built by attriStr() from the markup of the chapter the pagination belongs to. Page ranges are
 * compared with the text length to tell whether paging is finished or where it goes on, and the
 * anchor table is read from an attribute of the text. The last test also changes the reader font
 * family, a setting shared with other code, and puts the default back.
 */
#include "epub/ChapterPagesInfo.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "epub/Chapter.h"
#include "epub/ReaderFontFamilyName.h"
#include "epub/layout/KXHTMLAttributedStringBuilder.h"
#include "tests/epub/model/PaginationTestBook.h"

#include "platform/text/Font.h"
#include "platform/text/TextAttributeNames.h"

#include <gtest/gtest.h>

#include <thread>

namespace chapterpagesinfotest {

using paginationtest::plainText;

namespace {

using Ranges = ChapterPagesInfo::PageRanges;

TEST(ChapterPagesInfo, NewPaginationIsEmpty) {
    ChapterPagesInfo pages(42);
    EXPECT_EQ(pages.type(), 42);
    // -1 means that no ranges were set yet, which differs from 0, the count of an empty list of
    // ranges.
    EXPECT_EQ(pages.pageCount(), -1);
    EXPECT_EQ(pages.pageOffsetInBook(), -1);
    EXPECT_FALSE(pages.anchorPositionsDict().has_value());
    pages.setAttriStr(plainText(QStringLiteral("abc")));
    // With text but no ranges, paging has to start at the first character, hence 0 and not
    // kNotFound.
    EXPECT_EQ(pages.uncalculatedOffset(), 0);
    EXPECT_FALSE(pages.hasCompletedPageBreak());
    EXPECT_EQ(ChapterPagesInfo().type(), 0);
}

TEST(ChapterPagesInfo, CompletionAndContinuationFollowTheLastRange) {
    struct Case {
        int textLength;
        Ranges ranges;
        bool complete;
        qint64 uncalculated;
    };
    // Paging is complete when the last range ends at the text length: 500 + 300 = 800 finishes a
    // text of 800 characters, so nothing is left and the offset is kNotFound. With 1000 characters
    // the same ranges leave paging to go on at 800. Without ranges it starts at 0, and even an
    // empty text counts as unfinished until it has a page.
    const Case cases[] = {
        {800, {{0, 500}, {500, 300}}, true, ChapterPagesInfo::kNotFound},
        {1000, {{0, 500}, {500, 300}}, false, 800},
        {1000, {}, false, 0},
        {0, {}, false, 0},
    };
    for (const Case& c : cases) {
        ChapterPagesInfo pages(1);
        pages.setAttriStr(plainText(QString(c.textLength, QLatin1Char('x'))));
        pages.setPageRanges(c.ranges);
        EXPECT_EQ(pages.hasCompletedPageBreak(), c.complete) << c.textLength;
        EXPECT_EQ(pages.uncalculatedOffset(), c.uncalculated) << c.textLength;
        EXPECT_EQ(pages.pageCount(), int(c.ranges.size()));
    }
}

TEST(ChapterPagesInfo, SetPageRangesCountsPages) {
    ChapterPagesInfo pages(1);
    pages.setPageRanges(Ranges{{0, 3}, {3, 4}});
    EXPECT_EQ(pages.pageCount(), 2);
    // Taking the ranges away goes back to the unpaginated state (-1), though pagesRanges() still
    // gives an empty list. An empty list that was set counts 0 pages, so a caller that needs to
    // tell the two apart must look at pageCount().
    pages.setPageRanges(std::nullopt);
    EXPECT_EQ(pages.pageCount(), -1);
    EXPECT_TRUE(pages.pagesRanges().empty());
    pages.setPageRanges(Ranges{});
    EXPECT_EQ(pages.pageCount(), 0);
}

TEST(ChapterPagesInfo, CopySharesTextAndChapterButNotRangesOrAnchors) {
    auto chapter = std::make_shared<Chapter>(QStringLiteral("Text/a.xhtml"), QStringLiteral("a"),
                                             QStringLiteral("Text/a.xhtml"), 0, 9);
    auto pages = ChapterPagesInfo::initWithType(7);
    pages->setBelongedChapter(chapter);
    pages->setAttriStr(plainText(QStringLiteral("hello")));
    pages->setPageRanges(Ranges{{0, 5}});
    pages->setAnchorPositionsDict({{QStringLiteral("a"), 1}});
    pages->resetPageOffsetInBook(12);

    const auto copy = pages->copy();
    EXPECT_EQ(copy->type(), 7);
    EXPECT_EQ(copy->belongedChapter(), chapter);
    // Pointer comparison: the copy holds the same text object, so copying a pagination does not
    // duplicate the chapter text.
    EXPECT_EQ(copy->heldAttriStr(), pages->heldAttriStr());
    EXPECT_EQ(copy->pageOffsetInBook(), 12);
    EXPECT_EQ(copy->pageCount(), 1);
    // The anchor table is left behind, so the copy has to generate its own when it needs one.
    EXPECT_FALSE(copy->anchorPositionsDict().has_value());

    // Ranges belong to each pagination: two pages in the copy leave the source with its single
    // page.
    copy->setPageRanges(Ranges{{0, 2}, {2, 3}});
    EXPECT_EQ(pages->pageCount(), 1);
}

TEST(ChapterPagesInfo, WithoutChapterOrMarkupTheTextIsTheErrorText) {
    const QString error = ChapterPagesInfo::attriStrForErr().string();
    EXPECT_EQ(error, QStringLiteral("章节源文件错误，无法显示，请继续阅读。\n"));

    ChapterPagesInfo orphan(1);
    // Asking for the text without a chapter still gives a text that can be shown, and the
    // generating flag is off again afterwards.
    EXPECT_EQ(orphan.attriStr()->string(), error);
    EXPECT_FALSE(orphan.isGeneratingStrings());

    // A chapter without a book finds no file: its missing-file heading is converted whole.
    auto chapter = std::make_shared<Chapter>(QStringLiteral("Text/a.xhtml"), QStringLiteral("a"),
                                             QStringLiteral("Text/a.xhtml"), 0, 9);
    ChapterPagesInfo pages(1);
    pages.setBelongedChapter(chapter);
    EXPECT_TRUE(pages.attriStr()->string().startsWith(QStringLiteral("章节文件缺失")));
}

TEST(ChapterPagesInfo, BuildsTheChapterTextFromItsMarkup) {
    const auto book = paginationtest::makeBook(
        31, {QStringLiteral("<h1 id=\"top\">Opening</h1><p>First paragraph.</p>"),
             QStringLiteral("<div></div>")});
    const auto chapters = book->chapterAry();
    ASSERT_EQ(chapters.size(), 2u);

    // The current read style is the type here, so this pagination is the one the reader itself
    // would ask for.
    auto pages = ChapterPagesInfo::initWithType(ReaderManager::sharedManager().readStyle());
    pages->setBelongedChapter(chapters[0]);
    const auto text = pages->attriStr();
    EXPECT_TRUE(text->string().contains(QStringLiteral("Opening")));
    EXPECT_TRUE(text->string().contains(QStringLiteral("First paragraph.")));
    // Compares pointers, not characters: a second build with equal text would fail here.
    EXPECT_EQ(pages->attriStr(), text) << "the text is built once and kept";

    // Markup that converts to nothing is a blank page, not the error text.
    auto empty = ChapterPagesInfo::initWithType(1);
    empty->setBelongedChapter(chapters[1]);
    EXPECT_EQ(empty->attriStr()->string(), QStringLiteral("\n"));
}

TEST(ChapterPagesInfo, ConcurrentFirstRequestsShareOneText) {
    const auto book = paginationtest::makeBook(32, {paginationtest::paragraphsHtml(40)});
    auto pages = ChapterPagesInfo::initWithType(1);
    pages->setBelongedChapter(book->chapterAry().front());
    ChapterPagesInfo::TextRef first;
    ChapterPagesInfo::TextRef second;
    // Each thread writes its own variable, so the pagination is the one object they share. Both
    // results are read after the joins, when no thread can still be writing them.
    std::thread a([&] { first = pages->attriStr(); });
    std::thread b([&] { second = pages->attriStr(); });
    a.join();
    b.join();
    ASSERT_NE(first, nullptr);
    // Whichever thread comes first, both must end up with the same object; two separately built
    // texts would differ as pointers.
    EXPECT_EQ(first, second);
    EXPECT_FALSE(pages->isGeneratingStrings());
}

TEST(ChapterPagesInfo, AnchorTableComesFromTheBuilderAttributeOnce) {
    platform::AttributedString text(QStringLiteral("anchored text"));
    // The builder leaves the whole table as one map on the first character, here {"sec1": 4}, and
    // the pagination picks it up from there.
    text.addAttribute(KXHTMLAttributedStringBuilder::kAnchorOffsetKey,
                      QVariantMap{{QStringLiteral("sec1"), 4}}, {0, 1});
    ChapterPagesInfo pages(1);
    pages.setAttriStr(std::make_shared<const platform::AttributedString>(text));
    pages.generate_anchorPositionsDict();
    ASSERT_TRUE(pages.anchorPositionsDict().has_value());
    EXPECT_EQ(pages.anchorPositionsDict()->value(QStringLiteral("sec1")).toLongLong(), 4);

    // Filled once: a later text does not replace the table.
    pages.setAttriStr(plainText(QStringLiteral("other")));
    pages.generate_anchorPositionsDict();
    EXPECT_EQ(pages.anchorPositionsDict()->size(), 1);

    ChapterPagesInfo plain(1);
    plain.setAttriStr(plainText(QStringLiteral("no anchors")));
    plain.generate_anchorPositionsDict();
    // A text without the attribute still yields a table, an empty one, so "looked and found none"
    // differs from "not generated yet".
    ASSERT_TRUE(plain.anchorPositionsDict().has_value());
    EXPECT_TRUE(plain.anchorPositionsDict()->isEmpty());
}

} // namespace

TEST(ChapterPagesInfo, BookTextTakesTheReaderFontFamily) {
    const QString family = QStringLiteral("DejaVu Sans Mono");
    // The check needs this font installed; without it the text could not carry the family, so the
    // test is skipped rather than failed.
    if (!platform::Font::withName(QStringLiteral("DejaVuSansMono"), 12)) {
        GTEST_SKIP() << "no " << family.toStdString() << " on this machine";
    }
    const auto book =
        paginationtest::makeBook(32, {QStringLiteral("<p>Plain paragraph text.</p>")});
    // Makes a new pagination on each call, because a pagination keeps the text it built and would
    // go on showing the earlier font. The font is read at the "Plain" of the paragraph, wherever
    // the converted text places it.
    const auto familyOfText = [&] {
        auto pages = ChapterPagesInfo::initWithType(ReaderManager::sharedManager().readStyle());
        pages->setBelongedChapter(book->chapterAry().front());
        const auto text = pages->attriStr();
        const qsizetype at = text->string().indexOf(QStringLiteral("Plain"));
        const auto* value = text->attribute(platform::TextAttributeName::font, at);
        return value && value->font() ? value->font()->familyName() : QString();
    };
    setReaderFontFamilyName(family);
    EXPECT_EQ(familyOfText(), family);
    // The family name outlives this test, so the default is put back for the tests that run later.
    // The last check then shows that the new text follows the change.
    setReaderFontFamilyName(QString::fromLatin1(kDefaultReaderFontFamilyName));
    EXPECT_NE(familyOfText(), family);
}

} // namespace chapterpagesinfotest
