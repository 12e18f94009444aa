#include "ui/BookCover.h"

#include "platform/views/ImageBlend.h"
#include "platform/views/Label.h"
#include "ui/ImageCanvas.h"
#include "util/QEBConstants.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QTextLayout>
#include <QtGui/QTextOption>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

namespace {

constexpr double kCoverShareOfCanvas = 0.66;
constexpr double kSideShare = 0.17;
constexpr double kTextInset = 5;
constexpr int kMaxTitleLines = 3;
// The font grows with the canvas from 9 points on a 150-point-wide canvas' scale.
constexpr double kFontBase = 9;
constexpr double kFontReferenceWidth = 150;

// Lines of `text` in `width`, at most `maxLines`, the last one cut with an ellipsis when text
// is left over.
QStringList wrapLines(const QString& text, const QFont& font, double width, int maxLines) {
    QStringList lines;
    if (maxLines <= 0) {
        return lines;
    }
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart());
            lines << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

// The coloured template of one colour on one canvas: the same pixels under every title of that
// colour, so it is blended once (four colours on a cover size or two) and then only copied.
class BookCoverTintedTemplates {
public:
    static QImage lookUp(const QColor& color, const QSize& pixels) {
        BookCoverTintedTemplates& shared = instance();
        const std::lock_guard lock(shared.mutex_);
        const auto found = shared.made_.find(keyOf(color, pixels));
        return found == shared.made_.end() ? QImage() : found->second;
    }
    static void keep(const QColor& color, const QImage& image) {
        BookCoverTintedTemplates& shared = instance();
        const std::lock_guard lock(shared.mutex_);
        if (shared.made_.size() >= kMaxKept) {
            shared.made_.clear();
        }
        shared.made_[keyOf(color, image.size())] = image;
    }

private:
    using Key = std::tuple<QRgb, int, int>;
    static constexpr std::size_t kMaxKept = 16;
    static Key keyOf(const QColor& color, const QSize& pixels) {
        return {color.rgba(), pixels.width(), pixels.height()};
    }
    static BookCoverTintedTemplates& instance() {
        static BookCoverTintedTemplates templates;
        return templates;
    }
    std::mutex mutex_;
    std::map<Key, QImage> made_;
};

} // namespace

QString BookCover::titleForBookName(const QString& name) {
    QString title = name;
    const int slash = title.lastIndexOf(QLatin1Char('/'));
    const int dot = title.lastIndexOf(QLatin1Char('.'));
    if (dot > slash + 1) {
        title.truncate(dot);
    }
    title = title.trimmed();
    return title.isEmpty() ? QString::fromUtf8(kUntitled) : title;
}

QColor BookCover::colorForTitle(const QString& title) {
    const QByteArray utf8 = title.toUtf8();
    const int last = utf8.isEmpty() ? 0 : int(static_cast<signed char>(utf8.back()));
    // C++ keeps the dividend's sign, so a continuation byte of a Chinese character (negative)
    // falls in the first row.
    const int remainder = last % 5;
    if (remainder <= 0) {
        return QColor(222, 213, 195);
    }
    if (remainder == 1) {
        return QColor(228, 119, 59);
    }
    if (remainder <= 3) {
        return QColor(104, 176, 180);
    }
    return QColor(85, 149, 175);
}

QFont BookCover::titleFont(double canvasWidth) {
    QFont font{QString::fromLatin1(kTitleFontFamily)};
    font.setPointSizeF(canvasWidth / kFontReferenceWidth *
                           (QEBConstants::labelFontSize() - kFontBase) +
                       kFontBase);
    return font;
}

platform::Image BookCover::imageWithBookNameAndSize(const QString& name, const QSizeF& size) {
    const QString title = titleForBookName(name);
    const QColor color = colorForTitle(title);
    const double w = size.width();
    const double h = size.height();
    const double canvasWidth = w / kCoverShareOfCanvas;
    ImageCanvas canvas(QSizeF(canvasWidth, h));
    if (!canvas.isValid()) {
        return {};
    }
    QPainter& painter = canvas.painter();

    const QImage tinted = BookCoverTintedTemplates::lookUp(color, canvas.pixels().size());
    if (!tinted.isNull()) {
        painter.save();
        painter.resetTransform();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), tinted);
        painter.restore();
    } else {
        // The template keeps its light and shade and takes the colour's hue and saturation.
        const platform::Image cover =
            platform::Image::named(QString::fromLatin1(kTemplateImageName));
        const QRectF coverRect(kSideShare * canvasWidth, 0, w, h);
        // The "color" blend over the fresh, transparent canvas leaves the template as it is, so
        // it is drawn plainly.
        cover.draw(painter, coverRect);
        // Clipped to the template's mask: the template now on the canvas is that mask.
        platform::ImageBlend::fillColorWithinAlpha(
            canvas.pixels(), painter.deviceTransform().mapRect(coverRect).toAlignedRect(), color);
        BookCoverTintedTemplates::keep(color, canvas.pixels().copy());
    }

    const QFont font = titleFont(canvasWidth);
    const double lineHeight = platform::fontLineHeight(font);
    const double textX = kSideShare * canvasWidth + kTextInset;
    const QRectF textRect(textX, QEBConstants::cellMargin(), canvasWidth - 2 * textX,
                          std::min(kMaxTitleLines * lineHeight, h));
    const int maxLines = int(std::floor(textRect.height() / lineHeight + 1e-6));
    painter.setFont(font);
    painter.setPen(Qt::white);
    double y = textRect.top();
    for (const QString& line : wrapLines(title, font, textRect.width(), maxLines)) {
        painter.drawText(QRectF(textRect.left(), y, textRect.width(), lineHeight),
                         Qt::AlignHCenter | Qt::AlignTop, line);
        y += lineHeight;
    }
    return canvas.image();
}
