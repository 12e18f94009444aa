#pragma once
// One-line labels placed by their glyphs rather than their line box, and the blank band a
// font keeps above its glyphs.

#include <QtCore/QRectF>
#include <QtGui/QFont>

#include <memory>

namespace platform {
class Label;
}

class ChineseTextMargin {
public:
    // (line height - point size) / 2, not rounded.
    static double zhTextMargin(const QFont& font);
};

class SingleLine {
public:
    // A clear one-line label whose glyphs start at the frame's y (the given height is not used).
    static std::unique_ptr<platform::Label> initWithFrameFont(const QRectF& frame,
                                                              const QFont& font);
    static void setVisualFrame(platform::Label& label, const QRectF& frame);
    // The text's width in the label's font (the system font when it has none).
    static double widthThatFitFont(const platform::Label& label);
};
