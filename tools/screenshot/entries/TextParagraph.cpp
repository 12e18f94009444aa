// A paragraph of mixed Chinese and English set by the text layer: English words hyphenated
// for en_US with soft hyphens, every line but a paragraph's last justified to the measure,
// a hyphen shown where a line breaks inside a word. Faint guides mark the measure.

#include "platform/core/DeviceProfile.h"
#include "platform/text/Hyphenator.h"
#include "platform/text/TextAttributeNames.h"
#include "platform/text/Typesetter.h"
#include "tools/screenshot/ScreenshotRegistry.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace textparagraphentry {

namespace {

constexpr double kMargin = 20;
constexpr double kPointSize = 17;
constexpr double kCaptionSize = 11;
constexpr double kLineHeightMultiple = 1.5;
constexpr double kParagraphSpacing = 12;

// Adjacent literals join into one string, so these are two paragraphs; the comma after the third
// literal is what separates them.
const char* const kParagraphs[] = {
    "在排版中，justification means that every line reaches both margins exactly：中文字符之间"
    "留出细微的间隙，English words share the remaining room between them，而过长的单词 such as "
    "incomprehensibilities or internationalization are hyphenated at the end of a line.",
    "Typesetting Chinese alongside English demands considerable care：标点符号“，”与“。”"
    "不能出现在行首，closing punctuation stays with the preceding character，而英文单词在行尾"
    "按照 en_US 的连字规则断开。",
};

// Draws the guides, the heading and then each paragraph line by line, with `y` as the top of the
// next line. The image is sized in device pixels and the painter scaled, so all later coordinates
// are in points: a 375-point screen at scale 2 gives 750 pixels and a measure of 335.
QImage renderParagraph() {
    const platform::DeviceProfile device = platform::DeviceProfile::current();
    const QSizeF screen = device.screenSize();
    QImage image((screen * device.scale()).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(device.scale(), device.scale());

    const double measure = screen.width() - 2 * kMargin;
    const auto body = platform::Font::withName(QStringLiteral("NotoSansCJKsc-Regular"), kPointSize);
    const auto caption = platform::Font::withName(QStringLiteral("DejaVuSans"), kCaptionSize);
    // Without either font the result is a null image; both are dereferenced further down.
    if (!body || !caption) {
        return QImage();
    }
    painter.setPen(QColor(220, 225, 235));
    painter.drawLine(QPointF(kMargin, 0), QPointF(kMargin, screen.height()));
    painter.drawLine(QPointF(kMargin + measure, 0), QPointF(kMargin + measure, screen.height()));

    double y = platform::DeviceProfile::current().statusBarHeight() + kMargin;
    const platform::Typesetter title(platform::AttributedString(
        QStringLiteral("Justified, hyphenated (en_US), mixed Chinese and English"),
        {{platform::TextAttributeName::font, *caption},
         {platform::TextAttributeName::foregroundColor, QColor(110, 110, 120)}}));
    const auto heading = title.createLine(platform::TextRange{0, 0});
    // Text is drawn at its baseline, so `y` moves down by the ascent before drawing and by the
    // descent after it.
    y += heading->ascent();
    heading->draw(painter, QPointF(kMargin, y));
    y += heading->descent() + kParagraphSpacing;

    for (const char* paragraph : kParagraphs) {
        const QString text =
            platform::Hyphenator::hyphenate(QString::fromUtf8(paragraph), QStringLiteral("en_US"));
        const platform::Typesetter typesetter(
            platform::AttributedString(text, {{platform::TextAttributeName::font, *body}}));
        // Positions count in the hyphenated text, soft hyphens included, not in the source
        // paragraph. Each break must take at least one character for the loop to advance.
        for (qsizetype start = 0; start < text.size();) {
            const qsizetype length = typesetter.suggestLineBreak(start, measure);
            auto line = typesetter.createLine(platform::TextRange{start, length});
            start += length;
            // `start` already points past this line, so the test fails for the paragraph's last
            // line, which keeps its natural width. If no justified line comes back, the
            // unjustified one is drawn.
            if (start < text.size()) {
                if (auto justified = line->justifiedLine(1.0, measure)) {
                    line = std::move(justified);
                }
            }
            const double height = (line->ascent() + line->descent()) * kLineHeightMultiple;
            // Centres the glyphs in the taller line box. With ascent 16 and descent 4 the height
            // is 30 and the baseline lies 21 below `y`, leaving 5 above and 5 below.
            const double baseline = y + (height + line->ascent() - line->descent()) / 2;
            line->draw(painter, QPointF(kMargin, baseline));
            y += height;
        }
        y += kParagraphSpacing;
    }
    return image;
}

const screenshot::Entry kEntry("text-paragraph",
                               "A justified paragraph of mixed Chinese and English with "
                               "hyphenated lines",
                               renderParagraph);

} // namespace

} // namespace textparagraphentry
