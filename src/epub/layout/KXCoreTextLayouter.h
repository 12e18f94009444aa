#pragma once
// Holds one attributed string and the framesetter made from it (made once, shared by every
// layout frame made here) and makes layout frames from it. Safe to use from the drawing and
// the layout thread at once: the string change and the lazy framesetter are under a lock.

#include "platform/text/AttributedString.h"
#include "platform/text/Framesetter.h"
#include "platform/text/TextRange.h"

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class KXCoreTextLayoutFrame;
struct KXLineMarginScale;

class KXCoreTextLayouter {
public:
    // `initWithAttributedString:`; nothing for a missing string.
    static std::shared_ptr<KXCoreTextLayouter>
    create(std::optional<platform::AttributedString> attributedString);
    explicit KXCoreTextLayouter(platform::AttributedString attributedString);
    ~KXCoreTextLayouter();
    KXCoreTextLayouter(const KXCoreTextLayouter&) = delete;
    KXCoreTextLayouter& operator=(const KXCoreTextLayouter&) = delete;

    platform::AttributedString attributedString() const;
    // Stores the string and discards the framesetter unless the string is the same one.
    void setAttributedString(const platform::AttributedString& attributedString);

    // Made from the current string on first request, then kept until the string changes.
    std::shared_ptr<const platform::Framesetter> framesetter() const;
    void discardFramesetter();

    // A keeping-mode frame of `range` (a length of 0: the rest of the string) in `rect`;
    // null when the range starts past the string.
    std::shared_ptr<KXCoreTextLayoutFrame> layoutFrameWithRect(const QRectF& rect,
                                                               platform::TextRange range,
                                                               const KXLineMarginScale& scale);

    // The size the whole string needs at `width` with unlimited height, each side rounded up
    // to a whole point.
    QSizeF suggestedFrameSizeToFitEntireStringConstraintedToWidth(double width) const;

    // A frame of the whole string in `rect` at scale (1, 1), kept in frames().
    void addTextFrameWithFrame(const QRectF& rect);
    std::shared_ptr<KXCoreTextLayoutFrame> layoutFrameAtIndex(qsizetype index) const;
    qsizetype numberOfFrames() const;
    QString description() const;

private:
    mutable std::mutex selfLock_;
    platform::AttributedString attributedString_;
    // Read without the lock on the fast path, as the framesetter's first check is.
    mutable std::atomic<std::shared_ptr<const platform::Framesetter>> framesetter_;
    std::vector<std::shared_ptr<KXCoreTextLayoutFrame>> frames_;
};
