#pragma once
// Makes the Wi-Fi upload page for the screens that open it. The maker installed at start makes
// no page, so an opener presents nothing until the app installs the real page's maker.
// Main thread only.

#include <memory>

namespace platform {
class ViewController;
} // namespace platform

class WifiDocumentDelegate;

class WifiUploadPageMaker {
public:
    virtual ~WifiUploadPageMaker() = default;

    static WifiUploadPageMaker& shared();
    // Installs a maker (nullptr: back to the one that makes nothing).
    static void setShared(std::unique_ptr<WifiUploadPageMaker> maker);

    // A new page, in font mode when `isFont`, reporting to `delegate` (held weakly); the
    // caller owns it. This one answers nullptr.
    virtual platform::ViewController* initWithStartServerIsFont(bool isFont,
                                                                WifiDocumentDelegate* delegate);
};
