/*
 * Wraps a typesetter line and places it at a baseline origin, so that layout can position it and
 * selection can ask where its glyphs are. Metrics and glyph runs are each made once, on first
 * request and under the lock, then kept; the setters replace the kept values. Most geometry passes
 * through the frame, which joins the baseline origin to the metrics, while glyph queries walk the
 * runs in line order. String indexes are shifted by the location offset on the way out of the
 * typesetter line and shifted back on the way in.
 */
#include "epub/layout/KXCoreTextLayoutLine.h"

#include <algorithm>
#include <cmath>
#include <limits>

KXCoreTextLayoutLine::KXCoreTextLayoutLine(std::shared_ptr<const platform::TextLine> line,
                                           qint64 offset)
    : stringLocationOffset_(offset)
    , line_(std::move(line)) {}

// With an offset of 500, a typesetter range starting at 3 is reported as starting at 503; the
// length is unchanged.
platform::TextRange KXCoreTextLayoutLine::stringRange() const {
    platform::TextRange range = line_->stringRange();
    range.location += stringLocationOffset_;
    return range;
}

// The typesetter call returns the width and fills the other three metrics through its pointers.
// The flag is set last, and later calls return early, which is what lets values from setAscent()
// and setDescent() survive.
void KXCoreTextLayoutLine::calculateMetrics() const {
    const std::lock_guard guard(lock_);
    if (didCalculateMetrics_) {
        return;
    }
    width_ = line_->typographicBounds(&ascent_, &descent_, &leading_);
    trailingWhitespaceWidth_ = line_->trailingWhitespaceWidth();
    didCalculateMetrics_ = true;
}

double KXCoreTextLayoutLine::width() const {
    calculateMetrics();
    return width_;
}

double KXCoreTextLayoutLine::ascent() const {
    calculateMetrics();
    return ascent_;
}

void KXCoreTextLayoutLine::setAscent(double ascent) {
    // Measure before storing: otherwise the first later getter would run the measurement and
    // overwrite the value set here.
    calculateMetrics();
    const std::lock_guard guard(lock_);
    ascent_ = ascent;
}

double KXCoreTextLayoutLine::descent() const {
    calculateMetrics();
    return descent_;
}

void KXCoreTextLayoutLine::setDescent(double descent) {
    calculateMetrics();
    const std::lock_guard guard(lock_);
    descent_ = descent;
}

double KXCoreTextLayoutLine::leading() const {
    calculateMetrics();
    return leading_;
}

double KXCoreTextLayoutLine::trailingWhitespaceWidth() const {
    calculateMetrics();
    return trailingWhitespaceWidth_;
}

const std::vector<std::shared_ptr<KXCoreTextGlyphRun>>& KXCoreTextLayoutLine::glyphRuns() const {
    const std::lock_guard guard(lock_);
    if (!didMakeGlyphRuns_) {
        double offset = 0;
        for (const auto& run : line_->glyphRuns()) {
            // Each run gets the summed widths of the runs before it as its offset: widths of 30,
            // 20 and 25 give offsets 0, 30 and 50.
            auto wrapped = std::make_shared<KXCoreTextGlyphRun>(run, weak_from_this(), offset);
            offset += wrapped->width();
            glyphRuns_.push_back(std::move(wrapped));
        }
        didMakeGlyphRuns_ = true;
    }
    return glyphRuns_;
}

void KXCoreTextLayoutLine::setGlyphRuns(std::vector<std::shared_ptr<KXCoreTextGlyphRun>> runs) {
    const std::lock_guard guard(lock_);
    glyphRuns_ = std::move(runs);
    // Marks the runs as made, even for an empty list. Without this the next glyphRuns() would
    // append the typesetter's own runs after these. The measured width, ascent and descent are not
    // touched.
    didMakeGlyphRuns_ = true;
}

qsizetype KXCoreTextLayoutLine::numberOfGlyphs() const {
    qsizetype count = 0;
    for (const auto& run : glyphRuns()) {
        count += run->numberOfGlyphs();
    }
    return count;
}

// Draws the typesetter line itself, so neither the baseline origin nor runs given to
// setGlyphRuns() affect the result. A null painter draws nothing.
void KXCoreTextLayoutLine::drawInContext(QPainter* context, QPointF textPosition) const {
    if (context != nullptr) {
        line_->draw(*context, textPosition);
    }
}

QPainterPath KXCoreTextLayoutLine::newPathWithGlyphs() const {
    QPainterPath path;
    for (const auto& run : glyphRuns()) {
        if (const auto glyphs = run->newPathWithGlyphs()) {
            path.addPath(glyphs->translated(baselineOrigin_));
        }
    }
    return path;
}

// The copy is a fresh line: baseline origin, writing direction, float and hyphen flags are not
// carried over, so a caller that needs them must set them again.
std::shared_ptr<KXCoreTextLayoutLine>
KXCoreTextLayoutLine::justifiedLineWithFactor(double factor, double justificationWidth) const {
    auto justified = line_->justifiedLine(factor, justificationWidth);
    if (!justified) {
        return nullptr;
    }
    return std::make_shared<KXCoreTextLayoutLine>(std::move(justified));
}

std::vector<qsizetype> KXCoreTextLayoutLine::stringIndices() const {
    std::vector<qsizetype> indices;
    for (const auto& run : glyphRuns()) {
        const auto& runIndices = run->stringIndices();
        indices.insert(indices.end(), runIndices.begin(), runIndices.end());
    }
    return indices;
}

QRectF KXCoreTextLayoutLine::frameOfGlyphAtIndex(qsizetype index) const {
    const auto& runs = glyphRuns();
    if (runs.empty()) {
        return QRectF();
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const qsizetype count = runs[i]->numberOfGlyphs();
        // The index is counted down run by run. With runs of 3 and 4 glyphs, index 5 becomes 2 in
        // the second run. An index past the end, such as 9, becomes 6 and is held to that run's
        // last glyph, 3.
        if (index < count || i + 1 == runs.size()) {
            return runs[i]->frameOfGlyphAtIndex(std::min(index, count - 1));
        }
        index -= count;
    }
    return QRectF();
}

std::vector<std::shared_ptr<KXCoreTextGlyphRun>>
KXCoreTextLayoutLine::glyphRunsWithRange(platform::TextRange range) const {
    std::vector<std::shared_ptr<KXCoreTextGlyphRun>> found;
    for (const auto& run : glyphRuns()) {
        if (run->stringRange().intersects(range)) {
            found.push_back(run);
        }
    }
    return found;
}

// The box spans whole runs: any run touching the range counts in full, from the leftmost x to the
// end of the last run found. When no run is touched, the result has zero size and sits at the
// largest double, so test for emptiness before using its position.
QRectF KXCoreTextLayoutLine::frameOfGlyphsWithRange(platform::TextRange range) const {
    const auto runs = glyphRunsWithRange(range);
    double x = std::numeric_limits<double>::max();
    double y = std::numeric_limits<double>::max();
    double height = 0;
    for (const auto& run : runs) {
        const QRectF runFrame = run->frame();
        x = std::min(x, runFrame.x());
        y = std::min(y, runFrame.y());
        height = std::max(height, runFrame.height());
    }
    if (runs.empty()) {
        return QRectF(x, y, 0, 0);
    }
    const QRectF last = runs.back()->frame();
    double width = last.x() + last.width() - x;
    // Selection stops before the line's trailing spaces.
    const QRectF lineFrame = frame();
    const double edge = lineFrame.x() + lineFrame.width() - trailingWhitespaceWidth();
    // A line ending at x 110 with 4 of trailing space has its edge at 106, so a box from 10 to 110
    // shrinks from width 100 to 96.
    if (x + width > edge) {
        width = edge - x;
    }
    return QRectF(x, y, width, height);
}

QRectF KXCoreTextLayoutLine::imageBoundsInContext(const QPainter* context) const {
    return line_->imageBounds();
}

double KXCoreTextLayoutLine::offsetForStringIndex(qsizetype index) const {
    return line_->offsetForStringIndex(index - stringLocationOffset_);
}

qint64 KXCoreTextLayoutLine::stringIndexForPosition(QPointF point) const {
    // The typesetter line knows nothing of its placement, so the point is first made relative to
    // the frame's top left corner.
    const QPointF relative = point - frame().topLeft();
    return line_->stringIndexForPosition(relative) + stringLocationOffset_;
}

// Y grows downward: a baseline at 100 with ascent 12 and descent 4 gives a top of 88 and a height
// of 16. The rule check needs the glyph runs, so asking for the frame also makes them.
QRectF KXCoreTextLayoutLine::frame() const {
    calculateMetrics();
    const double width = isHorizontalRule() ? std::numeric_limits<double>::max() : width_;
    return QRectF(baselineOrigin_.x(), baselineOrigin_.y() - ascent_, width, ascent_ + descent_);
}

// The result is the largest leading of any run, and never below 0. A run without a positive
// leading of its own gets an estimate from its height, unless it is an attachment or trailing
// space.
double KXCoreTextLayoutLine::calculatedLeading() const {
    const auto& runs = glyphRuns();
    double leading = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        const auto& run = runs[i];
        double runLeading = run->leading();
        if (runLeading <= 0) {
            // A last run exactly as wide as the line's trailing whitespace is taken to be only
            // spaces and adds no estimated leading.
            const bool trailingSpaces =
                i + 1 == runs.size() && run->width() == trailingWhitespaceWidth();
            if (run->attachment() || trailingSpaces) {
                runLeading = 0;
            } else {
                const float ascent = std::round(float(run->ascent()));
                const float descent = std::round(float(run->descent()));
                // One fifth of the rounded height: ascent 10.4 and descent 2.6 round to 10 and 3,
                // and 13 × 0.2 = 2.6 rounds to 3.
                runLeading = std::round((ascent + descent) * 0.2f);
            }
        }
        leading = std::max(leading, runLeading);
    }
    return leading;
}

// True only for a line of at most one character whose single run carries the rule attribute. The
// cheap length test comes first, so longer lines are rejected without making glyph runs.
bool KXCoreTextLayoutLine::isHorizontalRule() const {
    if (line_->stringRange().length > 1) {
        return false;
    }
    const auto& runs = glyphRuns();
    if (runs.size() >= 2 || runs.empty()) {
        return false;
    }
    return runs.back()->attributes().count(kKXHorizontalRuleStyle) > 0;
}

// Until a direction is set explicitly, the first run decides at each call; once set, the stored
// value wins for good.
bool KXCoreTextLayoutLine::writingDirectionIsRightToLeft() const {
    if (!needsToDetectWritingDirection_) {
        return writingDirectionIsRightToLeft_;
    }
    const auto& runs = glyphRuns();
    return runs.empty() ? writingDirectionIsRightToLeft_
                        : runs.front()->writingDirectionIsRightToLeft();
}

void KXCoreTextLayoutLine::setWritingDirectionIsRightToLeft(bool rightToLeft) {
    writingDirectionIsRightToLeft_ = rightToLeft;
    needsToDetectWritingDirection_ = false;
}

QString KXCoreTextLayoutLine::description() const {
    return QStringLiteral("<%1 origin=%2 frame=%3 range=%4")
        .arg(QStringLiteral("KXCoreTextLayoutLine"), KXStringFromPoint(baselineOrigin_),
             KXStringFromRect(frame()), KXStringFromRange(stringRange()));
}
