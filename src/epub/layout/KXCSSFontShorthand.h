#pragma once
// The CSS "font" shorthand: "[style] [variant] [weight] size[/line-height] family-list" becomes
// its longhand declarations, so that it styles text as the separate properties do and, as CSS
// asks, puts style, variant and weight back to normal where it leaves them out (a heading's
// "font: 170% sans-serif" is not bold).

#include <QtCore/QVariantMap>

class KXCSSFontShorthand {
public:
    // Replaces a "font" declaration by its longhands. A longhand declared beside it in the same
    // block is kept. A value without a size and a family (a system font keyword such as
    // "caption", "inherit", or a malformed value) is dropped, as CSS drops invalid values.
    static void expand(QVariantMap& declarations);
};
