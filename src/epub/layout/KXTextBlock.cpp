/*
 * Works out the box of one block of text: where its content starts, how wide it may be and how far
 * its lines reach. caculateBox turns auto and percent widths into lengths for the room available,
 * addSubFrame then grows the box around the placed lines, and resetBoxFrame clears these results
 * for a new layout. Padding, borders and the declared width are read and written under a lock; the
 * frame, margins and layout results are not, so laying out one block from several threads needs
 * care by the caller.
 */
#include "epub/layout/KXTextBlock.h"

#include <algorithm>

KXTextBlock::KXTextBlock() {
    borderColor_.fill(QColor(Qt::red));
}

// Copies the style only; position, computed width, height and layout flags start afresh. Margins
// and width limits are taken as they stand, so after caculateBox the copy gets lengths where the
// style had percentages.
std::shared_ptr<KXTextBlock> KXTextBlock::copy() const {
    auto block = std::make_shared<KXTextBlock>();
    block->floatStyle_ = floatStyle_;
    block->besidePreviousLine_ = besidePreviousLine_;
    block->margins_ = margins_;
    block->backgroundColor_ = backgroundColor_;
    block->minWidthInfo_ = minWidthInfo_;
    block->maxWidthInfo_ = maxWidthInfo_;
    // The fields are read directly while the lock is held, not through the getters, which take the
    // same lock. The new block needs no locking, as nobody else can see it yet.
    const std::scoped_lock guard(lock_);
    block->widthInfo_ = widthInfo_;
    block->border_ = border_;
    block->borderColor_ = borderColor_;
    block->padding_ = padding_;
    block->borderStyle_ = borderStyle_;
    return block;
}

// Auto and percent margins count as 0, as does an index outside 0 to 3. Once caculateBox has
// turned a percent margin into points, the same call returns that length.
double KXTextBlock::pixelValueOfMargin(int index) const {
    if (index < 0 || index > 3) {
        return 0;
    }
    const KXSizeInfo& margin = margins_.at(index);
    return margin.isAuto() || margin.isPercent() ? 0 : margin.value();
}

// resetBoxFrame puts the origin at -1, -1 to mean "not placed", so a negative coordinate on either
// axis reads as unset.
bool KXTextBlock::hasSetOrigin() const {
    return frame_.x() >= 0 && frame_.y() >= 0;
}

void KXTextBlock::resetOrigin(QPointF origin) {
    frame_.moveTopLeft(origin);
}

QPointF KXTextBlock::contentOrigin() const {
    const platform::EdgeInsets pad = padding();
    const platform::EdgeInsets edge = border();
    return {frame_.x() + pixelValueOfMargin(MarginLeft) + pad.left + edge.left,
            frame_.y() + pixelValueOfMargin(MarginTop) + pad.top + edge.top};
}

// Unlike contentOrigin this leaves out the left margin: with the frame at 10, margin 20, padding 5
// and border 1 it gives 16, where contentOrigin gives 36.
double KXTextBlock::contentOriginX() const {
    return frame_.x() + padding().left + border().left;
}

// The stored width is -1 after setHasCaculatePercent(false); callers see 0 instead.
double KXTextBlock::contentWidth() const {
    return caculatedContentWidth_ >= 0 ? caculatedContentWidth_ : 0;
}

// Includes the vertical padding and borders despite its name: lines reaching 100 with padding 5
// and border 1 on both sides give 112.
double KXTextBlock::contentHeight() const {
    const platform::EdgeInsets pad = padding();
    const platform::EdgeInsets edge = border();
    return remainHeight_ + pad.top + edge.top + pad.bottom + edge.bottom;
}

double KXTextBlock::boxWidth() const {
    // Horizontal margins count as stored here, auto and percent ones included.
    const platform::EdgeInsets pad = padding();
    const platform::EdgeInsets edge = border();
    return contentWidth() + margins_[MarginLeft].value() + margins_[MarginRight].value() +
           edge.left + edge.right + pad.left + pad.right;
}

// Only the corner of frame_ is used; the size is worked out anew from the current width, height
// and edges.
QRectF KXTextBlock::frameOfBlock() const {
    return {frame_.topLeft(), QSizeF(boxWidth(), boxHeight())};
}

// Percentages are stored as fractions, so 0.5 of 400 gives 200.
double KXTextBlock::widthIn(double width) const {
    const KXSizeInfo info = widthInfo();
    return info.isPercent() ? info.value() * width : info.value();
}

// Does its work once and then returns early until the flag is cleared. A floating box of auto
// width never sets the flag here, so each call goes through the steps again. Without a positive
// width nothing changes.
void KXTextBlock::caculateBox(double availableWidth) {
    const double w = availableWidth;
    if (w <= 0 || hasCaculatePercent_) {
        return;
    }
    const platform::EdgeInsets pad = padding();
    const platform::EdgeInsets edge = border();
    // Read once, so that every step below works on the same value even if another thread sets a
    // new width meanwhile.
    const KXSizeInfo width = widthInfo();
    const bool floating = floatStyle_ == FloatLeft || floatStyle_ == FloatRight;

    // A percent margin becomes a length for good; a negative one stays stored but counts as 0.
    const auto resolveMargin = [w](KXSizeInfo& margin) {
        if (!margin.isPercent()) {
            return margin.isAuto() ? 0.0 : margin.value();
        }
        margin = KXSizeInfo::points(margin.value() * w);
        return std::max(margin.value(), 0.0);
    };
    const double left = resolveMargin(margins_[MarginLeft]);
    const double right = resolveMargin(margins_[MarginRight]);
    const double horizontalEdges = pad.left + pad.right + edge.left + edge.right;

    // The limit is replaced by a length, marked as no percentage, so a later run does not multiply
    // it a second time.
    if (minWidthInfo_ && minWidthInfo_->isPercent()) {
        minWidthInfo_ = KXSizeInfo(std::min(w - left - horizontalEdges, minWidthInfo_->value() * w),
                                   false, minWidthInfo_->isAuto());
    }
    if (maxWidthInfo_ && maxWidthInfo_->isPercent()) {
        maxWidthInfo_ =
            KXSizeInfo(std::min(w - left - horizontalEdges - right, maxWidthInfo_->value() * w),
                       false, maxWidthInfo_->isAuto());
    }

    bool resolved = true;
    if (width.isAuto()) {
        if (floating) {
            // A floating auto box takes its width from its lines or from the layout frame.
            resolved = false;
        } else {
            // For 400 of room, margins of 20 each and 12 of padding and borders this gives 348.
            // The cap at w matters for negative point margins, which would otherwise make the
            // content wider than the room.
            caculatedContentWidth_ = std::min(w - left - right - horizontalEdges, w);
        }
    } else if (width.isPercent()) {
        // The share is of the whole available width, not of what the margins leave: 0.5 of 400 is
        // 200.
        caculatedContentWidth_ = std::min(w - left - edge.left - pad.left, width.value() * w);
    } else {
        caculatedContentWidth_ = std::min(width.value(), w - left - right - horizontalEdges);
        if (margins_[MarginLeft].isAuto() && margins_[MarginRight].isAuto() && !floating) {
            // Two auto margins centre a box of fixed width: 400 of room, content 200 and edges 20
            // leave 90 on each side. The content width has to be capped first, as the margins
            // share what it leaves.
            const double side = (w - caculatedContentWidth_ - horizontalEdges) / 2;
            margins_[MarginLeft] = KXSizeInfo::points(side);
            margins_[MarginRight] = KXSizeInfo::points(side);
        }
    }

    // Applies to floating auto boxes too, giving them a least width before any line is added. The
    // maximum waits until the width is settled; where both apply it comes last, so a maximum of
    // 200 beats a minimum of 300.
    if (minWidthInfo_ && minWidthInfo_->value() > 0 &&
        caculatedContentWidth_ < minWidthInfo_->value()) {
        caculatedContentWidth_ = minWidthInfo_->value();
    }
    if (resolved && maxWidthInfo_ && maxWidthInfo_->value() > 0 &&
        caculatedContentWidth_ > maxWidthInfo_->value()) {
        caculatedContentWidth_ = maxWidthInfo_->value();
    }
    hasCaculatePercent_ = resolved;
}

// The line's frame must be in the same coordinates as frame_, whose origin has to be set first.
// Sizes only grow: with the frame at y 100, top padding 5 and border 1, a line ending at 150
// raises the height to at least 44. The lines of a right float do not widen it.
void KXTextBlock::addSubFrame(const QRectF& lineFrame) {
    const platform::EdgeInsets pad = padding();
    const platform::EdgeInsets edge = border();
    hasAnySubFrame_ = true;
    remainHeight_ = std::max(remainHeight_, lineFrame.bottom() - frame_.y() - pad.top - edge.top);
    if (floatStyle_ != FloatRight) {
        caculatedContentWidth_ =
            std::max(caculatedContentWidth_,
                     lineFrame.right() - frame_.x() - pixelValueOfMargin(MarginLeft) - pad.left -
                         edge.left - pixelValueOfMargin(MarginRight) - pad.right - edge.right);
    }
}

// Clears layout results only; style values stay, including margins and limits already turned into
// lengths.
void KXTextBlock::resetBoxFrame() {
    frame_ = QRectF(-1, -1, 0, 0);
    hasCaculatePercent_ = false;
    hasAnySubFrame_ = false;
    remainHeight_ = 0;
    hasFinishedLayout_ = false;
    wrapOriginY_ = -1;
    caculatedContentWidth_ = 0;
}

// Clearing the flag also drops the computed width, and -1 lets any line added later set it.
// Setting the value it already has leaves the width alone.
void KXTextBlock::setHasCaculatePercent(bool on) {
    if (on == hasCaculatePercent_) {
        return;
    }
    hasCaculatePercent_ = on;
    if (!on) {
        caculatedContentWidth_ = -1;
    }
}

// A change in either direction moves the wrap origin to the top of the frame. Repeating the same
// value returns early and so keeps a wrap origin that setWrapOriginY has moved since.
void KXTextBlock::setHasFinishedLayout(bool on) {
    if (on == hasFinishedLayout_) {
        return;
    }
    hasFinishedLayout_ = on;
    wrapOriginY_ = frame_.y();
}

// Moves the origin down, not back up, and no further than the box's bottom: for a box from 100 to
// 150, asking for 180 gives 150, and asking for 120 after that is ignored.
void KXTextBlock::setWrapOriginY(double y) {
    if (wrapOriginY_ > y) {
        return;
    }
    wrapOriginY_ = std::min(y, frame_.y() + boxHeight());
}

// Returns a copy made under the lock, so the four sides belong together. Padding and border are
// fetched under separate locks, so a pair of calls may straddle a change.
platform::EdgeInsets KXTextBlock::padding() const {
    const std::scoped_lock guard(lock_);
    return padding_;
}

void KXTextBlock::setPadding(const platform::EdgeInsets& padding) {
    const std::scoped_lock guard(lock_);
    padding_ = padding;
}

platform::EdgeInsets KXTextBlock::border() const {
    const std::scoped_lock guard(lock_);
    return border_;
}

void KXTextBlock::setBorder(const platform::EdgeInsets& border) {
    const std::scoped_lock guard(lock_);
    border_ = border;
}

// Four per-side values kept in an inset structure; none of the measurements here use them.
platform::EdgeInsets KXTextBlock::borderStyle() const {
    const std::scoped_lock guard(lock_);
    return borderStyle_;
}

void KXTextBlock::setBorderStyle(const platform::EdgeInsets& styles) {
    const std::scoped_lock guard(lock_);
    borderStyle_ = styles;
}

KXTextBlock::Colors KXTextBlock::borderColor() const {
    const std::scoped_lock guard(lock_);
    return borderColor_;
}

// Replaces the colours of all sides at once, including the red they start with.
void KXTextBlock::setBorderColor(const Colors& colors) {
    const std::scoped_lock guard(lock_);
    borderColor_ = colors;
}

KXSizeInfo KXTextBlock::widthInfo() const {
    const std::scoped_lock guard(lock_);
    return widthInfo_;
}

// Does not clear the result of caculateBox: a box already computed keeps its width until the flag
// is reset and caculateBox runs again.
void KXTextBlock::setWidthInfo(const KXSizeInfo& info) {
    const std::scoped_lock guard(lock_);
    widthInfo_ = info;
}
