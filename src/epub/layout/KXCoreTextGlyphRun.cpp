/*
 * Wraps one platform glyph run and answers geometry questions about it in the coordinates of the
 * layout frame. The run supplies metrics, positions and attributes, while the line, held weakly,
 * supplies the baseline origin and the string offset. Metrics, string range, attachment and glyph
 * positions are fetched on first use and kept in mutable fields filled under one mutex.
 */
#include "epub/layout/KXCoreTextGlyphRun.h"

#include "epub/layout/KXCoreTextLayoutLine.h"
#include "platform/text/TextAttributeNames.h"

#include <QtCore/QDebug>
#include <QtGui/QPainter>

#include <limits>

namespace {

const char* const kFontMissingLog = "CTFont missing on %s";

// Six significant digits, so 1234.5678 prints as 1234.57.
QString number(double value) {
    return QString::number(value, 'g', 6);
}

} // namespace

QRectF KXNullRect() {
    const double infinity = std::numeric_limits<double>::infinity();
    return QRectF(infinity, infinity, 0, 0);
}

bool KXRectIsNull(const QRectF& rect) {
    return std::isinf(rect.x()) || std::isinf(rect.y());
}

QString KXStringFromPoint(QPointF point) {
    return QStringLiteral("{%1, %2}").arg(number(point.x()), number(point.y()));
}

QString KXStringFromRect(const QRectF& rect) {
    return QStringLiteral("{%1, {%2, %3}}")
        .arg(KXStringFromPoint(rect.topLeft()), number(rect.width()), number(rect.height()));
}

QString KXStringFromRange(platform::TextRange range) {
    return QStringLiteral("{%1, %2}").arg(range.location).arg(range.length);
}

// The run must not be null, since the metric, range and glyph queries dereference it directly.
KXCoreTextGlyphRun::KXCoreTextGlyphRun(std::shared_ptr<const platform::GlyphRun> run,
                                       std::weak_ptr<const KXCoreTextLayoutLine> layoutLine,
                                       double offset)
    : run_(std::move(run))
    , line_(std::move(layoutLine))
    , offset_(offset) {}

// Once the line is gone the origin falls back to (0, 0), so frames become relative to the line's
// start.
QPointF KXCoreTextGlyphRun::lineOrigin() const {
    const auto line = line_.lock();
    return line ? line->baselineOrigin() : QPointF();
}

qsizetype KXCoreTextGlyphRun::lineLocationOffset() const {
    const auto line = line_.lock();
    return line ? line->stringLocationOffset() : 0;
}

// Fills all four metrics in one pass. The mutex is not recursive, so this must not be called with
// lock_ held. Callers read the fields after it returns without locking, which works because they
// are not written again.
void KXCoreTextGlyphRun::calculateMetrics() const {
    const std::lock_guard guard(lock_);
    if (didCalculateMetrics_) {
        return;
    }
    width_ = run_->typographicBounds(0, 0, &ascent_, &descent_, &leading_);
    didCalculateMetrics_ = true;
}

double KXCoreTextGlyphRun::ascent() const {
    calculateMetrics();
    return ascent_;
}

double KXCoreTextGlyphRun::descent() const {
    calculateMetrics();
    return descent_;
}

double KXCoreTextGlyphRun::leading() const {
    calculateMetrics();
    return leading_;
}

double KXCoreTextGlyphRun::width() const {
    calculateMetrics();
    return width_;
}

qsizetype KXCoreTextGlyphRun::numberOfGlyphs() const {
    return run_->glyphCount();
}

const platform::AttributeMap& KXCoreTextGlyphRun::attributes() const {
    return run_->attributes();
}

const std::vector<qsizetype>& KXCoreTextGlyphRun::stringIndices() const {
    return run_->stringIndices();
}

platform::TextRange KXCoreTextGlyphRun::stringRange() const {
    const std::lock_guard guard(lock_);
    // A zero length doubles as the "not cached yet" mark, so an empty run is asked again on each
    // call. A run at {3, 5} in a line starting at 100 gives {103, 5}.
    if (stringRange_.length == 0) {
        platform::TextRange range = run_->stringRange();
        range.location += lineLocationOffset();
        stringRange_ = range;
    }
    return stringRange_;
}

std::shared_ptr<platform::TextAttachment> KXCoreTextGlyphRun::attachment() const {
    const std::lock_guard guard(lock_);
    if (!didLookUpAttachment_) {
        if (const auto* value = run_->attribute(platform::TextAttributeName::attachment)) {
            attachment_ = value->attachment();
        }
        // The flag, not the pointer, records the lookup, so a run without an attachment is not
        // searched again.
        didLookUpAttachment_ = true;
    }
    return attachment_;
}

QRectF KXCoreTextGlyphRun::frame() const {
    calculateMetrics();
    const QPointF origin = lineOrigin();
    // With y pointing down, the top is the baseline minus the ascent: origin (10, 100), offset 20,
    // width 30, ascent 8 and descent 2 give (30, 92, 30, 10).
    return QRectF(origin.x() + offset_, origin.y() - ascent_, width_, ascent_ + descent_);
}

QRectF KXCoreTextGlyphRun::frameOfGlyphAtIndex(qsizetype index) const {
    calculateMetrics();
    const QPointF* positions = nullptr;
    {
        const std::lock_guard guard(lock_);
        if (positions_ == nullptr) {
            positions_ = run_->positionsPointer();
            if (positions_ == nullptr && run_->glyphCount() > 0) {
                // The copy is kept as a member because positions_ points into its storage.
                ownPositions_ = run_->positions();
                positions_ = ownPositions_.data();
            }
        }
        positions = positions_;
    }
    if (positions == nullptr || index < 0 || index >= numberOfGlyphs()) {
        return KXNullRect();
    }
    const QPointF origin = lineOrigin();
    const double x = positions[index].x();
    // Positions count from the line's start, so the last glyph ends at offset plus width: with
    // offset 20, width 30 and x 42 it is 8 wide.
    const double end = index + 1 < numberOfGlyphs() ? positions[index + 1].x() : offset_ + width_;
    return QRectF(x + origin.x(), origin.y() - ascent_, end - x, ascent_ + descent_);
}

void KXCoreTextGlyphRun::drawInContext(QPainter* context, QPointF textPosition) const {
    if (context == nullptr || !run_) {
        return;
    }
    // The platform run applies its own text matrix inside a saved painter state, so the
    // painter's transform is the identity-relative one again afterwards.
    run_->draw(*context, textPosition);
}

std::optional<QPainterPath> KXCoreTextGlyphRun::newPathWithGlyphs() const {
    if (run_->attribute(platform::TextAttributeName::font) == nullptr) {
        qWarning(kFontMissingLog, qPrintable(description()));
        return std::nullopt;
    }
    return run_->glyphOutlines();
}

QString KXCoreTextGlyphRun::description() const {
    // Prints the frame given to setFrame(), not the computed frame(), so it shows zeros until one
    // is set.
    return QStringLiteral("<%1 glyphs=%2 %3>")
        .arg(QStringLiteral("KXCoreTextGlyphRun"))
        .arg(numberOfGlyphs())
        .arg(KXStringFromRect(storedFrame_));
}
