// One chapter: creation, markup, the positions maths between offsets, paragraphs and pages,
// page strings, anchors and footnotes, paginations in memory and in the cache, notes and
// bookmarks.

#include "src/epub/Chapter.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include "src/controller/bookshelf/read/ReaderManager.h"
#include "src/data/BookNoteItem.h"
#include "src/data/ChapterRecord.h"
#include "src/data/ReadBookmark.h"
#include "src/epub/ChapterPagesInfo.h"
#include "src/epub/layout/KXCoreTextLayoutFrame.h"
#include "src/epub/layout/KXHTMLAttributedStringBuilder.h"
#include "src/epub/layout/KXHTMLElement.h"
#include "src/epub/layout/KXTextBlock.h"
#include "tests/epub/model/EPubFixture.h"

#include "platform/core/NotificationCenter.h"

#include <gtest/gtest.h>

#include <thread>

namespace chaptertest {

using namespace epubtest;
using platform::AttributedString;
using platform::TextRange;

namespace {

constexpr qint64 kNotFound = Chapter::kNotFound;

// Paginations are kept by type, and chapter->pagesInfo() works on the one for this style. Tests
// derive further types from it (style + 1, style + 2) to get paginations that are not the current
// one.
qint64 currentStyle() {
    return ReaderManager::sharedManager().readStyle();
}

// A chapter of entity 9 whose current pagination holds `text` (and optionally pages).
std::shared_ptr<Chapter> chapterWithText(const AttributedString& text,
                                         std::vector<TextRange> pages = {}, bool stored = false,
                                         const QString& itemRef = QStringLiteral("c")) {
    auto chapter = std::make_shared<Chapter>(QStringLiteral("Text/c.xhtml"), itemRef,
                                             QStringLiteral("Text/c.xhtml"), 0, 9);
    // The row has to exist before anything is counted or saved: without it parasCount() gives 0.
    // The entity ID must match the 9 given to the chapter above.
    if (stored) {
        RXDBManager::sharedInstance().saveChaptersToDatabase(9, {chapter->record()});
    }
    auto pagesInfo = chapter->pagesInfo();
    pagesInfo->setAttriStr(std::make_shared<const AttributedString>(text));
    // An empty list is not passed on, so the chapter stays unpaginated with a page count of -1;
    // setting it would make the count 0.
    if (!pages.empty()) {
        pagesInfo->setPageRanges(std::move(pages));
    }
    return chapter;
}

std::shared_ptr<Chapter> chapterWithText(const QString& text, std::vector<TextRange> pages = {},
                                         bool stored = false,
                                         const QString& itemRef = QStringLiteral("c")) {
    return chapterWithText(AttributedString(text), std::move(pages), stored, itemRef);
}

// The result belongs to no chapter and holds no text or book offset until the test sets them.
std::shared_ptr<ChapterPagesInfo> pagination(qint64 type, std::vector<TextRange> ranges) {
    auto pagesInfo = ChapterPagesInfo::initWithType(type);
    pagesInfo->setPageRanges(std::move(ranges));
    return pagesInfo;
}

// Ranges without gaps, each starting where the one before ends: evenPages(3, 5) gives {0, 5}, {5,
// 5}, {10, 5}.
std::vector<TextRange> evenPages(int count, qsizetype size) {
    std::vector<TextRange> pages;
    for (int i = 0; i < count; ++i) {
        pages.push_back({i * size, size});
    }
    return pages;
}

std::shared_ptr<KXTextBlock> blockWithTopMargin(double margin) {
    auto block = std::make_shared<KXTextBlock>();
    block->margin(KXTextBlock::MarginTop) = KXSizeInfo::points(margin);
    return block;
}

// Gives the first block of the list at `index`, or null when the attribute is absent, is not a
// list or is empty. The block itself is returned, not a copy, so tests can compare identity as
// well as margins.
std::shared_ptr<KXTextBlock> firstBlock(const AttributedString& text, qsizetype index) {
    const auto* value = text.attribute(KXHTMLElement::kTextBlocksKey, index);
    if (!value || !value->objects() || value->objects()->empty()) {
        return nullptr;
    }
    return value->objects()->front().as<KXTextBlock>();
}

} // namespace

TEST(Chapter, CreationEscapesBlanksAndTitlesByFileName) {
    const Chapter chapter(QStringLiteral("Text/Chapter 1.xhtml"), QStringLiteral("id1"),
                          QStringLiteral("Text/Chapter 1.xhtml"), 4, -3);
    // The blank is escaped in the spine path alone; the title is the last component of the third
    // argument and keeps its blank.
    EXPECT_EQ(chapter.spinePath(), QStringLiteral("Text/Chapter%201.xhtml"));
    EXPECT_EQ(chapter.title(), QStringLiteral("Chapter 1.xhtml"));
    EXPECT_EQ(chapter.itemRef(), QStringLiteral("id1"));
    EXPECT_EQ(chapter.chapterIndex(), 4);
    EXPECT_EQ(chapter.ebookEntityID(), -3);
    EXPECT_EQ(chapter.dbID(), 0);
    // -1 stands for an offset that is not known yet, while the row ID of a chapter that was not
    // stored is 0.
    EXPECT_EQ(chapter.offsetInBook(), -1);
    EXPECT_EQ(chapter.numOfHTMLInit(), 0);
    EXPECT_TRUE(chapter.description().endsWith(
        QStringLiteral(" 4 id1 Chapter 1.xhtml Text/Chapter%201.xhtml")));

    // An empty third argument gives an empty title, with no fallback to the file name in the first
    // argument.
    auto untitled =
        std::make_shared<Chapter>(QStringLiteral("a.xhtml"), QStringLiteral("a"), QString(), 0, 1);
    EXPECT_TRUE(untitled->title().isEmpty());
    // Without a book there is no file.
    EXPECT_EQ(untitled->html(), QString::fromUtf8(Chapter::kMissingFileHTML));
}

TEST(Chapter, MarkupIsReadOnceFromTheBook) {
    BookFolder folder;
    writeSimpleBook(folder, 2);
    // The XML declaration and the doctype stand before <html> so that the test can see them
    // dropped. The blanks around "Head" must survive into htmlTitle().
    folder.write(QStringLiteral("OEBPS/Text/ch1.xhtml"),
                 QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE html><html><head><title> Head "
                                "</title></head><body><p>x</p></body></html>"));
    const auto epub = openBook(folder, 7);
    const auto chapter = epub->chapterWithChapterID(1);
    const QString html = chapter->html();
    EXPECT_TRUE(html.startsWith(QStringLiteral("<html><head>")));
    EXPECT_EQ(chapter->html(), html);
    // The counter tells how often the markup was read: two calls of html() cost one read, and
    // after unloadHtml() the next call reads the file again.
    EXPECT_EQ(chapter->numOfHTMLInit(), 1);
    EXPECT_EQ(chapter->htmlTitle(), QStringLiteral(" Head "));
    chapter->unloadHtml();
    chapter->html();
    EXPECT_EQ(chapter->numOfHTMLInit(), 2);

    // Without a title the file is found but nothing is read.
    auto untitled = std::make_shared<Chapter>(QStringLiteral("Text/ch1.xhtml"), QStringLiteral("x"),
                                              QString(), 1, 7);
    untitled->setEpubDataSource(epub);
    EXPECT_TRUE(untitled->html().isEmpty());
    EXPECT_EQ(untitled->numOfHTMLInit(), 0);

    // Error headings have no head title.
    folder.write(QStringLiteral("OEBPS/Text/ch0.xhtml"), QStringLiteral("no markup"));
    EXPECT_EQ(epub->chapterWithChapterID(0)->html(), QString::fromUtf8(Chapter::kBrokenFileHTML));
    EXPECT_EQ(epub->chapterWithChapterID(0)->htmlTitle(), QStringLiteral(""));
}

TEST(Chapter, MarkupBytesForTheBuilder) {
    BookFolder folder;
    writeSimpleBook(folder, 3);
    // Valid UTF-8: the file's own bytes from <html> on, read once and not kept.
    const QByteArray markup =
        QStringLiteral("<html><head><title>t</title></head><body><p>caf\u00e9 "
                       "\u6f22\u5b57</p></body></html>")
            .toUtf8();
    // A byte order mark and the XML declaration come before the markup; both have to be missing
    // from the result, which starts at <html>.
    folder.write(QStringLiteral("OEBPS/Text/ch1.xhtml"),
                 QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n") + markup);
    // Invalid UTF-8: the bytes as decoded and encoded again, a replacement character for each
    // bad one, as html() reads them.
    folder.write(QStringLiteral("OEBPS/Text/ch2.xhtml"),
                 QByteArray("<html><body><p>bad \xFF byte</p></body></html>"));
    const auto epub = openBook(folder, 7);

    const auto valid = epub->chapterWithChapterID(1);
    EXPECT_EQ(valid->htmlData(), markup);
    // The two ways to the markup must agree byte for byte, or text built from the bytes would
    // differ from text built from the string.
    EXPECT_EQ(valid->htmlData(), valid->html().toUtf8());
    EXPECT_EQ(valid->numOfHTMLInit(), 2);
    // Once held, the markup read before is the one given.
    EXPECT_EQ(valid->htmlData(), markup);
    EXPECT_EQ(valid->numOfHTMLInit(), 2);

    const auto invalid = epub->chapterWithChapterID(2);
    EXPECT_EQ(invalid->htmlData(),
              QStringLiteral("<html><body><p>bad \ufffd byte</p></body></html>").toUtf8());
    EXPECT_EQ(invalid->numOfHTMLInit(), 1);

    // A file without markup gives the error heading, as html() does.
    folder.write(QStringLiteral("OEBPS/Text/ch0.xhtml"), QStringLiteral("no markup"));
    EXPECT_EQ(epub->chapterWithChapterID(0)->htmlData(), QByteArray(Chapter::kBrokenFileHTML));
}

TEST(Chapter, TheChapterFileIsFoundOnceThereAndReadEachTime) {
    BookFolder folder;
    writeSimpleBook(folder, 2);
    const QString name = QStringLiteral("OEBPS/Text/ch1.xhtml");
    const QString path = QDir(folder.path()).filePath(name);
    // Removed before the book is opened, so the chapter starts out with no file to find.
    ASSERT_TRUE(QFile::remove(path));
    const auto epub = openBook(folder, 7);
    const auto chapter = epub->chapterWithChapterID(1);
    // Missing at first: nothing; written afterwards: found.
    EXPECT_EQ(chapter->sourceSize(), 0);
    const QByteArray markup("<html><body><p>late</p></body></html>");
    folder.write(name, QString::fromUtf8(markup));
    // This file begins with <html>, so its size on disk and the size of the markup are the same
    // number.
    EXPECT_EQ(chapter->sourceSize(), markup.size());
    EXPECT_EQ(chapter->htmlData(), markup);
    // Removed once found: nothing to read, as before it was there.
    chapter->unloadHtml();
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(chapter->sourceSize(), 0);
    // A file that was found and then disappeared gives the broken-file heading, not the
    // missing-file one that a chapter without a book gets.
    EXPECT_EQ(chapter->htmlData(), QByteArray(Chapter::kBrokenFileHTML));
}

TEST(Chapter, ParagraphRanges) {
    // A range includes its line break, and the last paragraph counts one even if the text has
    // none: in "ab\ncd" the second range is {3, 3} although only two characters remain, so it ends
    // at 6, one past the text length of 5. Code that cuts text with these ranges has to allow for
    // that. An empty text is still one paragraph, {0, 1}, and each blank line has a range of its
    // own.
    const struct {
        QString text;
        std::vector<TextRange> ranges;
    } cases[] = {
        {QStringLiteral("ab\ncd\n"), {{0, 3}, {3, 3}}},
        {QStringLiteral("ab\ncd"), {{0, 3}, {3, 3}}},
        {QStringLiteral("\n\nx\n"), {{0, 1}, {1, 1}, {2, 2}}},
        {QStringLiteral(""), {{0, 1}}},
        {QStringLiteral("\n"), {{0, 1}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text.toStdString());
        QStringList strings;
        EXPECT_EQ(Chapter::paragraphRangesOfText(test.text, &strings), test.ranges);
        // The strings run parallel to the ranges, one for each, so an index into one list is good
        // for the other.
        EXPECT_EQ(strings.size(), qsizetype(test.ranges.size()));
    }
    const auto chapter = chapterWithText(QStringLiteral("ab\ncd\n"));
    EXPECT_EQ(chapter->paraRanges(), (std::vector<TextRange>{{0, 3}, {3, 3}}));
    // The strings leave out the line break that the ranges count: "ab" has two characters, its
    // range three.
    EXPECT_EQ(chapter->paraStrings(), QStringList({QStringLiteral("ab"), QStringLiteral("cd")}));
    EXPECT_EQ(chapter->length(), 6);
}

TEST(Chapter, OffsetsFromParagraphPositions) {
    // Paragraphs "ab\n" (0, 3) and "cd\n" (3, 3); the chapter has a row, so it counts 2.
    const auto chapter = chapterWithText(QStringLiteral("ab\ncd\n"), {}, true);
    // `plain` is the result of offsetInChapterWithPara, `trimmed` that of
    // offsetInChapterTrimParaNewlineEnd. An ordinary position is the paragraph start plus the
    // offset, so {1, 1} is 3 + 1 = 4. The two methods part at the line break: for {0, 2} the first
    // moves on to 3, the second stays at 2. With `validated` set, an offset that is too large is
    // pulled back to the break: {0, 7} gives 2 from both.
    const struct {
        qint64 para;
        qint64 offset;
        bool validated;
        qint64 plain;
        qint64 trimmed;
    } cases[] = {
        {0, 0, false, 0, 0},
        {0, 1, false, 1, 1},
        // On the line break: the next paragraph's first character, or the break itself.
        {0, 2, false, 3, 2},
        {0, 7, false, 3, kNotFound},
        {0, 7, true, 2, 2},
        {1, 1, false, 4, 4},
        // Past the last paragraph: clamped to the last one, or not found.
        {5, 0, false, 3, kNotFound},
        {5, 0, true, 6, 6},
        {-1, 0, true, 6, 6},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message()
                     << test.para << "," << test.offset << "," << test.validated);
        // For a paragraph index outside the chapter, validated calls give 6. That is the text
        // length, one past the last character, so the result is not always an offset that can be
        // read from.
        EXPECT_EQ(chapter->offsetInChapterWithPara(test.para, test.offset, test.validated),
                  test.plain);
        EXPECT_EQ(
            chapter->offsetInChapterTrimParaNewlineEnd(test.para, test.offset, test.validated),
            test.trimmed);
    }
    EXPECT_EQ(chapter->parasCount(), 2);
}

TEST(Chapter, ParagraphPositionsFromOffsets) {
    const auto chapter = chapterWithText(QStringLiteral("ab\ncd\n"));
    const struct {
        qint64 offset;
        // TextRange serves as a pair here: the location is the paragraph index and the length is
        // the offset in that paragraph. Offset 4 lies one past the start of the second paragraph
        // at 3, hence {1, 1}. An offset at or past the end (6, 99) gives {0, 0}, the same answer
        // as offset 0, so callers must check the range themselves if the difference matters.
        TextRange position;
    } cases[] = {
        {0, {0, 0}}, {2, {0, 2}}, {3, {1, 0}}, {4, {1, 1}}, {5, {1, 2}}, {6, {0, 0}}, {99, {0, 0}},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(chapter->paraPositionWithOffsetInChapter(test.offset), test.position)
            << test.offset;
    }
}

TEST(Chapter, ParagraphCountIsStoredOnceCounted) {
    // Without a row in the chapter cache there is nothing to read: 0.
    EXPECT_EQ(chapterWithText(QStringLiteral("a\nb\nc\n"))->parasCount(), 0);

    const auto chapter = chapterWithText(QStringLiteral("a\nb\nc\n"), {}, true);
    // -1 in the row means that the paragraphs were not counted yet. This has to be checked before
    // parasCount() is called, because that call writes the count it finds.
    EXPECT_EQ(RXDBManager::sharedInstance().savedChapterParasCount(chapter->record(), 9), -1);
    EXPECT_EQ(chapter->parasCount(), 3);
    EXPECT_EQ(RXDBManager::sharedInstance().savedChapterParasCount(chapter->record(), 9), 3);
    // A chapter from the cache takes the stored count without counting.
    const auto cached =
        Chapter::fromRecord(RXDBManager::sharedInstance().chaptersWithEbookEntityID(9).front(), 9);
    EXPECT_EQ(cached->parasCount(), 3);
}

TEST(Chapter, PagesOfOffsetsAndParagraphs) {
    // The text has 11 + 10 = 21 characters, line breaks included, and the three pages cover them
    // exactly: 8 + 8 + 5 = 21. Offset 20 is therefore the last one with a page; 21 and -1 give -1.
    const auto chapter =
        chapterWithText(QStringLiteral("0123456789\nabcdefghi\n"), {{0, 8}, {8, 8}, {16, 5}});
    const struct {
        qint64 offset;
        qint64 page;
    } offsets[] = {{0, 0}, {7, 0}, {8, 1}, {20, 2}, {21, -1}, {-1, -1}};
    for (const auto& test : offsets) {
        EXPECT_EQ(chapter->getPageIdxWithOffset(test.offset), test.page) << test.offset;
    }
    // Paragraph 1 starts at 11, so offset 6 in it is 17 in the chapter, which lies on the last
    // page (16 to 20).
    EXPECT_EQ(chapter->getPageIdxWithParaPosition(1, 6), 2);
    EXPECT_EQ(chapter->getPageIdxWithParaPosition(0, 2), 0);
    EXPECT_EQ(chapter->getRangeWithPageIdx(1), (TextRange{8, 8}));
    // A page index out of range gives the empty range {0, 0} instead of failing. Its location is
    // that of the first page, so the length of 0 is what marks it.
    EXPECT_EQ(chapter->getRangeWithPageIdx(3), (TextRange{0, 0}));
    EXPECT_EQ(chapter->getRangeWithPageIdx(-1), (TextRange{0, 0}));
    EXPECT_EQ(chapter->getRangeInLastPage(), (TextRange{16, 5}));
    EXPECT_EQ(chapter->pageCount(), 3);

    const auto unpaginated = chapterWithText(QStringLiteral("ab\n"));
    EXPECT_EQ(unpaginated->pageCount(), -1);
    // Without pages the two lookups fail with different constants: -1 when asked by offset,
    // kNotFound when asked by paragraph position. A caller has to test for the one that belongs to
    // its call.
    EXPECT_EQ(unpaginated->getPageIdxWithOffset(0), -1);
    EXPECT_EQ(unpaginated->getPageIdxWithParaPosition(0, 0), kNotFound);
    EXPECT_EQ(unpaginated->getRangeInLastPage(), (TextRange{0, 0}));
}

TEST(Chapter, PageStrings) {
    const auto chapter = chapterWithText(QStringLiteral("abcd\nefgh\n"));
    const struct {
        TextRange range;
        QString text;
        // Whether the page begins in the middle of a paragraph, which the page string marks with
        // kKXStartWithPageBreak = 1 on its first character. {5, 5} follows the line break at 4 and
        // has no mark; {2, 5} starts at the "c" of "abcd" and has one. The range {6, 9} would end
        // at 15, past the 10 characters, and gives the whole text; as that starts at 0, it has no
        // mark either.
        bool startsInParagraph;
    } cases[] = {
        {{0, 5}, QStringLiteral("abcd\n"), false},
        {{5, 5}, QStringLiteral("efgh\n"), false},
        {{2, 5}, QStringLiteral("cd\nef"), true},
        // Past the end: the whole text; at or after it: nothing.
        {{6, 9}, QStringLiteral("abcd\nefgh\n"), false},
        {{10, 1}, QString(), false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.range.location);
        const AttributedString page = chapter->getRenderAttrStr(test.range);
        EXPECT_EQ(page.string(), test.text);
        const auto* mark = page.attribute(kKXStartWithPageBreak, 0);
        EXPECT_EQ(mark != nullptr && mark->toInteger() == 1, test.startsInParagraph);
    }
}

TEST(Chapter, PageStringsDropTheTopMarginOfBlocksOpenedEarlier) {
    // Block A covers the first two paragraphs, block B the third.
    const auto blockA = blockWithTopMargin(12);
    const auto blockB = blockWithTopMargin(20);
    AttributedString text(QStringLiteral("aaaa\nbbbb\ncccc\n"));
    // Block A covers offsets 0 to 9, that is two paragraphs of five characters, and block B
    // offsets 10 to 14. A page can therefore start in the middle of A, at 5, or exactly where B
    // opens, at 10.
    text.addAttribute(
        KXHTMLElement::kTextBlocksKey,
        platform::AttributeValue(platform::makeSharedObjectList<KXTextBlock>({blockA})), {0, 10});
    text.addAttribute(
        KXHTMLElement::kTextBlocksKey,
        platform::AttributeValue(platform::makeSharedObjectList<KXTextBlock>({blockB})), {10, 5});
    const auto chapter = chapterWithText(text);

    // A page starting inside block A: its copy has no top margin; the chapter's block keeps it.
    const AttributedString inside = chapter->getRenderAttrStr({5, 10});
    const auto copyA = firstBlock(inside, 0);
    ASSERT_TRUE(copyA);
    // The margin has to be cleared on a copy. The block object is shared with the chapter's text,
    // so changing it in place would also take the margin from the page on which the block opens.
    EXPECT_NE(copyA, blockA);
    EXPECT_EQ(copyA->margins()[KXTextBlock::MarginTop].value(), 0);
    EXPECT_EQ(blockA->margins()[KXTextBlock::MarginTop].value(), 12);
    // Block B opened on this page keeps its margin.
    EXPECT_EQ(firstBlock(inside, 5)->margins()[KXTextBlock::MarginTop].value(), 20);

    // A page starting where block B opens keeps B's margin.
    const AttributedString atB = chapter->getRenderAttrStr({10, 5});
    EXPECT_EQ(firstBlock(atB, 0)->margins()[KXTextBlock::MarginTop].value(), 20);
    // The first page keeps A's margin.
    EXPECT_EQ(
        firstBlock(chapter->getRenderAttrStr({0, 5}), 0)->margins()[KXTextBlock::MarginTop].value(),
        12);
}

TEST(Chapter, AnchorOffsets) {
    AttributedString text(QStringLiteral("abc\ndef\n"));
    text.addAttribute(KXHTMLElement::kAnchorKey, platform::AttributeValue(QStringLiteral("late")),
                      {4, 3});
    const auto withoutTable = chapterWithText(text);
    // The answer is the start of the run that carries the name, here {4, 3}.
    EXPECT_EQ(withoutTable->offsetInChapterForAnchorID(QStringLiteral("late")), 4);
    EXPECT_EQ(withoutTable->offsetInChapterForAnchorID(QStringLiteral("none")), kNotFound);

    // The chapter made above holds its own copy of the text, so this attribute does not reach it.
    // No run is named "top", so the 2 expected below can come from the table alone.
    text.addAttribute(KXHTMLAttributedStringBuilder::kAnchorOffsetKey,
                      platform::AttributeValue(QVariantMap{{QStringLiteral("top"), 2}}), {0, 1});
    const auto withTable = chapterWithText(text);
    EXPECT_EQ(withTable->offsetInChapterForAnchorID(QStringLiteral("top")), 2);
    // Names missing from the table fall back to the anchor runs.
    EXPECT_EQ(withTable->offsetInChapterForAnchorID(QStringLiteral("late")), 4);
}

TEST(Chapter, FootnoteMarkup) {
    BookFolder folder;
    // Covers the forms a note can take: an element with nested markup, an empty element, and an ID
    // that holds both kinds of quotes.
    writeSimpleBook(folder, 1,
                    QStringLiteral("<p>See<a href=\"#fn1\">1</a></p><aside id=\"fn1\"><p>Note "
                                   "<b>bold</b></p></aside><div id=\"empty\"></div>"
                                   "<span id=\"q'&quot;x\">quoted</span>"));
    const auto epub = openBook(folder, 7);
    const auto chapter = epub->chapterWithChapterID(0);
    // The result is the markup inside the element, without the <aside> tags around it.
    EXPECT_EQ(chapter->htmlStringForFootnote(QStringLiteral("fn1")),
              QStringLiteral("<p>Note <b>bold</b></p>"));
    // An element that is found but empty gives an empty string, whereas an unknown ID gives no
    // value at all.
    EXPECT_EQ(chapter->htmlStringForFootnote(QStringLiteral("empty")), QStringLiteral(""));
    // With both ' and " in the ID, neither kind of quote can simply be put around it in an XPath
    // expression, so the lookup has to cope with the mix.
    EXPECT_EQ(chapter->htmlStringForFootnote(QStringLiteral("q'\"x")), QStringLiteral("quoted"));
    EXPECT_FALSE(chapter->htmlStringForFootnote(QStringLiteral("missing")));
    // The ID is matched as plain text. If it were pasted into a query, the quote would close the
    // string and the rest would select "fn1", giving that note's markup for an ID that does not
    // exist.
    EXPECT_FALSE(chapter->htmlStringForFootnote(QStringLiteral("x'] | //*[@id='fn1")));
}

TEST(Chapter, PaginationsByStyle) {
    const auto chapter = chapterWithText(QStringLiteral("ab\n"), {}, true);
    const qint64 style = currentStyle();
    // chapterWithText() already asked for the pagination of the current style, which put it into
    // memory.
    EXPECT_TRUE(chapter->hasLoadPagesInfoInMemory(style));
    EXPECT_FALSE(chapter->hasLoadPagesInfoInMemory(style + 1));

    // A new style: a new empty pagination of this chapter, kept in memory.
    const auto other = chapter->chapterPagesInfoWithType(style + 1);
    EXPECT_EQ(other->type(), style + 1);
    EXPECT_EQ(other->pageCount(), -1);
    EXPECT_EQ(other->belongedChapter(), chapter);
    // Compares pointers: asking again for the same type gives the pagination made before, so pages
    // set on it are seen by later callers.
    EXPECT_EQ(chapter->chapterPagesInfoWithType(style + 1), other);

    // A stored one is read back after the memory was freed.
    auto stored = pagination(style + 2, {{0, 3}});
    stored->setAttriStr(std::make_shared<const AttributedString>(QStringLiteral("ab\n")));
    chapter->savePagesInfo(stored);
    // Frees the paginations of other styles and keeps the current one. The empty one of style + 1
    // is gone for good, while the one of style + 2 can be read again from the cache.
    chapter->unloadUnusePagesInfo();
    EXPECT_TRUE(chapter->hasLoadPagesInfoInMemory(style));
    EXPECT_FALSE(chapter->hasLoadPagesInfoInMemory(style + 1));
    EXPECT_FALSE(chapter->hasLoadPagesInfoInMemory(style + 2));
    const auto reread = chapter->chapterPagesInfoWithType(style + 2);
    EXPECT_EQ(reread->pagesRanges(), (std::vector<TextRange>{{0, 3}}));
    EXPECT_EQ(reread->belongedChapter(), chapter);
    // The saved pagination was given no offset in the book; read back from the cache it has 0, not
    // the -1 of a newly made one.
    EXPECT_EQ(reread->pageOffsetInBook(), 0);
    // The cache gives back the ranges, not the text, so the text has to be set or built again.
    EXPECT_FALSE(reread->heldAttriStr());
    // Unlike unloadUnusePagesInfo(), this drops the pagination of the current style too.
    chapter->unloadAllPagesInfo();
    EXPECT_FALSE(chapter->hasLoadPagesInfoInMemory(style));
}

TEST(Chapter, SavingOverACompletePaginationUpdatesTheOneInMemory) {
    const auto chapter = chapterWithText(QStringLiteral("x\n"), {}, true);
    const qint64 style = currentStyle();
    const auto inMemory = chapter->pagesInfo();
    inMemory->setPageRanges(evenPages(11, 1));
    const auto longer = pagination(style, evenPages(12, 1));
    longer->resetPageOffsetInBook(30);
    chapter->savePagesInfo(longer);
    // The object in memory is filled with the new pages and not exchanged, so code that already
    // holds it sees 12 pages instead of 11.
    EXPECT_EQ(chapter->pagesInfo(), inMemory);
    EXPECT_EQ(inMemory->pageCount(), 12);
    EXPECT_EQ(inMemory->pageOffsetInBook(), 30);
    // A negative offset does not replace a known one.
    const auto unnumbered = pagination(style, evenPages(12, 1));
    chapter->savePagesInfo(unnumbered);
    EXPECT_EQ(inMemory->pageOffsetInBook(), 30);
    // A run that began before a book-wide pass numbered the chapter again carries the old
    // offset: the one in memory stays, when saved and when put into memory.
    const auto begunEarlier = pagination(style, evenPages(12, 1));
    begunEarlier->resetPageOffsetInBook(31);
    inMemory->resetPageOffsetInBook(29);
    chapter->savePagesInfo(begunEarlier);
    EXPECT_EQ(inMemory->pageOffsetInBook(), 29);
    chapter->setPagesInfoIntoMemory(begunEarlier);
    EXPECT_EQ(chapter->pagesInfo()->pageCount(), 12);
    EXPECT_EQ(chapter->pagesInfo()->pageOffsetInBook(), 29);
    // The cache keeps the first stored pagination.
    EXPECT_EQ(RXDBManager::sharedInstance().totalPageWithEntityID(9, style), 12);

    // An empty pagination in memory is replaced by a copy of the saved one.
    const auto fresh = chapterWithText(QStringLiteral("x\n"), {}, false, QStringLiteral("d"));
    const auto saved = pagination(style, evenPages(2, 1));
    fresh->savePagesInfo(saved);
    // The chapter keeps a copy, so later changes to `saved` do not reach its pages.
    EXPECT_NE(fresh->pagesInfo(), saved);
    EXPECT_EQ(fresh->pageCount(), 2);

    // Into memory only: a copy replaces what was there.
    fresh->setPagesInfoIntoMemory(pagination(style, evenPages(5, 1)));
    EXPECT_EQ(fresh->pageCount(), 5);
}

TEST(Chapter, NoteParagraphsFollowTheirText) {
    // Paragraph indexes run from 0 ("zero") to 6 ("six"). "four" occurs twice, inside paragraph 3
    // and as the whole of paragraph 4, so a match depends on the offset in the paragraph as well
    // as on the words.
    const auto chapter =
        chapterWithText(QStringLiteral("zero\none\ntwo\nthree four five six\nfour\nfive\nsix\n"));
    // In the first case the note claims paragraph 1 at offset 6. "three " is six characters long,
    // so paragraph 3 reads "four five six" from there, which equals the first line of the digest,
    // and both indexes move from 1 to 3. In the third case nothing matches: the start stays at 2
    // and the end, 0, is raised to 2 so that it does not lie before the start. In the last, "six"
    // from offset 1 is "ix", the whole digest.
    const struct {
        quint64 start;
        quint64 end;
        quint64 startOffset;
        QString digest;
        quint64 expectedStart;
        quint64 expectedEnd;
    } cases[] = {
        // Moved down by two paragraphs.
        {1, 1, 6, QStringLiteral("four five six\nmore"), 3, 3},
        // Where it was.
        {4, 4, 0, QStringLiteral("four"), 4, 4},
        // Nowhere within five paragraphs: kept, end raised to the start.
        {2, 0, 0, QStringLiteral("nothing like it"), 2, 2},
        // Short rest of a paragraph compares whole.
        {6, 6, 1, QStringLiteral("ix"), 6, 6},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.digest.toStdString());
        BookNoteItem note;
        note.setStartParaIdx(test.start);
        note.setEndParaIdx(test.end);
        note.setStartOffsetInPara(test.startOffset);
        note.setEndOffsetInPara(0);
        note.setDigest(test.digest);
        // Corrects the note in place; the method's result is seen in the note's two paragraph
        // indexes.
        chapter->validateParaIdxOfNoteItem(note);
        EXPECT_EQ(note.startParaIdx(), test.expectedStart);
        EXPECT_EQ(note.endParaIdx(), test.expectedEnd);
    }
}

TEST(Chapter, NotesByIdentity) {
    const auto chapter = chapterWithText(QStringLiteral("x\n"));
    auto first = std::make_shared<BookNoteItem>();
    first->setNoteID(4);
    first->setDigest(QStringLiteral("old"));
    auto unsaved = std::make_shared<BookNoteItem>();
    chapter->notes() = {unsaved, first};
    EXPECT_EQ(chapter->indexOfNoteList(*first), 1);
    // Notes are matched by ID, not by object: the unsaved note is in the list, yet it has no ID to
    // be found by.
    EXPECT_EQ(chapter->indexOfNoteList(*unsaved), kNotFound);

    BookNoteItem changed;
    changed.setNoteID(4);
    changed.setDigest(QStringLiteral("new"));
    chapter->updateBookNote(changed);
    EXPECT_EQ(chapter->notes()[1]->digest(), QStringLiteral("new"));
    // The list takes over the content of `changed` but not the object, which here lives on the
    // stack of the test.
    EXPECT_NE(chapter->notes()[1].get(), &changed);
    chapter->removeBookNote(changed);
    EXPECT_EQ(chapter->notes().size(), 1u);
    // A note without an ID cannot be removed this way: the call leaves the list as it was.
    chapter->removeBookNote(*unsaved);
    EXPECT_EQ(chapter->notes().size(), 1u);
}

TEST(Chapter, BookmarksInRangesAndTheirNotification) {
    const auto chapter = chapterWithText(QStringLiteral("abcd\nefgh\n"));
    std::vector<QVariantMap> posted;
    // Collects the user info of each bookmark notification, so the size of `posted` tells how many
    // changes were announced.
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromUtf8(Chapter::kChapterBookmarksDidChangeNotification), nullptr,
        [&](const platform::Notification& notification) {
            posted.push_back(notification.userInfo);
        });

    auto atOffset = ReadBookmark::init();
    atOffset->setBookmarkID(1);
    atOffset->setOffsetInChapter(2);
    atOffset->setChapterTitle(QStringLiteral("T1"));
    // This bookmark is given by paragraph and offset alone, without an offset in the chapter; the
    // chapter has to work that out from its text.
    auto byParagraph = ReadBookmark::init();
    byParagraph->setBookmarkID(2);
    byParagraph->setParaIdx(1);
    byParagraph->setOffsetInPara(1);
    byParagraph->setChapterTitle(QStringLiteral("T2"));
    chapter->addBookmark(atOffset);
    chapter->addBookmark(byParagraph);
    // Adding a bookmark that is already there changes nothing and posts nothing, hence two
    // notifications for three calls.
    chapter->addBookmark(atOffset);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].value(QStringLiteral("chapterItemRef")).toString(), QStringLiteral("c"));
    EXPECT_EQ(posted[0].value(QStringLiteral("playOrder")).toLongLong(), 0);
    EXPECT_EQ(posted[1].value(QStringLiteral("navi_titles")).toStringList(),
              QStringList{QStringLiteral("T2")});

    EXPECT_EQ(chapter->bookmarksInRange({0, 5}).size(), 1u);
    EXPECT_EQ(chapter->bookmarksInRange({5, 5}).front(), byParagraph);
    // Paragraph 1 starts at 5, and 5 + 1 = 6. The chapter wrote this offset into the bookmark
    // itself, as the test did not set it.
    EXPECT_EQ(byParagraph->offsetInChapter(), 6);

    // The range covers offsets 7 to 9 and the bookmarks are at 2 and 6, so nothing is removed and
    // no notification goes out.
    chapter->removeBookmarkInRange({7, 3});
    EXPECT_EQ(posted.size(), 2u);
    chapter->removeBookmarkInRange({0, 10});
    ASSERT_EQ(posted.size(), 3u);
    // Removing several bookmarks at once posts a single notification that carries the titles of
    // them all.
    EXPECT_EQ(posted[2].value(QStringLiteral("navi_titles")).toStringList(),
              QStringList({QStringLiteral("T1"), QStringLiteral("T2")}));
    EXPECT_TRUE(chapter->bookmarks().empty());
}

TEST(Chapter, ThreadsAskingForAPaginationShareOne) {
    const auto chapter = chapterWithText(QStringLiteral("a\nb\n"), {}, true);
    // A type this chapter does not hold yet, so the threads compete to create it rather than just
    // reading one that exists.
    const qint64 style = currentStyle() + 7;
    // Sized before the threads start: each writes its own element, and the vector does not grow
    // and move while they run.
    std::vector<std::shared_ptr<ChapterPagesInfo>> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        // `i` is captured by value because the loop goes on changing it while the thread runs; a
        // reference could lead to the wrong element or one past the end.
        threads.emplace_back([&, i] {
            seen[i] = chapter->chapterPagesInfoWithType(style);
            // The paragraph ranges were not asked for before, so their first computation is
            // contested as well; the count at the end shows that they came out whole.
            chapter->paraRanges();
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& pagesInfo : seen) {
        // Had two threads each made a pagination, pages set on one would be missing from the
        // other, so all eight pointers must be equal.
        EXPECT_EQ(pagesInfo, seen.front());
    }
    EXPECT_EQ(chapter->paraRanges().size(), 2u);
}

} // namespace chaptertest
