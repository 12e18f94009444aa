/*
 * Builds a one-page red PDF on disk, opens it through PDFAPI and checks that a zoomed
 * PDFContentView draws its tile from the document itself. The page image is loaded before the
 * zoom; loadTile() then queues a render whose result reaches the tile view by way of
 * drainRenders(). The tile is checked for place, size and colour.
 */
#include "pdf/PDFAPI.h"
#include "pdf/PDFContentView.h"
#include "tests/pdf-reader/PdfContainerStage.h"
#include "tests/support/PdfFixture.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace pdftilerenderingtest {

namespace {

using controllertest::settle;
using pdfreadertest::drainRenders;
using pdfreadertest::Host;

// A one-page document: a red page of 300 x 400 points.
std::shared_ptr<PDFAPI> redPage(const QTemporaryDir& dir) {
    pdftest::Page page;
    page.width = 300;
    page.height = 400;
    page.rects.emplace_back(0, 0, 300, 400, pdftest::Color{1, 0, 0});
    pdftest::Document document;
    document.pages = {page};
    const QString path = dir.filePath(QStringLiteral("red.pdf"));
    if (!document.write(path)) {
        return nullptr;
    }
    auto api = std::make_shared<PDFAPI>(path);
    // A null result covers a failed write and a failed open alike; the test's first assertion
    // stops on either.
    return api->open() ? api : nullptr;
}

TEST(PDFTileRenderingTest, AZoomedPageGetsATileOfItsVisiblePartDrawnFromTheDocument) {
    QTemporaryDir dir;
    const std::shared_ptr<PDFAPI> api = redPage(dir);
    ASSERT_TRUE(api);
    Host host;
    auto* view = new PDFContentView(QRectF(-pdfreadertest::kGap, 0, 326, 480), api);
    host.area->addSubview(view);
    view->setPage(0);
    view->loadImage(api->renderPageWithPage(0, QSizeF(320, 480)));
    settle();
    ASSERT_FALSE(view->imageView()->image().isNull());

    view->setZoomScale(2, QPointF(0.25, 0.25));
    view->loadTile();
    drainRenders();
    const platform::Image tile = view->tileView()->image();
    ASSERT_FALSE(tile.isNull());
    EXPECT_EQ(view->tileView()->frame(), view->tileFrame());
    // The tile is the visible part at the zoom: as many points as the screen shows.
    EXPECT_NEAR(tile.size().width(), view->tileFrame().width(), 1);
    EXPECT_NEAR(tile.size().height(), view->tileFrame().height(), 1);
    // Thresholds rather than exact values leave room for rounding in the colours; a blank white
    // tile would still fail on green.
    const QColor middle = tile.qimage().pixelColor(tile.qimage().rect().center());
    EXPECT_GT(middle.red(), 200);
    EXPECT_LT(middle.green(), 60);
}

} // namespace

} // namespace pdftilerenderingtest
