#pragma once
// The app's screen factory with the sharing screens in place: the microblog composer that the
// end-of-book page, the in-app page, the community and the reading experience open. Everything
// else is the store's factory's. Installed by SharingScreenFactory::installIntoApp, after the
// store's. Main thread only.

#include "src/store/StoreScreenFactory.h"

class SharingScreenFactory : public StoreScreenFactory {
public:
    // Makes this factory the app's screen factory and the account factory in use.
    static void installIntoApp();

    std::unique_ptr<platform::ViewController>
    makeShareWithImgVC(const platform::Image& image, const QString& content, int channel,
                       const QUrl& appendImgURL, const QUrl& linkURL) override;
};
