#pragma once
// One glyph run of a laid-out line: its metrics, frame and glyph frames in the layout frame's
// coordinates, its string range in the whole chapter or page string, its attributes and
// attachment, and drawing. Owned by its KXCoreTextLayoutLine, which it refers to weakly.

#include "platform/text/GlyphRun.h"
#include "platform/text/TextAttachment.h"
#include "platform/text/TextRange.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QPainterPath>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class KXCoreTextLayoutLine;
class QPainter;

// The layout engine's "no rectangle" (an infinite origin and no size), as glyph queries
// answer it for an index that has no glyph.
QRectF KXNullRect();
bool KXRectIsNull(const QRectF& rect);
// The platform's standard text forms of points, rectangles and ranges, for descriptions.
QString KXStringFromPoint(QPointF point);
QString KXStringFromRect(const QRectF& rect);
QString KXStringFromRange(platform::TextRange range);

class KXCoreTextGlyphRun {
public:
    // `initWithRun:layoutLine:offset:` — keeps the run; `offset` is where the run starts in
    // its line (the widths of the runs before it).
    KXCoreTextGlyphRun(std::shared_ptr<const platform::GlyphRun> run,
                       std::weak_ptr<const KXCoreTextLayoutLine> layoutLine, double offset);

    // Draws the glyphs with the line's origin (baseline start) at `textPosition`; a sheared
    // run leaves the painter's transform as it found it.
    void drawInContext(QPainter* context, QPointF textPosition) const;
    // The outlines of all glyphs relative to the line's origin (y down, each glyph leaned by
    // the run's text matrix), or nothing when the run carries no font.
    std::optional<QPainterPath> newPathWithGlyphs() const;
    // The frame of one glyph, or KXNullRect() for an index past the run.
    QRectF frameOfGlyphAtIndex(qsizetype index) const;
    // (line baseline x + offset, baseline y − ascent, width, ascent + descent).
    QRectF frame() const;
    void setFrame(const QRectF& frame) { storedFrame_ = frame; }
    // The run's characters in the whole string (shifted by the line's location offset).
    platform::TextRange stringRange() const;
    // For each glyph, the index in the line's string of the character it came from.
    const std::vector<qsizetype>& stringIndices() const;
    qsizetype numberOfGlyphs() const;
    const platform::AttributeMap& attributes() const;
    // The object under "NSAttachmentAttributeName", looked up once.
    std::shared_ptr<platform::TextAttachment> attachment() const;
    double ascent() const;
    double descent() const;
    double leading() const;
    double width() const;
    bool writingDirectionIsRightToLeft() const { return run_->isRightToLeft(); }
    void calculateMetrics() const;
    QString description() const;

    const std::shared_ptr<const platform::GlyphRun>& run() const { return run_; }
    double offset() const { return offset_; }

private:
    QPointF lineOrigin() const;
    qsizetype lineLocationOffset() const;

    std::shared_ptr<const platform::GlyphRun> run_;
    std::weak_ptr<const KXCoreTextLayoutLine> line_;
    double offset_ = 0;
    QRectF storedFrame_;

    mutable std::mutex lock_;
    mutable bool didCalculateMetrics_ = false;
    mutable double ascent_ = 0;
    mutable double descent_ = 0;
    mutable double leading_ = 0;
    mutable double width_ = 0;
    mutable platform::TextRange stringRange_;
    // The run's own position array, or a copy made when the run offers none.
    mutable const QPointF* positions_ = nullptr;
    mutable std::vector<QPointF> ownPositions_;
    mutable bool didLookUpAttachment_ = false;
    mutable std::shared_ptr<platform::TextAttachment> attachment_;
};
