#pragma once
// How the team page's cards open a page (a book's detail page, the whole recommended column):
// from the first screen of the root tab controller's first tab, as a slide-in panel on a
// tablet and pushed with animation on that tab's navigation controller on a phone.

#include <memory>

namespace platform {
class ViewController;
} // namespace platform

class TeamPageOpener {
public:
    // False (and the page dropped) when there is no root to show it from.
    static bool showFromFirstTab(std::unique_ptr<platform::ViewController> page);
    // A book's detail page in special-price mode; a book id of 0 opens nothing.
    static bool showBookDetail(qint64 bookId);
};
