#pragma once
// Frames an attributed string: holds its typesetter (made once, shared by every frame made
// from this string) and suggests the size a range needs within width and height limits.

#include "platform/text/AttributedString.h"
#include "platform/text/Typesetter.h"

#include <QtCore/QSizeF>

#include <limits>
#include <memory>

namespace platform {

class Framesetter {
public:
    // A limit that does not constrain (open height).
    static constexpr double kUnlimited = std::numeric_limits<double>::max();

    explicit Framesetter(AttributedString string);

    const AttributedString& string() const { return typesetter_->string(); }
    const std::shared_ptr<const Typesetter>& typesetter() const { return typesetter_; }

    // The size of the range (a length of 0 runs to the end) set in lines no wider than
    // `constraints.width()`, stacking lines until the height limit: the widest line (its
    // indent included, trailing white space not) by the height of the lines placed. Line
    // height is ascent + descent + leading, times the paragraph's line height multiple,
    // kept within its minimum and maximum, plus its line spacing; paragraph spacing goes
    // between paragraphs (spacing before a paragraph not on the first line). `fitRange`, when
    // given, receives the range that fitted.
    QSizeF suggestFrameSize(TextRange range, QSizeF constraints,
                            TextRange* fitRange = nullptr) const;

private:
    std::shared_ptr<const Typesetter> typesetter_;
};

} // namespace platform
