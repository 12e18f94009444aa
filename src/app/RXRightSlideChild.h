#pragma once
// Slide-in panels, the page side: which host's panel shows a page, the width and HUD wishes of
// a page (RightSlideChild's answers, or the defaults), and the page's left bar item with its
// close and back actions.

namespace platform {
class ViewController;
}

class RXRightSlideChild {
public:
    // The host whose panel shows the page; none for a page outside a panel or once the host
    // has gone.
    static platform::ViewController* slideParentVC(const platform::ViewController& page);
    static void setSlideParentVC(platform::ViewController& page, platform::ViewController* host);
    static double requireWidth(const platform::ViewController& page);
    static bool adjustHudOffset(const platform::ViewController& page);

    // A back item when the page is not its stack's root, a close item when its host asks for
    // one; else the left item stays.
    static void setupCloseOrBackBarButtonItem(platform::ViewController& page);
    // The back item: closes the panel at the stack's root, else pops.
    static void onTapBackItem(platform::ViewController& page);
    // Closes the panel of the page's host, else dismisses the presented page, else pops to
    // the root.
    static void closeSlideVC(platform::ViewController& page);
};
