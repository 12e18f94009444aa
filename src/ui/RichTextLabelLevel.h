#pragma once
// Fonts of a book's table-of-contents rows by catalogue level.

namespace platform {
class RichTextLabel;
}

class RichTextLabelLevel {
public:
    // Nothing below 0; level 0 bold, deeper levels plain, 18 / 16 points (tablet / phone) on
    // lines 26 / 24 high.
    static void setupLevelAttributes(platform::RichTextLabel& label, int level);
};
