/*
 * Lays out, draws and tracks a row of segments that share the control's width. Segment positions
 * are not stored: drawing and hit testing work the widths out again from the current bounds, so a
 * change to the segments needs only a repaint. While a finger is down, touched_ holds the segment
 * under it and draw() shows it highlighted. A touch changes selected_ only when it ends over an
 * enabled segment, and ValueChanged is sent after that. selected_ is an index into segments_, so
 * inserting and removing segments must move it along.
 */
#include "platform/views/SegmentedControl.h"

#include "platform/views/Label.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace platform {

namespace {

constexpr qreal kTitleFontSize = 13;
constexpr qreal kCornerRadius = 4;
constexpr qreal kLineWidth = 1;
constexpr qreal kContentPadding = 12;
constexpr qreal kDisabledAlpha = 0.3;
constexpr qreal kTouchedFillAlpha = 0.15;

} // namespace

SegmentedControl::SegmentedControl(const QStringList& titles, const QRectF& frame)
    : Control(frame) {
    for (const QString& title : titles) {
        Segment segment;
        segment.title = title;
        segments_.push_back(segment);
    }
    // Only a control given no size sizes itself, keeping the frame's origin. Three titles whose
    // widest advance is 30 give segments of 30 + 2 * 12 = 54, so a frame of 162 by 28.
    if (frame.isEmpty() && !titles.isEmpty()) {
        setFrame(QRectF(frame.topLeft(), sizeThatFits(QSizeF())));
    }
}

SegmentedControl::~SegmentedControl() = default;

// ---- Segments ----

void SegmentedControl::insert(Segment segment, int index) {
    index = std::clamp(index, 0, numberOfSegments());
    segments_.insert(segments_.begin() + index, std::move(segment));
    // Moves the selection so that the same segment stays selected: inserting at 1 while 1 is
    // selected makes it 2.
    if (selected_ != kNoSegment && selected_ >= index) {
        ++selected_;
    }
    setNeedsDisplay();
}

void SegmentedControl::insertSegmentWithTitle(const QString& title, int index, bool) {
    Segment segment;
    segment.title = title;
    insert(std::move(segment), index);
}

void SegmentedControl::insertSegmentWithImage(const Image& image, int index, bool) {
    Segment segment;
    segment.image = image;
    insert(std::move(segment), index);
}

void SegmentedControl::removeSegmentAtIndex(int index, bool) {
    if (!isValid(index)) {
        return;
    }
    segments_.erase(segments_.begin() + index);
    // Removing the selected segment leaves none selected. Removing an earlier one shifts the
    // index: with 2 selected, removing 0 makes it 1. Neither sends ValueChanged.
    if (selected_ == index) {
        selected_ = kNoSegment;
    } else if (selected_ > index) {
        --selected_;
    }
    setNeedsDisplay();
}

void SegmentedControl::removeAllSegments() {
    segments_.clear();
    selected_ = kNoSegment;
    setNeedsDisplay();
}

void SegmentedControl::setTitle(const QString& title, int segment) {
    if (isValid(segment)) {
        segments_[segment].title = title;
        // A segment shows a title or a picture, not both. draw() prefers the picture, so a new
        // title would stay hidden if the old picture were kept.
        segments_[segment].image = Image();
        setNeedsDisplay();
    }
}

QString SegmentedControl::titleForSegmentAtIndex(int segment) const {
    return isValid(segment) ? segments_[segment].title : QString();
}

void SegmentedControl::setImage(const Image& image, int segment) {
    if (isValid(segment)) {
        segments_[segment].image = image;
        segments_[segment].title.clear();
        setNeedsDisplay();
    }
}

Image SegmentedControl::imageForSegmentAtIndex(int segment) const {
    return isValid(segment) ? segments_[segment].image : Image();
}

void SegmentedControl::setWidth(qreal width, int segment) {
    if (isValid(segment)) {
        // A negative width becomes 0, which segmentWidths() takes as "share what is left".
        segments_[segment].width = std::max<qreal>(0, width);
        setNeedsDisplay();
    }
}

qreal SegmentedControl::widthForSegmentAtIndex(int segment) const {
    return isValid(segment) ? segments_[segment].width : 0;
}

void SegmentedControl::setEnabledForSegmentAtIndex(bool enabled, int segment) {
    if (isValid(segment)) {
        segments_[segment].enabled = enabled;
        setNeedsDisplay();
    }
}

bool SegmentedControl::isEnabledForSegmentAtIndex(int segment) const {
    return isValid(segment) && segments_[segment].enabled;
}

// ---- Selection ----

void SegmentedControl::setSelectedSegmentIndex(int index) {
    // An index out of range clears the selection; it does not keep the old one.
    selected_ = isValid(index) ? index : kNoSegment;
    setNeedsDisplay();
}

void SegmentedControl::setMomentary(bool momentary) {
    momentary_ = momentary;
    setNeedsDisplay();
}

void SegmentedControl::setApportionsSegmentWidthsByContent(bool apportions) {
    apportions_ = apportions;
    setNeedsDisplay();
}

void SegmentedControl::setTitleTextAttributes(const TextAttributes& attributes, unsigned state) {
    attributes_[state] = attributes;
    setNeedsDisplay();
}

SegmentedControl::TextAttributes
SegmentedControl::titleTextAttributesForState(unsigned state) const {
    // Gives back only what was set for exactly this state; the fallbacks are in fontFor() and
    // colorFor().
    const auto it = attributes_.find(state);
    return it != attributes_.end() ? it->second : TextAttributes();
}

// Tries the exact state, then the normal state, then the system font. States are combined bits and
// each combination is its own key, so a font set for StateSelected is not found for selected and
// highlighted together.
QFont SegmentedControl::fontFor(unsigned state) const {
    for (unsigned s : {state, static_cast<unsigned>(StateNormal)}) {
        if (const auto it = attributes_.find(s); it != attributes_.end() && it->second.font) {
            return *it->second.font;
        }
    }
    return systemFont(kTitleFontSize);
}

// White for selected states comes before the normal state's colour and the tint, because a
// selected segment is filled with the tint and a title in that colour would vanish. A colour set
// for the exact state still wins.
QColor SegmentedControl::colorFor(unsigned state) const {
    if (const auto it = attributes_.find(state); it != attributes_.end() && it->second.color) {
        return *it->second.color;
    }
    if ((state & StateSelected) != 0) {
        return QColor(Qt::white);
    }
    if (const auto it = attributes_.find(StateNormal);
        it != attributes_.end() && it->second.color) {
        return *it->second.color;
    }
    return tintColor();
}

void SegmentedControl::tintColorDidChange() {
    Control::tintColorDidChange();
    setNeedsDisplay();
}

// ---- Geometry ----

qreal SegmentedControl::contentWidth(const Segment& segment) const {
    // Measures with the normal state's font whatever state the segment is in, so widths do not
    // jump when the selection moves. An advance of 30.2 gives 31 + 24 = 55.
    const qreal content = segment.image.isNull()
                              ? QFontMetricsF(fontFor(StateNormal)).horizontalAdvance(segment.title)
                              : segment.image.size().width();
    return std::ceil(content) + 2 * kContentPadding;
}

// The first pass adds up the fixed widths and counts the flexible segments; the second shares out
// the rest. With a total of 300, one segment fixed at 100 and two with contents of 40 and 60, the
// flexible ones get 100 each, or 80 and 120 when apportioned by content.
std::vector<qreal> SegmentedControl::segmentWidths(qreal total) const {
    const int count = numberOfSegments();
    std::vector<qreal> widths(static_cast<size_t>(count), 0);
    qreal fixed = 0;
    qreal flexibleContent = 0;
    int flexible = 0;
    for (int i = 0; i < count; ++i) {
        if (segments_[i].width > 0) {
            widths[i] = segments_[i].width;
            fixed += segments_[i].width;
        } else {
            ++flexible;
            flexibleContent += contentWidth(segments_[i]);
        }
    }
    // When the fixed widths use up the total, flexible segments get 0, not a negative width.
    const qreal left = std::max<qreal>(0, total - fixed);
    for (int i = 0; i < count; ++i) {
        if (segments_[i].width > 0) {
            continue;
        }
        if (apportions_ && flexibleContent > 0) {
            widths[i] = left * contentWidth(segments_[i]) / flexibleContent;
        } else {
            // flexible is at least 1 here, since the first pass counted this very segment.
            widths[i] = left / flexible;
        }
    }
    return widths;
}

QRectF SegmentedControl::rectForSegmentAtIndex(int index) const {
    if (!isValid(index)) {
        return QRectF();
    }
    const QRectF area = bounds();
    const std::vector<qreal> widths = segmentWidths(area.width());
    const qreal x = std::accumulate(widths.begin(), widths.begin() + index, area.left());
    return QRectF(x, area.top(), widths[index], area.height());
}

int SegmentedControl::segmentAtPoint(const QPointF& point) const {
    const QRectF area = bounds();
    if (point.y() < area.top() || point.y() > area.bottom()) {
        return kNoSegment;
    }
    const std::vector<qreal> widths = segmentWidths(area.width());
    qreal x = area.left();
    for (int i = 0; i < numberOfSegments(); ++i) {
        // The left edge belongs to the segment and the right edge to the next one. With two
        // segments of 100 starting at 0, x = 100 hits segment 1 and x = 200 hits none.
        if (point.x() >= x && point.x() < x + widths[i]) {
            return i;
        }
        x += widths[i];
    }
    return kNoSegment;
}

QSizeF SegmentedControl::sizeThatFits(const QSizeF&) const {
    qreal widest = 0;
    qreal sum = 0;
    for (const Segment& segment : segments_) {
        const qreal width = segment.width > 0 ? segment.width : contentWidth(segment);
        widest = std::max(widest, width);
        sum += width;
    }
    // Equal shares must each hold the widest segment: widths of 50 and 80 need 160, but only 130
    // when apportioned by content.
    const qreal width = apportions_ ? sum : widest * numberOfSegments();
    return QSizeF(width, kHeight);
}

// ---- Drawing ----

void SegmentedControl::draw(QPainter& painter, const QRectF& rect) {
    Control::draw(painter, rect);
    const QRectF area = bounds();
    if (area.isEmpty()) {
        return;
    }
    const QColor tint = tintColor();
    const qreal half = kLineWidth / 2;
    // The pen is centred on the path, so an inset of half its width keeps the outline inside the
    // bounds.
    const QRectF outline = area.adjusted(half, half, -half, -half);
    QPainterPath shape;
    shape.addRoundedRect(outline, kCornerRadius, kCornerRadius);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Keeps the square fills of the end segments inside the rounded corners.
    painter.setClipPath(shape, Qt::IntersectClip);
    for (int i = 0; i < numberOfSegments(); ++i) {
        const QRectF segment = rectForSegmentAtIndex(i);
        // A momentary control keeps selected_ after the touch, so its full fill also needs the
        // finger to be on that segment.
        const bool selected = i == selected_ && (!momentary_ || i == touched_);
        if (selected) {
            painter.fillRect(segment, tint);
        } else if (i == touched_) {
            QColor fill = tint;
            fill.setAlphaF(kTouchedFillAlpha);
            painter.fillRect(segment, fill);
        }
    }
    // Ends the clip before the outline is stroked; the clip runs along the middle of that line and
    // would cut off its outer half.
    painter.restore();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(tint, kLineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    for (int i = 1; i < numberOfSegments(); ++i) {
        const qreal x = rectForSegmentAtIndex(i).left();
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    }
    painter.restore();

    for (int i = 0; i < numberOfSegments(); ++i) {
        const Segment& segment = segments_[i];
        const QRectF box = rectForSegmentAtIndex(i);
        const bool selected = i == selected_ && (!momentary_ || i == touched_);
        unsigned state = selected ? StateSelected : StateNormal;
        if (i == touched_) {
            state |= StateHighlighted;
        }
        const bool enabled = isEnabled() && segment.enabled;
        if (!enabled) {
            state |= StateDisabled;
        }
        const QColor color = colorFor(state);
        painter.save();
        // Multiplies, so that an opacity already set on the painter still counts.
        painter.setOpacity(painter.opacity() * (enabled ? 1 : kDisabledAlpha));
        if (!segment.image.isNull()) {
            const QRectF at = contentRect(ContentMode::Center, segment.image.size(), box);
            segment.image.draw(painter, at, 1, color);
        } else {
            const QFont font = fontFor(state);
            const QFontMetricsF metrics(font);
            const QRectF text = box.adjusted(4, 0, -4, 0);
            painter.setFont(font);
            painter.setPen(color);
            painter.drawText(text, Qt::AlignCenter | Qt::TextSingleLine,
                             metrics.elidedText(segment.title, Qt::ElideRight, text.width()));
        }
        painter.restore();
    }
}

// ---- Tracking ----

bool SegmentedControl::beginTracking(Touch* touch, Event*) {
    const int segment = segmentAtPoint(touch->locationInView(this));
    // This also covers a point outside the segments, as kNoSegment is not a valid index.
    if (!isEnabledForSegmentAtIndex(segment)) {
        return false;
    }
    touched_ = segment;
    setNeedsDisplay();
    return true;
}

bool SegmentedControl::continueTracking(Touch* touch, Event*) {
    const int segment = segmentAtPoint(touch->locationInView(this));
    // Sliding onto a disabled segment or off the control drops the highlight, but tracking goes
    // on, so the finger can come back.
    const int touched = isEnabledForSegmentAtIndex(segment) ? segment : kNoSegment;
    if (touched != touched_) {
        touched_ = touched;
        setNeedsDisplay();
    }
    return true;
}

// The place of release decides, not where the touch began: pressing segment 0 and letting go over
// 2 selects 2. The highlight is cleared first, so it also goes when nothing gets selected.
void SegmentedControl::endTracking(Touch* touch, Event*) {
    const int segment = segmentAtPoint(touch->locationInView(this));
    touched_ = kNoSegment;
    setNeedsDisplay();
    if (!isEnabledForSegmentAtIndex(segment)) {
        return;
    }
    // A momentary control reports each tap, even on the same segment again. The index is stored
    // before the actions are sent, so receivers read the new one.
    if (momentary_ || segment != selected_) {
        selected_ = segment;
        sendActionsForControlEvents(ValueChanged);
    }
}

void SegmentedControl::cancelTracking(Event*) {
    touched_ = kNoSegment;
    setNeedsDisplay();
}

} // namespace platform
