/*
 * Installs one factory for both kinds of screens and builds the share composer, handing it the two
 * addresses through setters before the caller receives it.
 */
#include "src/share/SharingScreenFactory.h"

#include "src/share/ShareWithImgVC.h"

void SharingScreenFactory::installIntoApp() {
    // Both installs share this one object.
    auto screens = std::make_shared<SharingScreenFactory>();
    AccountScreenFactory::install(screens);
    ScreenFactory::install(screens);
}

std::unique_ptr<platform::ViewController>
SharingScreenFactory::makeShareWithImgVC(const platform::Image& image, const QString& content,
                                         int channel, const QUrl& appendImgURL,
                                         const QUrl& linkURL) {
    auto composer = std::make_unique<ShareWithImgVC>(image, content, channel);
    composer->setAppendImgURL(appendImgURL);
    composer->setLinkURL(linkURL);
    return composer;
}
