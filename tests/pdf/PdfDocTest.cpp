// The document wrapper over PDF files written by the fixture writer: opening, the page cache,
// page sizes, rendering, information, outline and the fonts a document needs.

#include "pdf/pdfdoc.h"
#include "pdf/PdfContext.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/text/FontTestFixtures.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace pdfdoctest {

namespace {

using pdftest::Document;
using pdftest::Font;
using pdftest::OutlineItem;
using pdftest::Page;

// unique_ptr skips its deleter for a null pointer, so a failed open needs no special handling in
// the cases.
struct CloseDocument {
    void operator()(document* handle) const { pdfdoc_close(handle); }
};
using DocumentPtr = std::unique_ptr<document, CloseDocument>;

class PdfDocTest : public ::testing::Test {
protected:
    // The context belongs to the calling thread, so a worker that calls this gets its own and not
    // the one of the main test thread.
    fz_context* ctx() const { return pdf::threadContext(pdf::sharedContext()); }

    QString path(const QString& name) const { return dir_.filePath(name); }

    DocumentPtr open(const QString& file) const {
        // The temporary from toUtf8() lives until the end of the full expression, which keeps the
        // path pointer valid for the whole pdfdoc_open call.
        return DocumentPtr(pdfdoc_open(pdf::sharedContext(), file.toUtf8().constData()));
    }

    DocumentPtr open(const Document& pdf, const QString& name = QStringLiteral("doc.pdf")) const {
        // EXPECT is used because ASSERT can't return from a function with a result. The default
        // name is overwritten by each call, so a case that holds two documents at once gives the
        // second another name.
        EXPECT_TRUE(pdf.write(path(name)));
        return open(path(name));
    }

    DocumentPtr openBytes(const QByteArray& bytes, const QString& name) const {
        // Takes raw bytes so that cases can open cut or altered files that the fixture writer
        // would not produce itself.
        EXPECT_TRUE(pdftest::writeFile(path(name), bytes));
        return open(path(name));
    }

    // The page drawn at 1:1 into a white RGB pixmap: the colour at each (x, y) asked for.
    std::vector<std::array<int, 3>> renderedColors(document* handle, int page,
                                                   const std::vector<std::pair<int, int>>& at,
                                                   fz_context* context = nullptr) const {
        fz_context* c = context ? context : ctx();
        float width = 0;
        float height = 0;
        pdfdoc_page_size(handle, page, &width, &height);
        // The size is cut to whole pixels, so a 300 by 400 page gives a 300 by 400 pixmap. Points
        // asked for must lie inside it, as the reads below have no bounds check.
        const fz_irect box{0, 0, int(width), int(height)};
        fz_pixmap* pixmap = fz_new_pixmap_with_bbox(c, fz_device_rgb(c), box, nullptr, 0);
        // A new pixmap holds undefined samples. Filling it with 0xFF makes white mean that nothing
        // was drawn there.
        fz_clear_pixmap_with_value(c, pixmap, 0xFF);
        fz_device* device = fz_new_draw_device(c, fz_identity, pixmap);
        pdfdoc_render_page(handle, page, device, fz_identity, nullptr);
        // Closing the device finishes any pending drawing, so it must come before the drop and
        // before the samples are read.
        fz_close_device(c, device);
        fz_drop_device(c, device);
        std::vector<std::array<int, 3>> colors;
        const unsigned char* samples = fz_pixmap_samples(c, pixmap);
        const int stride = fz_pixmap_stride(c, pixmap);
        for (const auto& [x, y] : at) {
            // The pixmap is RGB without alpha, so a pixel takes three bytes, while the row step
            // comes from the stride. For (150, 150) the offset is 150 * stride + 450.
            const unsigned char* pixel = samples + y * stride + x * 3;
            colors.push_back({pixel[0], pixel[1], pixel[2]});
        }
        // The samples belong to the pixmap, so the colours are copied out before it is dropped.
        fz_drop_pixmap(c, pixmap);
        return colors;
    }

    // Each case gets its own folder, which is removed together with the fixture, so equal file
    // names in different cases don't meet.
    QTemporaryDir dir_;
};

constexpr std::array<int, 3> kWhite{255, 255, 255};
constexpr std::array<int, 3> kRed{255, 0, 0};

// A page with a red square at (100, 100)-(200, 200) in page space (y up).
Page redSquarePage(double width = 300, double height = 400) {
    Page page;
    page.width = width;
    page.height = height;
    // PDF measures y from the bottom and the pixmap from the top. With height 400 the rectangle
    // spans y 200 to 300 from the bottom, which is rows 100 to 200 of the drawn page, so pixel
    // (150, 150) is red.
    page.rects.emplace_back(100, height - 200, 100, 100, pdftest::Color{1, 0, 0});
    return page;
}

TEST_F(PdfDocTest, OpensAFileAndReportsPagesAndSizes) {
    Document pdf = pdftest::simpleDocument(3);
    // Only the middle page is changed. The half point shows that sizes are not rounded, and the
    // default size read from page 2 afterwards shows that sizes are kept per page.
    pdf.pages[1].width = 300;
    pdf.pages[1].height = 400.5;
    const DocumentPtr doc = open(pdf);
    ASSERT_TRUE(doc);
    EXPECT_EQ(pdfdoc_page_count(doc.get()), 3);
    float width = 0;
    float height = 0;
    pdfdoc_page_size(doc.get(), 1, &width, &height);
    EXPECT_FLOAT_EQ(width, 300);
    EXPECT_FLOAT_EQ(height, 400.5);
    pdfdoc_page_size(doc.get(), 2, &width, &height);
    EXPECT_FLOAT_EQ(width, 612);
    EXPECT_FLOAT_EQ(height, 792);
}

TEST_F(PdfDocTest, FilesThatAreNotReadablePdfGiveNoHandle) {
    // Nine bytes keep little more than the header, and 40 bytes are the cut inside the first
    // object, so neither leaves a page for MuPDF to rebuild from.
    const QByteArray good = pdftest::simpleDocument(2).bytes();
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty.pdf", {}},
        {"header-only.pdf", pdftest::truncated(good, 9)},
        {"cut-in-first-object.pdf", pdftest::truncated(good, 40)},
        {"corrupt.pdf", pdftest::corrupted(good)},
        {"text.pdf", QByteArray("This is a plain text file, not a document.\n").repeated(20)},
        {"image.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, '\0')},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(openBytes(c.bytes, QString::fromLatin1(c.name))) << c.name;
    }
    EXPECT_FALSE(open(path(QStringLiteral("missing.pdf"))));
    // A null path and a null context must each give a null handle instead of being passed on to
    // MuPDF.
    EXPECT_EQ(pdfdoc_open(pdf::sharedContext(), nullptr), nullptr);
    EXPECT_EQ(pdfdoc_open(nullptr, path(QStringLiteral("missing.pdf")).toUtf8().constData()),
              nullptr);
}

// MuPDF rebuilds a file that lost its end from the objects it still holds: the document opens
// with its page count, and a page whose object was lost is a blank page of MuPDF's default size.
TEST_F(PdfDocTest, AFileCutShortOpensWithThePagesItStillHolds) {
    const QByteArray bytes = pdftest::simpleDocument(3, 300, 400).bytes();
    // Adding 1 steps over the newline, so the cut falls right before object 5. If the text were
    // not found, -1 + 1 would give an empty file and the ASSERT on the handle would stop the case.
    const qsizetype lastPage = bytes.indexOf("\n5 0 obj\n") + 1; // the third page's object
    const DocumentPtr doc = openBytes(pdftest::truncated(bytes, lastPage), "cut.pdf");
    ASSERT_TRUE(doc);
    EXPECT_EQ(pdfdoc_page_count(doc.get()), 3);
    // Pages 0 and 1 keep their 300 by 400, while page 2 falls back to 612 by 792, which is US
    // Letter in points.
    const struct {
        int page;
        float width;
        float height;
    } cases[] = {{0, 300, 400}, {1, 300, 400}, {2, 612, 792}};
    for (const auto& c : cases) {
        float width = 0;
        float height = 0;
        pdfdoc_page_size(doc.get(), c.page, &width, &height);
        EXPECT_FLOAT_EQ(width, c.width) << c.page;
        EXPECT_FLOAT_EQ(height, c.height) << c.page;
    }
}

TEST_F(PdfDocTest, OpensAPdfByItsContentWhateverItsName) {
    // The name ends in .QEB, so the type can't be taken from the extension.
    const DocumentPtr doc = open(pdftest::simpleDocument(4), QStringLiteral("10001234.QEB"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(pdfdoc_page_count(doc.get()), 4);
}

TEST_F(PdfDocTest, KeepsOneLoadedPageAndLoadsOnlyOnAChange) {
    const DocumentPtr doc = open(pdftest::simpleDocument(8));
    ASSERT_TRUE(doc);
    float width = 0;
    float height = 0;
    pdfdoc_page_size(doc.get(), 2, &width, &height);
    pdfdoc_page_size(doc.get(), 2, &width, &height);
    // The second request for page 2 is answered from the page already held, so two calls make one
    // load.
    EXPECT_EQ(pdfdoc_page_loads(doc.get()), 1);

    const int before = pdfdoc_page_loads(doc.get());
    // Each step asks for a page other than the one held. The second 3 counts as well, because
    // loading 5 pushed the first 3 out, which makes three loads.
    for (const int page : {3, 5, 3}) {
        pdfdoc_load_page(doc.get(), page);
    }
    EXPECT_EQ(pdfdoc_page_loads(doc.get()) - before, 3);
    EXPECT_EQ(doc->current_page_number, 3);
    ASSERT_NE(doc->current_page, nullptr);
}

TEST_F(PdfDocTest, APageThatFailsToLoadIsNotRetriedAndMeasuresAnInch) {
    Document pdf;
    pdf.pages = {redSquarePage(), redSquarePage(), redSquarePage()};
    const DocumentPtr doc = open(pdf);
    ASSERT_TRUE(doc);
    for (int i = 0; i < 2; ++i) {
        float width = 0;
        float height = 0;
        // Index 7 is past the end of a three-page document. The size becomes 72 by 72 points, one
        // inch each way, instead of staying at the zeros set above.
        pdfdoc_page_size(doc.get(), 7, &width, &height);
        EXPECT_FLOAT_EQ(width, 72);
        EXPECT_FLOAT_EQ(height, 72);
    }
    // A failed attempt counts as a load, and the failed number is remembered, so the second pass
    // of the loop makes no new attempt.
    EXPECT_EQ(pdfdoc_page_loads(doc.get()), 1);
    EXPECT_EQ(doc->current_page, nullptr);
    // Nothing is drawn for it, and the handle stays usable.
    EXPECT_EQ(renderedColors(doc.get(), 7, {{10, 10}, {50, 50}}),
              (std::vector<std::array<int, 3>>{kWhite, kWhite}));
    // The helper asked for the size and the drawing of page 7 again, and neither call tried to
    // load it once more.
    EXPECT_EQ(pdfdoc_page_loads(doc.get()), 1);
    // Asking for a different page ends the failed state: page 1 loads and draws normally.
    EXPECT_EQ(renderedColors(doc.get(), 1, {{150, 150}, {50, 50}}),
              (std::vector<std::array<int, 3>>{kRed, kWhite}));
}

TEST_F(PdfDocTest, RendersThePageThroughTheDeviceWithTheTransform) {
    Document pdf;
    pdf.pages = {redSquarePage()};
    // The triangle sits in the bottom left corner. Pixel (18, 395) is 5 points above the bottom
    // edge, and since x is greater than y there, it lies inside.
    pdf.pages[0].paths.emplace_back(
        std::vector<std::pair<double, double>>{{0, 0}, {20, 0}, {20, 20}}, pdftest::Color{0, 0, 1},
        true, true);
    pdftest::Image image;
    image.color = {0, 1, 0};
    // The image spans x 250 to 290 and y 350 to 390 from the bottom, so on the 400-point page it
    // covers rows 10 to 50, and (280, 25) falls within it.
    image.x = 250;
    image.y = 350;
    image.width = 40;
    image.height = 40;
    pdf.pages[0].image = image;
    const DocumentPtr doc = open(pdf);
    ASSERT_TRUE(doc);
    // The point (99, 150) lies one pixel left of the square, so a shift of the drawing to the left
    // would turn it red.
    EXPECT_EQ(renderedColors(doc.get(), 0, {{150, 150}, {99, 150}, {18, 395}, {280, 25}}),
              (std::vector<std::array<int, 3>>{kRed, kWhite, {0, 0, 255}, {0, 255, 0}}));

    // At half scale the square lands at (50, 50)-(100, 100).
    fz_context* c = ctx();
    fz_pixmap* pixmap =
        fz_new_pixmap_with_bbox(c, fz_device_rgb(c), fz_irect{0, 0, 150, 200}, nullptr, 0);
    fz_clear_pixmap_with_value(c, pixmap, 0xFF);
    fz_device* device = fz_new_draw_device(c, fz_identity, pixmap);
    // The scale goes to the render call and the device keeps the identity, so the case checks the
    // transform argument itself.
    pdfdoc_render_page(doc.get(), 0, device, fz_scale(0.5, 0.5), nullptr);
    fz_close_device(c, device);
    fz_drop_device(c, device);
    const unsigned char* samples = fz_pixmap_samples(c, pixmap);
    const int stride = fz_pixmap_stride(c, pixmap);
    // The + 1 picks the green byte, which is 0 in red and 255 in white, so one sample tells them
    // apart. Row 110 is ten rows below the scaled square.
    EXPECT_EQ(samples[75 * stride + 75 * 3 + 1], 0);    // inside: red
    EXPECT_EQ(samples[110 * stride + 75 * 3 + 1], 255); // below it: white
    fz_drop_pixmap(c, pixmap);
}

TEST_F(PdfDocTest, AHandleServesSeveralThreadsOneCallAtATime) {
    Document pdf;
    for (int i = 0; i < 6; ++i) {
        // The widths run from 300 to 350 in steps of 10, so a width shows which page it was
        // measured on.
        pdf.pages.push_back(redSquarePage(300 + i * 10, 400));
    }
    const DocumentPtr doc = open(pdf);
    ASSERT_TRUE(doc);
    // Each thread writes only its own slot, so the counts need no lock, and they are read only
    // after the joins.
    std::vector<int> failures(3, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        // t is captured by value because the loop changes it while the threads run. The rest is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            fz_context* own = pdf::threadContext(pdf::sharedContext());
            for (int round = 0; round < 10; ++round) {
                // In round 0 the threads ask for pages 0, 2 and 4, and they stay two pages apart,
                // so they keep pushing each other's page out of the single page slot.
                const int page = (t * 2 + round) % 6;
                float width = 0;
                float height = 0;
                pdfdoc_page_size(doc.get(), page, &width, &height);
                failures[size_t(t)] += width != float(300 + page * 10);
                // Another thread may have switched the held page since the size call, so drawing
                // has to bring back the page it was asked for.
                failures[size_t(t)] +=
                    renderedColors(doc.get(), page, {{150, 150}}, own).front() != kRed;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, std::vector<int>(3, 0));
}

// Documents drawn side by side share MuPDF's store and glyph cache through its locks.
TEST_F(PdfDocTest, DocumentsOnSeveralThreadsDrawSideBySide) {
    Document pdf = pdftest::simpleDocument(4, 300, 400);
    for (Page& page : pdf.pages) {
        // On a 400-point page this is the same square as in redSquarePage, so pixel (150, 150) is
        // the one to check again.
        page.rects.emplace_back(100, 200, 100, 100, pdftest::Color{1, 0, 0});
        for (int line = 0; line < 20; ++line) {
            // Twenty lines run from y 380 down to 209 in steps of 9, which gives every thread the
            // same glyphs to look up while the others draw.
            page.texts.emplace_back(0, "The quick brown fox jumps over the lazy dog", 10,
                                    380 - line * 9, 8);
        }
    }
    ASSERT_TRUE(pdf.write(path(QStringLiteral("shared.pdf"))));
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            // Every thread opens a handle of its own on the same file, so only state behind the
            // shared context is common to them.
            const DocumentPtr doc = open(path(QStringLiteral("shared.pdf")));
            fz_context* own = pdf::threadContext(pdf::sharedContext());
            // A failed open skips the drawing and adds one failure after the loop. Otherwise 12
            // rounds over 4 pages draw each page three times, and the page changes in every round.
            for (int round = 0; doc && round < 12; ++round) {
                failures[size_t(t)] +=
                    renderedColors(doc.get(), round % 4, {{150, 150}}, own).front() != kRed;
            }
            failures[size_t(t)] += !doc;
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST_F(PdfDocTest, ThreadsWorkOnContextsOfTheirOwn) {
    fz_context* shared = pdf::sharedContext();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(pdf::sharedContext(), shared);
    fz_context* mine = pdf::threadContext(shared);
    // A second request on the same thread returns the same context, so callers may ask each time
    // instead of keeping the pointer.
    EXPECT_EQ(pdf::threadContext(shared), mine);
    fz_context* other = nullptr;
    // Joining at once makes sure the pointer is written before it is read. It is only compared
    // afterwards, never used, as its thread has ended.
    std::thread([&] { other = pdf::threadContext(shared); }).join();
    EXPECT_NE(mine, nullptr);
    EXPECT_NE(other, nullptr);
    EXPECT_NE(mine, shared);
    EXPECT_NE(other, mine);
    EXPECT_EQ(pdf::threadContext(nullptr), nullptr);
}

TEST_F(PdfDocTest, ReadsInformationEntriesByIndex) {
    Document pdf = pdftest::simpleDocument(1);
    pdf.info = {{"Title", "红楼梦 (1)"}, {"Author", "Cao Xueqin"}, {"ModDate", "D:20200102"}};
    const DocumentPtr doc = open(pdf);
    ASSERT_TRUE(doc);
    // Title, Author and ModDate answer at indexes 0, 1 and 7. Indexes 2 and 5 are valid but the
    // file has no entry for them, so they return 0.
    const struct {
        int index;
        int result;
        std::string value;
    } cases[] = {
        {0, 1, "红楼梦 (1)"}, {1, 1, "Cao Xueqin"}, {2, 0, ""}, {5, 0, ""}, {7, 1, "D:20200102"},
    };
    for (const auto& c : cases) {
        // The buffer starts with old text, so an absent entry passes only if the call really
        // writes an empty string.
        char buffer[256] = "old";
        EXPECT_EQ(pdfdoc_info(doc.get(), c.index, buffer, sizeof buffer), c.result) << c.index;
        EXPECT_EQ(std::string(buffer), c.value) << c.index;
    }
    // An index past the table leaves the buffer alone.
    for (const int index : {8, -1}) {
        char buffer[16] = "kept";
        pdfdoc_info(doc.get(), index, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, "kept");
    }
    // A value longer than the buffer is cut before the character that does not fit.
    char small[8] = "";
    // The result is 1 although the value is cut. With one byte kept for the terminator 7 remain,
    // and filling all of them would leave a broken UTF-8 character at the end.
    EXPECT_EQ(pdfdoc_info(doc.get(), 0, small, sizeof small), 1);
    EXPECT_EQ(std::string(small), "红楼"); // 6 bytes; the third character needs 9
}

TEST_F(PdfDocTest, ADocumentWithoutInformationAnswersEmpty) {
    Document pdf = pdftest::simpleDocument(1);
    pdf.info = {{"Title", "unused"}};
    // The title is set but the information dictionary is not written, so the empty answer comes
    // from a file without one.
    pdf.writeInfo = false;
    const DocumentPtr doc = open(pdf);
    ASSERT_TRUE(doc);
    char buffer[32] = "old";
    EXPECT_EQ(pdfdoc_info(doc.get(), 0, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
}

// The outline as "title>page" lines indented by depth ("-" for no title).
void describeOutline(const fz_outline* node, int depth, std::vector<std::string>& lines) {
    // Siblings are walked in the loop and children by recursion, so a node's children are listed
    // before its next sibling. A null node ends the walk, which also covers entries without
    // children.
    for (; node; node = node->next) {
        std::string line(size_t(depth) * 2, ' ');
        line += node->title ? node->title : "-";
        // A target that is missing or starts with # lies inside the document and is shown by its
        // page number; other targets are shown as written.
        line += node->uri && node->uri[0] != '#' ? std::string(">") + node->uri
                                                 : ">" + std::to_string(node->page.page);
        lines.push_back(line);
        describeOutline(node->down, depth + 1, lines);
    }
}

TEST_F(PdfDocTest, LoadsTheOutlineTree) {
    Document pdf = pdftest::simpleDocument(5);
    // An entry with no title and a collapsed state: its line is "-" plus ">2" after two spaces,
    // and its child Deep must still be loaded at depth 2.
    OutlineItem closed = OutlineItem::toPage(std::nullopt, 2, {OutlineItem::toPage("Deep", 3)});
    closed.open = false;
    pdf.outline = {OutlineItem::toPage("第一部", 0,
                                       {OutlineItem::toPage("Chapter 1", 1), closed,
                                        OutlineItem::toUri("Site", "https://example.com/book")}),
                   OutlineItem::toPage("End", 4)};
    const DocumentPtr doc = open(pdf);
    ASSERT_TRUE(doc);
    fz_outline* outline = pdfdoc_outline(doc.get());
    ASSERT_NE(outline, nullptr);
    std::vector<std::string> lines;
    describeOutline(outline, 0, lines);
    // The caller owns the outline and drops it, which is safe here because the lines hold copies
    // of its strings.
    fz_drop_outline(ctx(), outline);
    EXPECT_EQ(lines, (std::vector<std::string>{"第一部>0", "  Chapter 1>1", "  ->2", "    Deep>3",
                                               "  Site>https://example.com/book", "End>4"}));

    const DocumentPtr plain = open(pdftest::simpleDocument(2), QStringLiteral("plain.pdf"));
    // A document without an outline gives null and not an empty root node.
    EXPECT_EQ(pdfdoc_outline(plain.get()), nullptr);
}

std::vector<std::string> neededFonts(document* handle) {
    char** names = nullptr;
    int count = -1;
    pdfdoc_needed_fonts(handle, &names, &count);
    // The names are copied before the array is freed. With count 0 the array is null and the range
    // is empty.
    std::vector<std::string> out(names, names + count);
    if (count == 0) {
        EXPECT_EQ(names, nullptr);
    }
    pdfdoc_free_needed_fonts(names, count);
    return out;
}

// One page per font, each showing a line in it.
Document documentWithFonts(const std::vector<Font>& fonts) {
    Document pdf;
    for (const Font& font : fonts) {
        Page page;
        // A Type0 font is addressed by character codes, so it gets two CIDs, while the other kinds
        // take plain text.
        page.texts.emplace_back(pdf.addFont(font),
                                font.subtype == "Type0" ? pdftest::cidCodes({1, 2}) : "Text");
        pdf.pages.push_back(page);
    }
    return pdf;
}

TEST_F(PdfDocTest, ListsTheNotEmbeddedFontsThatMayBeDownloaded) {
    // Whether a font counts as embedded depends on a font file being present, so bytes that no
    // font parser would accept are enough.
    const QByteArray fontBytes("not really a font, but embedded bytes all the same");
    // A subset tag is six capital letters and a plus sign. Here only the base name has it, and the
    // reported name must come out without it.
    Font subset = Font::named("ABCDEF+EU-XYZ");
    subset.descriptorFontName = "EU-XYZ";
    // How writers usually name a subset: the descriptor carries the tag as well.
    Font taggedTwice = Font::named("ABCDEF+EU-SONG");
    taggedTwice.descriptorFontName = "ABCDEF+EU-SONG";
    // With no descriptor to take a clean name from, the tag has to be cut from the base name
    // itself, giving EU-HEI.
    Font taggedNoDescriptor = Font::base14("QWERTY+EU-HEI");
    // Since the prefix stays, the name does not start with EU- and the font is left out of the
    // expected list.
    Font notATag = Font::base14("ABCDE+EU-KAI"); // five letters: the name as it is
    Font styled = Font::base14("EU-Song,Bold");  // no descriptor: the name as it is
    Font cid = Font::type0("EU-HT", "GB1", true);
    Font cidEmbedded = Font::type0("EU-KT");
    cidEmbedded.fontFile = fontBytes;
    Font fontFile3 = Font::named("EU-FS");
    fontFile3.fontFile = fontBytes;
    // OpenType data sits under the FontFile3 key, so that key has to count as embedding too.
    fontFile3.fontFileKey = "FontFile3";
    fontFile3.fontFileSubtype = "OpenType";
    // A Type 3 font carries its glyphs as drawing procedures in the PDF, so there is nothing to
    // download and EU-T3 is not expected.
    Font type3 = Font::named("EU-T3");
    type3.subtype = "Type3";
    const struct {
        const char* name;
        std::vector<Font> fonts;
        std::vector<std::string> needed;
    } cases[] = {
        {"all embedded", {Font::embedded("EU-A", fontBytes), cidEmbedded, fontFile3}, {}},
        {"not EU", {Font::base14("Helvetica"), Font::named("SimSun"), Font::type0("KaiTi")}, {}},
        {"subset prefix", {subset}, {"EU-XYZ"}},
        {"subset prefix everywhere",
         {taggedTwice, taggedNoDescriptor, notATag},
         {"EU-SONG", "EU-HEI"}},
        {"kinds", {styled, cid, type3, Font::named("EU-B")}, {"EU-Song,Bold", "EU-HT", "EU-B"}},
    };
    for (const auto& c : cases) {
        // Every case rewrites doc.pdf. The handle is closed at the end of each pass, before the
        // next file takes its place.
        const DocumentPtr doc = open(documentWithFonts(c.fonts));
        ASSERT_TRUE(doc) << c.name;
        EXPECT_EQ(neededFonts(doc.get()), c.needed) << c.name;
    }
}

// A page tree entry that points at no object: the other pages' fonts are still read.
TEST_F(PdfDocTest, ABrokenPageLeavesTheOtherPagesFontsListed) {
    QByteArray bytes =
        documentWithFonts({Font::named("EU-A"), Font::named("EU-B"), Font::named("EU-C")}).bytes();
    const qsizetype kids = bytes.indexOf("/Kids [ 3 0 R 4 0 R 5 0 R ]");
    ASSERT_GE(kids, 0);
    // The 27 bytes are the exact length of the text searched for. The new text is one byte longer,
    // so everything after it in the file moves by one.
    bytes.replace(kids, 27, "/Kids [ 3 0 R 99 0 R 5 0 R ]");
    const DocumentPtr doc = openBytes(bytes, "broken-tree.pdf");
    ASSERT_TRUE(doc);
    // EU-B was used only on the lost page, so it drops out, while EU-C shows that the reading went
    // on past the gap.
    EXPECT_EQ(neededFonts(doc.get()), (std::vector<std::string>{"EU-A", "EU-C"}));
    float width = 0;
    float height = 0;
    pdfdoc_page_size(doc.get(), 2, &width, &height);
    EXPECT_FLOAT_EQ(width, 612);
}

TEST_F(PdfDocTest, ListsAFontUsedOnManyPagesOnce) {
    Document pdf;
    const int xyz = pdf.addFont(Font::named("EU-XYZ"));
    const int abc = pdf.addFont(Font::named("EU-ABC"));
    for (int i = 0; i < 10; ++i) {
        Page page;
        page.texts.emplace_back(xyz, "x");
        // EU-ABC first appears on page 5, after EU-XYZ on page 0, so the expected order is that of
        // first use and not the alphabet.
        if (i >= 5) {
            page.texts.emplace_back(abc, "a");
        }
        pdf.pages.push_back(page);
    }
    // A second font object of the same name is still one name.
    pdf.pages[9].texts.emplace_back(pdf.addFont(Font::named("EU-XYZ")), "x");
    const DocumentPtr doc = open(pdf);
    ASSERT_TRUE(doc);
    EXPECT_EQ(neededFonts(doc.get()), (std::vector<std::string>{"EU-XYZ", "EU-ABC"}));
}

// The exported table as "name|index|path" lines, for the entries whose names are in `names`.
std::vector<std::string> exportedEntries(const std::vector<std::string>& names,
                                         const char* const* paths = nullptr, int pathCount = 0) {
    pdfdoc_font_map* maps = nullptr;
    int count = -1;
    // The given files are registered before the table is read, so a single call can both add a
    // font and return it.
    pdfdoc_font_maps(paths, pathCount, &maps, &count);
    std::vector<std::string> found;
    for (int i = 0; i < count; ++i) {
        // The table is shared by the whole process and may hold entries from other cases, so only
        // the names asked for are kept.
        if (std::find(names.begin(), names.end(), maps[i].name) != names.end()) {
            found.push_back(std::string(maps[i].name) + '|' + std::to_string(maps[i].index) + '|' +
                            maps[i].path);
        }
    }
    pdfdoc_free_font_maps(maps, count);
    // Sorting frees the comparison from the order in which the table lists its entries.
    std::sort(found.begin(), found.end());
    return found;
}

TEST_F(PdfDocTest, InstalledFacesLeaveTheFontsANeedsAndComeBackOut) {
    std::string mappedName = "EU-WrapMapped";
    std::string mappedPath = "/fonts/wrap-mapped.ttc";
    std::string longName = "EU-" + std::string(37, 'L'); // 40 bytes: no room for its end
    std::string shortPath = "/fonts/wrap-long-name.ttf";
    std::string pathName = "EU-WrapLongPath";
    std::string longPath = "/fonts/" + std::string(245, 'p') + ".ttf"; // 256 bytes
    // Of the three entries only the first fits. The second has a 40-byte name and the third a
    // 256-byte path, one byte too many once the terminator is counted.
    const pdfdoc_font_map maps[] = {
        {3, mappedName.data(), mappedPath.data()},
        {0, longName.data(), shortPath.data()},
        {0, pathName.data(), longPath.data()},
    };
    pdfdoc_map_fonts(maps, 3);
    // The long name is also looked up by its first 39 bytes, to show that an entry that does not
    // fit is left out and not stored cut short.
    EXPECT_EQ(exportedEntries({mappedName, longName.substr(0, 39), pathName}),
              std::vector<std::string>{"EU-WrapMapped|3|/fonts/wrap-mapped.ttc"});

    const DocumentPtr doc = open(documentWithFonts(
        {Font::named("EU-WrapMapped"), Font::named("EU-WrapMissing"), Font::named(longName)}));
    ASSERT_TRUE(doc);
    // The mapped name is gone from the list, while the long one is still needed because its entry
    // was refused.
    EXPECT_EQ(neededFonts(doc.get()), (std::vector<std::string>{"EU-WrapMissing", longName}));
}

TEST_F(PdfDocTest, FontMapsRegisterFontFilesBeforeExportingTheTable) {
    fonttest::FixtureFont face;
    // The table keeps the first file of a name for the whole process: a new name each run.
    static int runs = 0;
    const std::string name = "EU-WrapRegistered" + std::to_string(++runs);
    face.family = QStringLiteral("EU Wrap Registered");
    // The table is keyed by the PostScript name, so the family is given a different spelling that
    // would not match the expected entry.
    face.postScriptName = QString::fromStdString(name);
    const QByteArray data = fonttest::fixtureFontData(face);
    if (data.isEmpty()) {
        ZOZURU_SKIP_WITHOUT_FONT("DejaVu Sans");
    }
    // The paths are kept in named strings because the array below holds only pointers into them.
    const std::string font = path(QStringLiteral("fonts/wrap.ttf")).toStdString();
    const std::string notFont = path(QStringLiteral("fonts/readme.txt")).toStdString();
    ASSERT_TRUE(pdftest::writeFile(QString::fromStdString(font), data));
    ASSERT_TRUE(pdftest::writeFile(QString::fromStdString(notFont), "EU-WrapText"));
    // The text file contains a name that looks like a font's, and the last entry is null. Neither
    // may add an entry or stop the real font from being registered.
    const char* const paths[] = {font.c_str(), notFont.c_str(), nullptr};
    EXPECT_EQ(exportedEntries({name, "EU-WrapText"}, paths, 3),
              std::vector<std::string>{name + "|0|" + font});
}

} // namespace

} // namespace pdfdoctest
