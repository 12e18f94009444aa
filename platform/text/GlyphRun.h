#pragma once
// A stretch of a line's glyphs that share one font, direction and attribute map: glyph ids,
// positions relative to the line's origin (y down), advances, the string index each glyph
// came from, typographic bounds and drawing. Immutable; safe to read from any thread.

#include "platform/text/AttributedString.h"
#include "platform/text/Font.h"
#include "platform/text/TextRange.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtGui/QPainterPath>
#include <QtGui/QTransform>

#include <cstdint>
#include <vector>

class QPainter;

namespace platform {

class GlyphRun {
public:
    struct Data {
        std::vector<std::uint32_t> glyphs;
        // Relative to the origin of the line (its baseline start), y growing downwards.
        std::vector<QPointF> positions;
        std::vector<double> advances;
        // For each glyph, the index in the typesetter's string of the first character of the
        // cluster it draws.
        std::vector<qsizetype> stringIndices;
        TextRange stringRange;
        AttributeMap attributes;
        Font font;
        bool rightToLeft = false;
        // Sized by a run delegate: the glyphs are placeholders that draw nothing.
        bool delegated = false;
        double ascent = 0;
        double descent = 0;
        double leading = 0;
        // When false the run hands out no direct position array (positionsPointer() is
        // null) and callers copy positions out; positions() works either way.
        bool keepsPositionArray = true;
    };

    explicit GlyphRun(Data data);

    qsizetype glyphCount() const { return qsizetype(d_.glyphs.size()); }
    const std::vector<std::uint32_t>& glyphs() const { return d_.glyphs; }
    // The run's own position array, or null when it keeps none.
    const QPointF* positionsPointer() const;
    // Copies of `count` positions from `start` (all when count is negative).
    std::vector<QPointF> positions(qsizetype start = 0, qsizetype count = -1) const;
    const std::vector<double>& advances() const { return d_.advances; }
    const std::vector<qsizetype>& stringIndices() const { return d_.stringIndices; }
    TextRange stringRange() const { return d_.stringRange; }
    const AttributeMap& attributes() const { return d_.attributes; }
    // The attribute under a key, or null.
    const AttributeValue* attribute(const QString& key) const;
    const Font& font() const { return d_.font; }
    bool isRightToLeft() const { return d_.rightToLeft; }
    bool isDelegated() const { return d_.delegated; }

    // Width of `count` glyphs from `start` (all when count is 0 or less) and the run's
    // ascent, descent (positive) and leading.
    double typographicBounds(qsizetype start, qsizetype count, double* ascent, double* descent,
                             double* leading) const;
    double width() const { return width_; }
    double ascent() const { return d_.ascent; }
    double descent() const { return d_.descent; }
    double leading() const { return d_.leading; }
    // Where the run starts within its line (its first glyph's pen position).
    double originX() const { return originX_; }

    // The matrix glyphs are drawn with (a shear for synthetic oblique faces).
    QTransform textMatrix() const { return d_.font.matrix(); }
    // The outlines of all glyphs relative to the line's origin; empty for delegated runs.
    QPainterPath glyphOutlines() const;
    // The ink bounds of the glyphs relative to the line's origin.
    QRectF imageBounds() const;

    // Draws the glyphs with the line's origin at `lineOrigin` (baseline start, y down), in
    // the run's foreground colour (black without one). Delegated runs draw nothing. Call on
    // the thread that owns the painter.
    void draw(QPainter& painter, QPointF lineOrigin) const;

private:
    Data d_;
    double width_ = 0;
    double originX_ = 0;
};

} // namespace platform
