/*
 * Holds a shaped run of glyphs and answers questions about its width, positions, attributes and
 * ink, and paints it. The total width is summed once at construction, while partial widths are
 * summed on request. Painting and outlines both yield nothing for a delegated run or an invalid
 * font. Synthetic bold is drawn as repeated shifted copies, and the ink bounds are widened to
 * match.
 */
#include "platform/text/GlyphRun.h"

#include "platform/text/TextAttributeNames.h"

#include <QtGui/QGlyphRun>
#include <QtGui/QPainter>

#include <algorithm>
#include <numeric>

namespace platform {

GlyphRun::GlyphRun(Data data)
    : d_(std::move(data)) {
    width_ = std::accumulate(d_.advances.begin(), d_.advances.end(), 0.0);
    if (!d_.positions.empty()) {
        originX_ = d_.positions.front().x();
    }
}

// The pointer leads into the run's own storage, so it must not outlive the run. Callers need to
// handle null and can use positions() for a copy instead.
const QPointF* GlyphRun::positionsPointer() const {
    return d_.keepsPositionArray && !d_.positions.empty() ? d_.positions.data() : nullptr;
}

std::vector<QPointF> GlyphRun::positions(qsizetype start, qsizetype count) const {
    const qsizetype size = glyphCount();
    start = std::clamp<qsizetype>(start, 0, size);
    // A negative count runs to the end, while 0 gives an empty result. With 5 glyphs, start 3 and
    // count 4, the end is capped at 5 and two positions return.
    const qsizetype end = count < 0 ? size : std::min(size, start + count);
    return std::vector<QPointF>(d_.positions.begin() + start, d_.positions.begin() + end);
}

const AttributeValue* GlyphRun::attribute(const QString& key) const {
    const auto found = d_.attributes.find(key);
    return found == d_.attributes.end() ? nullptr : &found->second;
}

double GlyphRun::typographicBounds(qsizetype start, qsizetype count, double* ascent,
                                   double* descent, double* leading) const {
    if (ascent != nullptr) {
        *ascent = d_.ascent;
    }
    if (descent != nullptr) {
        *descent = d_.descent;
    }
    if (leading != nullptr) {
        *leading = d_.leading;
    }
    // Unlike in positions(), a count of 0 also means up to the end, so start 0 with count 0 is the
    // whole run and takes the stored width. The ascent, descent and leading above describe the
    // whole run whatever part is asked for.
    if (count <= 0 && start <= 0) {
        return width_;
    }
    const qsizetype size = glyphCount();
    start = std::clamp<qsizetype>(start, 0, size);
    const qsizetype end = count <= 0 ? size : std::min(size, start + count);
    return std::accumulate(d_.advances.begin() + start, d_.advances.begin() + end, 0.0);
}

QPainterPath GlyphRun::glyphOutlines() const {
    QPainterPath outlines;
    if (d_.delegated || !d_.font.isValid()) {
        return outlines;
    }
    const QTransform matrix = d_.font.matrix();
    for (qsizetype i = 0; i < glyphCount(); ++i) {
        const QPainterPath glyph = matrix.map(d_.font.glyphPath(d_.glyphs[size_t(i)]));
        outlines.addPath(glyph.translated(d_.positions[size_t(i)]));
    }
    return outlines;
}

QRectF GlyphRun::imageBounds() const {
    // A synthetic bold run's ink reaches further right by its extra drawings' shift.
    const QRectF ink = glyphOutlines().boundingRect();
    // A run without ink keeps its null rectangle; widening it would report ink where there is
    // none.
    return ink.isNull() ? ink : ink.adjusted(0, 0, d_.font.syntheticBoldOffset(), 0);
}

void GlyphRun::draw(QPainter& painter, QPointF lineOrigin) const {
    if (d_.delegated || d_.glyphs.empty() || !d_.font.isValid()) {
        return;
    }
    QGlyphRun run;
    run.setRawFont(d_.font.rawFont());
    run.setGlyphIndexes(QList<quint32>(d_.glyphs.begin(), d_.glyphs.end()));
    run.setPositions(QList<QPointF>(d_.positions.begin(), d_.positions.end()));
    // Black stands when the attribute is absent or its value holds no colour.
    QColor color(Qt::black);
    if (const AttributeValue* value = attribute(TextAttributeName::foregroundColor)) {
        if (const QColor* foreground = value->color()) {
            color = *foreground;
        }
    }
    painter.save();
    painter.translate(lineOrigin);
    if (!d_.font.hasIdentityMatrix()) {
        // Passing true combines the font's matrix with the painter's current transform; replacing
        // it would lose the line origin and the caller's own transform.
        painter.setTransform(d_.font.matrix(), true);
    }
    painter.setPen(color);
    painter.drawGlyphRun(QPointF(0, 0), run);
    // A synthetic bold face: the glyphs again, shifted right in steps small enough to leave
    // no gap, thicken every stem.
    if (const double offset = d_.font.syntheticBoldOffset(); offset > 0) {
        constexpr int kSteps = 3;
        // The last copy lands at the full offset, the amount imageBounds() adds: an offset of 0.6
        // draws copies at 0.2, 0.4 and 0.6.
        for (int step = 1; step <= kSteps; ++step) {
            painter.drawGlyphRun(QPointF(offset * step / kSteps, 0), run);
        }
    }
    painter.restore();
}

} // namespace platform
