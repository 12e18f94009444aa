// A PDF font that is not embedded is drawn with the system-font table's face of its name:
// the page looks as it does with that face embedded, and not as with MuPDF's substitute.

#include "pdf/PdfContext.h"
#include "pdf/fontmap.h"
#include "pdf/pdfdoc.h"
#include "tests/support/PdfFixture.h"
#include "tests/text/FontTestFixtures.h"

#include <mupdf/fitz.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace fontmaprendertest {

namespace {

constexpr int kPageSize = 120;

// The page's gray levels, drawn at 72 dpi on white; empty when it could not be drawn.
std::vector<unsigned char> drawFirstPage(const QString& path) {
    fz_context* const ctx = pdf::threadContext(pdf::sharedContext());
    document* const handle = pdfdoc_open(ctx, path.toUtf8().constData());
    if (!handle) {
        return {};
    }
    std::vector<unsigned char> samples;
    fz_pixmap* pixmap = nullptr;
    fz_device* device = nullptr;
    fz_var(pixmap);
    fz_var(device);
    fz_try(ctx) {
        pixmap = fz_new_pixmap(ctx, fz_device_gray(ctx), kPageSize, kPageSize, nullptr, 0);
        fz_clear_pixmap_with_value(ctx, pixmap, 255);
        device = fz_new_draw_device(ctx, fz_identity, pixmap);
        pdfdoc_render_page(handle, 0, device, fz_identity, nullptr);
        fz_close_device(ctx, device);
    }
    fz_always(ctx) {
        fz_drop_device(ctx, device);
    }
    fz_catch(ctx) {
        fz_drop_pixmap(ctx, pixmap);
        pixmap = nullptr;
    }
    if (pixmap) {
        const unsigned char* const data = fz_pixmap_samples(ctx, pixmap);
        samples.assign(data, data + kPageSize * kPageSize);
        fz_drop_pixmap(ctx, pixmap);
    }
    pdfdoc_close(handle);
    return samples;
}

bool inked(unsigned char gray) {
    return gray < 128;
}

int inkedPixels(const std::vector<unsigned char>& page) {
    return int(std::count_if(page.begin(), page.end(), inked));
}

// The number of pixels inked on one page and not on the other (edges may round either way).
int differingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int count = 0;
    for (size_t at = 0; at < a.size() && at < b.size(); ++at) {
        count += inked(a[at]) != inked(b[at]) ? 1 : 0;
    }
    return count;
}

} // namespace

TEST(FontMapRender, ANonEmbeddedFontDrawsWithTheTablesFace) {
    const QByteArray face = fonttest::fixtureFontData();
    const QTemporaryDir dir;
    const QString facePath = dir.filePath("render-face.ttf");
    ASSERT_TRUE(pdftest::writeFile(facePath, face));
    fontmap_entry entry{};
    std::string("ZzRenderFace").copy(entry.name, sizeof entry.name - 1);
    facePath.toStdString().copy(entry.path, sizeof entry.path - 1);
    fontmap_install(&entry, 1);

    const auto draw = [&dir](const pdftest::Font& font, const QString& name) {
        pdftest::Document document;
        pdftest::Page page;
        page.width = kPageSize;
        page.height = kPageSize;
        page.texts.push_back({document.addFont(font), "Wg@", 10, 40, 40});
        document.pages.push_back(page);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(document.write(path));
        return drawFirstPage(path);
    };
    const std::vector<unsigned char> embedded =
        draw(pdftest::Font::embedded("ZzRenderFace", face), "embedded.pdf");
    ASSERT_EQ(embedded.size(), size_t(kPageSize * kPageSize));
    // MuPDF asks for a font with a descriptor and for one without through different roads.
    for (const bool descriptor : {true, false}) {
        pdftest::Font named = pdftest::Font::named("ZzRenderFace");
        named.descriptor = descriptor;
        pdftest::Font missing = pdftest::Font::named("ZzRenderMissing");
        missing.descriptor = descriptor;
        const std::vector<unsigned char> fromTable = draw(named, "table.pdf");
        const std::vector<unsigned char> substituted = draw(missing, "substitute.pdf");
        ASSERT_EQ(fromTable.size(), embedded.size()) << descriptor;
        ASSERT_EQ(substituted.size(), embedded.size()) << descriptor;
        const int ink = inkedPixels(fromTable);
        ASSERT_GT(ink, 500) << descriptor;
        EXPECT_LT(differingPixels(fromTable, embedded), ink / 50) << descriptor;
        EXPECT_GT(differingPixels(fromTable, substituted), ink / 4) << descriptor;
    }
}

} // namespace fontmaprendertest
