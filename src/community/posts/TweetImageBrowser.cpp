/*
 * Gathers the photos of a post that can be shown and presents them in a photo browser opened at
 * the tapped one. onTweetImageClicked gets the photos and the start page from photosForTweet,
 * passes the tapped image view and thumbnail to the browser as its animation source, and returns
 * null without presenting when no photo is left.
 */
#include "src/community/posts/TweetImageBrowser.h"

#include "src/community/feed/RXTweetImageThumbnailDisplayer.h"
#include "src/data/RXTweetInfo.h"
#include "src/ui/YVPPhoto.h"
#include "src/ui/YVPPhotoBrowser.h"
#include "src/util/TweetImageURL.h"

#include "platform/views/ImageView.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"

TweetImageBrowser::Photos
TweetImageBrowser::photosForTweet(const RXTweetImageThumbnailDisplayer& displayer,
                                  const RXTweetInfo& tweet, QSizeF boxSize) {
    Photos result;
    const QString tapped = displayer.originImageURL();
    const QStringList& urls = tweet.photoUrls();
    for (const QString& url : urls) {
        // Entries that were not addresses are kept as null texts.
        if (url.isNull()) {
            continue;
        }
        const QString thumb = TweetImageURL::rx_preferredImageURL_inBox(url, boxSize);
        // An address for which no thumbnail address can be made is left out too.
        if (!thumb.isEmpty()) {
            // The page of the tapped photo among the photos shown, so that an entry skipped
            // before it does not open its neighbour.
            if (url == tapped) {
                // With the entries null, A and B and a tap on B, the list holds only A at this
                // point, so the page is 1 and not 2. If no entry matches, the page stays 0.
                result.startIndex = int(result.photos.size());
            }
            result.photos.push_back(YVPPhoto::initWithURLThumbURL(url, thumb));
        }
    }
    return result;
}

YVPPhotoBrowser* TweetImageBrowser::onTweetImageClicked(platform::ViewController* from,
                                                        RXTweetImageThumbnailDisplayer* displayer,
                                                        const std::shared_ptr<RXTweetInfo>& tweet,
                                                        QSizeF boxSize) {
    if (!from || !displayer || !tweet) {
        return nullptr;
    }
    Photos shown = photosForTweet(*displayer, *tweet, boxSize);
    if (shown.photos.empty()) {
        return nullptr;
    }
    // A vector of YVPPhoto pointers does not convert to a vector of base pointers, so a new one is
    // filled; both share the same photos.
    std::vector<std::shared_ptr<platform::PhotoBrowserPhoto>> photos(shown.photos.begin(),
                                                                     shown.photos.end());
    auto* browser = new YVPPhotoBrowser(std::move(photos));
    browser->setDisplayCounterLabel(true);
    browser->setAnimationSourceView(displayer->imageView());
    browser->setScaleImage(displayer->thumbnailImage());
    browser->setCurrentPhotoIndex(shown.startIndex);
    platform::ViewController* presenter = from;
    // A view that is not loaded is not asked for, and `from` then presents the browser itself, as
    // it does when the window has no root controller.
    if (platform::View* view = from->isViewLoaded() ? from->view() : nullptr) {
        if (auto* window = dynamic_cast<platform::Window*>(view->window())) {
            if (window->rootViewController()) {
                presenter = window->rootViewController();
            }
        }
    }
    presenter->presentViewController(browser, true);
    return browser;
}
