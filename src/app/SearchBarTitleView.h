#pragma once
// A search bar as a page's title view: as wide as the page on a phone; on a tablet inside a
// clear container a little further down, a little narrower than the page's panel.

#include <QtCore/QtGlobal>

namespace platform {
class SearchBar;
class ViewController;
} // namespace platform

class SearchBarTitleView {
public:
    // The tablet's container: this far down, this much narrower than the panel.
    static constexpr qreal kPadTitleTop = 20;
    static constexpr qreal kPadTitleWidthLess = 30;

    // Sizes `bar` and makes it (or its container) the title view of `page`'s navigation item.
    static void place(platform::ViewController& page, platform::SearchBar* bar);
};
