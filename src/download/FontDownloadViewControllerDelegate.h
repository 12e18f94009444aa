#pragma once
// What the font download panel tells the screen that asked for it: the fonts arrived and are
// unpacked, or the reader gave up on them. Both arrive on the main thread, after the panel has
// closed.

namespace platform {
class ViewController;
}

class FontDownloadViewControllerDelegate {
public:
    virtual ~FontDownloadViewControllerDelegate() = default;
    virtual void fontDownloadDidFinish(platform::ViewController* panel) = 0;
    virtual void fontDownloadCancel(platform::ViewController* panel) = 0;
};
