// A page turning as a finger curls it, on pages of real text set by the layout engine: three
// moments of a drag from the bottom corner and one from the middle of the edge. A phone turns
// one page; a tablet shows a two-page spread in landscape and turns the right page over the
// spine, its back showing the next left page.

#include "epub/layout/KXAttributedTextContentView.h"
#include "epub/layout/KXCoreTextLayoutFrame.h"
#include "platform/core/DeviceProfile.h"
#include "platform/text/AttributedString.h"
#include "platform/text/Font.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/text/TextAttributeNames.h"
#include "platform/views/PageCurlView.h"
#include "tools/screenshot/ScreenshotRegistry.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <vector>

namespace pagecurlsamplesentry {

namespace {

namespace names = platform::TextAttributeName;

// Draws four moments of a turning page in a grid of two by two. Pages of justified text are first
// rendered to images, which are then given to a curl view as the turning page and the pages around
// it. Each moment names the point grabbed and the point it was dragged to as parts of the sheet,
// so the same four fit any screen size. A tablet gets a landscape spread whose right half turns, a
// phone a single page. Sizes are in points throughout, and the device's scale is applied only when
// pixels are made.
constexpr double kMargin = 28;
constexpr double kBodySize = 16;
constexpr qreal kGap = 16;
const QColor kInk(34, 34, 34);
const QColor kPaper(252, 250, 244);
const QColor kDesk(70, 74, 82);
constexpr KXLineMarginScale kReaderScale{1.0, 1.0};

const char* const kParagraphs[] = {
    "The correspondence between the two households had become, over the years, an "
    "extraordinarily complicated institution: letters crossed in the post, replies contradicted "
    "questions that had never been asked, and misunderstandings accumulated with a regularity "
    "that bordered on the deliberate.",
    "Nevertheless, nobody in either family would have considered abandoning it. The letters were "
    "read aloud after dinner, annotated in the margins, and filed in chronological order in a "
    "cabinet whose drawers were labelled with characteristic thoroughness by an aunt who "
    "distrusted improvisation.",
    "It was therefore with considerable astonishment that Eleanor discovered, one wet Tuesday in "
    "November, an envelope addressed in an unfamiliar hand, bearing a stamp from a country she "
    "could not immediately identify.",
    "She turned it over twice before opening it. The paper was thin and slightly yellowed, the "
    "kind that is sold in village shops to people who write seldom and keep what they write; the "
    "flap had been sealed with a little wax, pressed flat by a thumb.",
    "Inside was a single sheet, folded in three, and a photograph of a house she had never seen, "
    "standing at the end of a long avenue of poplars. On the back of the photograph someone had "
    "written a date, a name, and the words: you will know what to do.",
    "For a long while she did nothing at all. The rain ran down the window in uneven threads, the "
    "clock in the hall struck the half hour, and somewhere upstairs a door closed softly, as "
    "doors do in old houses when nobody has touched them.",
};

// The fallback is worked out before value_or is called, so a system font must exist even when the
// serif is found.
platform::Font serif(double size) {
    return platform::Font::withName(QStringLiteral("DejaVuSerif"), size)
        .value_or(*platform::Font::systemFont(size));
}

// Page `number` of the chapter: a few paragraphs and its number, drawn by the text content view.
QImage textPage(int number, const QSizeF& size, qreal scale) {
    platform::ParagraphStyle style;
    style.alignment = platform::ParagraphAlignment::Justified;
    style.firstLineHeadIndent = 22;
    style.paragraphSpacing = 8;
    const platform::AttributeMap body{{names::font, serif(kBodySize)},
                                      {names::foregroundColor, kInk},
                                      {names::paragraphStyle, style}};
    platform::AttributedString string;
    const int count = int(std::size(kParagraphs));
    // Each page starts two paragraphs after the one before and wraps round the six: page 1 takes
    // indexes 2, 3, 4, 5 and page 2 takes 4, 5, 0, 1. Page 4 comes round to the text of page 1,
    // and only the printed number tells them apart.
    for (int i = 0; i < 4; ++i) {
        string.append(QString::fromUtf8(kParagraphs[(number * 2 + i) % count]) + QLatin1Char('\n'),
                      body);
    }
    platform::View holder(QRectF(QPointF(), size));
    auto* content = new KXAttributedTextContentView(QRectF(QPointF(), size));
    holder.addSubview(content);
    content->setBackgroundColor(kPaper);
    content->setMScale(kReaderScale);
    // The top inset is 36 points against 28 elsewhere; the 28 at the bottom leave room for the
    // page number.
    content->setEdgeInsets(platform::EdgeInsets(kMargin + 8, kMargin, kMargin, kMargin));
    content->setAttributedString(string);
    content->setFrame(QRectF(QPointF(), size));
    // The view stands in no window that would lay it out, so layout is forced before it is
    // rendered.
    content->layoutIfNeeded();

    // The image holds size times scale pixels, and the pixel ratio keeps the painter in points: a
    // page of 320 by 480 at scale 2 has 640 by 960 pixels but is still drawn on as 320 by 480.
    QImage image((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(kPaper);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    content->render(painter);
    painter.setPen(QColor(120, 120, 120));
    painter.setFont(QFont(QStringLiteral("DejaVu Serif"), 10));
    // The number is centred in a strip that starts 28 points above the lower edge and ends 6
    // points above it.
    painter.drawText(QRectF(0, size.height() - kMargin, size.width(), kMargin - 6), Qt::AlignCenter,
                     QString::number(number));
    return image;
}

// Parts run from 0 to 1 inside the sheet, but `now` may leave that range when the finger has gone
// past the sheet's edge.
struct Moment {
    // The grabbed point and where it is now, as parts of the sheet's size from its top-left.
    QPointF grab;
    QPointF now;
};

QImage pageCurlSheet() {
    const platform::DeviceProfile device = platform::DeviceProfile::current();
    const qreal scale = device.scale();
    QSizeF screen = device.screenSize();
    const bool spread = device.isPad();
    // The spread is always landscape, so a tablet reported in portrait has its sides swapped
    // before the page width is halved.
    if (spread && screen.width() < screen.height()) {
        screen.transpose();
    }
    const QSizeF pageSize = spread ? QSizeF(screen.width() / 2, screen.height()) : screen;
    std::vector<QImage> pages;
    for (int number = 1; number <= 4; ++number) {
        pages.push_back(textPage(number, pageSize, scale));
    }
    // The third moment ends at -0.55, left of the sheet. On a spread of 1024 by 768 the sheet
    // starts at x 512 and is 512 wide, so the point is at 512 - 281.6 = 230.4, over the left page.
    const std::vector<Moment> moments = {
        {{1, 1}, {0.78, 0.9}},
        {{1, 1}, {0.25, 0.7}},
        {{1, 1}, {-0.55, 0.86}},
        {{1, 0.5}, {0.3, 0.5}},
    };
    const QRectF sheet =
        spread ? QRectF(QPointF(pageSize.width(), 0), pageSize) : QRectF(QPointF(), pageSize);

    const QSizeF cell = screen;
    // Two cells and three gaps each way, so the gaps also frame the outside.
    const QSizeF all(2 * cell.width() + 3 * kGap, 2 * cell.height() + 3 * kGap);
    QImage out((all * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    out.fill(kDesk);
    QPainter painter(&out);
    // This image keeps a pixel ratio of 1, unlike the pages, so the painter itself is scaled to
    // draw in points.
    painter.scale(scale, scale);
    for (std::size_t i = 0; i < moments.size(); ++i) {
        // Moments fill the grid row by row; the whole-number division gives the row, so index 3
        // lands in column 1, row 1.
        const QPointF origin(kGap + qreal(i % 2) * (cell.width() + kGap),
                             kGap + qreal(i / 2) * (cell.height() + kGap));
        // A new view for each moment, so no state of one curl carries into the next.
        platform::PageCurlView curl(QRectF(QPointF(), screen));
        curl.setSheetRect(sheet);
        // On a spread page 1 lies still on the left, page 2 turns, page 3 is its back and page 4
        // appears beneath. A phone turns page 1 over page 2 and sets no back or opposite page.
        if (spread) {
            curl.setOppositePage(pages[0]);
            curl.setPage(pages[1]);
            curl.setBackPage(pages[2]);
            curl.setUnderPage(pages[3]);
        } else {
            curl.setPage(pages[0]);
            curl.setUnderPage(pages[1]);
        }
        const Moment& m = moments[i];
        auto at = [&](const QPointF& share) {
            return QPointF(sheet.left() + share.x() * sheet.width(),
                           sheet.top() + share.y() * sheet.height());
        };
        curl.setGrabPoint(at(m.grab));
        curl.setCurlPoint(at(m.now));
        painter.save();
        painter.translate(origin);
        // Keeps a curl that reaches beyond the screen from painting over the neighbouring cells;
        // the restore lifts the clip again.
        painter.setClipRect(QRectF(QPointF(), screen));
        painter.fillRect(QRectF(QPointF(), screen), kDesk.darker(130));
        curl.render(painter);
        painter.restore();
    }
    return out;
}

// Only the function is handed over here; the device profile is read when the entry is drawn.
const screenshot::Entry kPageCurl(
    "page-curl",
    "A page curling: three moments of a corner drag and one from the edge (a spread on a tablet)",
    pageCurlSheet);

} // namespace

} // namespace pagecurlsamplesentry
