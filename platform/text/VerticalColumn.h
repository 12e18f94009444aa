#pragma once
// One column of vertically set text, made by a VerticalTypesetter: its string range, its
// length from top to bottom, its breadth across, and its glyph runs, each with the transform
// that places it in the column. The column's origin is the top of its centre line (y down):
// upright glyphs hang from the centre line one below the other; sideways runs are turned a
// quarter turn clockwise, the tops of their letters facing right, centred on the same line.
// Immutable; safe to share between threads.

#include "platform/text/GlyphRun.h"
#include "platform/text/TextRange.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtGui/QTransform>

#include <memory>
#include <vector>

class QPainter;

namespace platform {

class VerticalColumn {
public:
    // A glyph run and where it sits: `transform` maps the run's own coordinates (baseline
    // start at the origin, y down) into the column's.
    struct Piece {
        std::shared_ptr<const GlyphRun> run;
        QTransform transform;
        bool sideways = false;
    };

    VerticalColumn(TextRange range, std::vector<Piece> pieces, std::vector<double> offsets,
                   double length, double trailingWhitespace, double breadth);

    TextRange stringRange() const { return range_; }
    const std::vector<Piece>& pieces() const { return pieces_; }
    // From the top to the end of the last character, trailing white space included.
    double length() const { return length_; }
    // The length without trailing white space (what alignment and fitting measure).
    double contentLength() const { return length_ - trailingWhitespace_; }
    double trailingWhitespaceLength() const { return trailingWhitespace_; }
    // How wide the column is across: the largest em of its fonts.
    double breadth() const { return breadth_; }

    // The distance from the top of the column to the leading edge of the character at a
    // string index (the column's length for an index at or past its end, 0 before it).
    double offsetForStringIndex(qsizetype index) const;
    // The ink bounds of the glyphs, in column coordinates.
    QRectF imageBounds() const;

    // Draws the column with its origin (the top of its centre line) at `origin`.
    void draw(QPainter& painter, QPointF origin) const;

private:
    TextRange range_;
    std::vector<Piece> pieces_;
    // The leading edge of each code unit of the range, from the top.
    std::vector<double> offsets_;
    double length_ = 0;
    double trailingWhitespace_ = 0;
    double breadth_ = 0;
};

} // namespace platform
