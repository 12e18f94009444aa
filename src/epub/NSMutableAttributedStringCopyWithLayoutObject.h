#pragma once
// Copies of styled text whose CSS block boxes are copies too (the mutable attributed-string
// extension CopyWithLayoutObject), so that a page's layout can change its blocks without
// touching the chapter text they came from.

#include "platform/text/AttributedString.h"

class NSMutableAttributedStringCopyWithLayoutObject {
public:
    // The text with every text block replaced by a fresh copy; a block shared by several runs
    // of the source is shared by the same runs of the copy.
    static platform::AttributedString copyWithLayoutObject(const platform::AttributedString& text);
};
