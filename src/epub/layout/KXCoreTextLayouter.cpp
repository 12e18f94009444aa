/*
 * Keeps an attributed string together with the framesetter derived from it, and hands out layout
 * frames built on the pair. The framesetter is made on first request and dropped when the string
 * changes, so the next request makes a new one. Frames can be returned to the caller alone or also
 * kept in a list that is read back by index.
 */
#include "epub/layout/KXCoreTextLayouter.h"

#include "epub/layout/KXCoreTextLayoutFrame.h"

#include <QtCore/QStringList>

#include <cmath>

std::shared_ptr<KXCoreTextLayouter>
KXCoreTextLayouter::create(std::optional<platform::AttributedString> attributedString) {
    if (!attributedString) {
        return nullptr;
    }
    return std::make_shared<KXCoreTextLayouter>(std::move(*attributedString));
}

KXCoreTextLayouter::KXCoreTextLayouter(platform::AttributedString attributedString)
    : attributedString_(std::move(attributedString)) {}

KXCoreTextLayouter::~KXCoreTextLayouter() {
    const std::lock_guard guard(selfLock_);
    framesetter_.store(nullptr);
}

platform::AttributedString KXCoreTextLayouter::attributedString() const {
    const std::lock_guard guard(selfLock_);
    return attributedString_;
}

void KXCoreTextLayouter::setAttributedString(const platform::AttributedString& attributedString) {
    const std::lock_guard guard(selfLock_);
    // An equal string keeps the framesetter, which saves making it again.
    if (attributedString_ == attributedString) {
        return;
    }
    attributedString_ = attributedString;
    // Framesetters are made and stored under this same lock, so one made from the old string
    // cannot land after this reset. Callers already holding the old one keep it alive through
    // their shared pointer.
    framesetter_.store(nullptr);
}

std::shared_ptr<const platform::Framesetter> KXCoreTextLayouter::framesetter() const {
    if (auto existing = framesetter_.load()) {
        return existing;
    }
    const std::lock_guard guard(selfLock_);
    // Checked again under the lock, since another thread may have made it while this one waited;
    // both then share one framesetter.
    if (auto existing = framesetter_.load()) {
        return existing;
    }
    auto made = std::make_shared<const platform::Framesetter>(attributedString_);
    framesetter_.store(made);
    return made;
}

void KXCoreTextLayouter::discardFramesetter() {
    framesetter_.store(nullptr);
}

std::shared_ptr<KXCoreTextLayoutFrame>
KXCoreTextLayouter::layoutFrameWithRect(const QRectF& rect, platform::TextRange range,
                                        const KXLineMarginScale& scale) {
    return KXCoreTextLayoutFrame::initWithFrame(rect, *this, range, scale);
}

QSizeF
KXCoreTextLayouter::suggestedFrameSizeToFitEntireStringConstraintedToWidth(double width) const {
    const QSizeF size = framesetter()->suggestFrameSize(
        platform::TextRange{0, 0}, QSizeF(width, platform::Framesetter::kUnlimited));
    // Narrowing to float before rounding up absorbs tiny excesses: 120.00000001 becomes 120 and
    // stays 120, while 120.2 becomes 121.
    return QSizeF(std::ceil(float(size.width())), std::ceil(float(size.height())));
}

void KXCoreTextLayouter::addTextFrameWithFrame(const QRectF& rect) {
    auto frame = layoutFrameWithRect(rect, platform::TextRange{0, 0}, KXLineMarginScale{1, 1});
    // A null frame is not kept, so the count stays the same and description() can use every entry
    // unchecked.
    if (frame) {
        frames_.push_back(std::move(frame));
    }
}

std::shared_ptr<KXCoreTextLayoutFrame>
KXCoreTextLayouter::layoutFrameAtIndex(qsizetype index) const {
    // The sign is tested before the cast, because -1 as size_t would be a huge index.
    if (index < 0 || index >= qsizetype(frames_.size())) {
        return nullptr;
    }
    return frames_[size_t(index)];
}

qsizetype KXCoreTextLayouter::numberOfFrames() const {
    return qsizetype(frames_.size());
}

QString KXCoreTextLayouter::description() const {
    QStringList parts;
    for (const auto& frame : frames_) {
        parts << frame->description();
    }
    return QStringLiteral("(") + parts.join(QStringLiteral(", ")) + QStringLiteral(")");
}
