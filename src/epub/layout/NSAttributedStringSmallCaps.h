#pragma once
// Small capitals made by hand for fonts that have none (the attributed-string extension
// SmallCaps): lower-case letters become capitals of a font 0.7 times the size.

#include "platform/text/AttributedString.h"

#include <QtCore/QString>

class NSAttributedStringSmallCaps {
public:
    static platform::AttributedString
    synthesizedSmallCapsAttributedStringWithText(const QString& text,
                                                 const platform::AttributeMap& attributes);
    // Makes this the synthesizer the HTML element uses for "font-variant: small-caps" (the
    // element keeps text unchanged until then). Safe to call more than once, from any thread
    // before conversions start.
    static void installAsElementSynthesizer();
};
