#pragma once
// Opens a post's photos full screen, growing out of the tapped thumbnail: the one call with
// which every screen answers a photo tap of a post row.

#include <QtCore/QSizeF>

#include <memory>
#include <vector>

class RXTweetImageThumbnailDisplayer;
class RXTweetInfo;
class YVPPhoto;
class YVPPhotoBrowser;

namespace platform {
class ViewController;
}

class TweetImageBrowser {
public:
    // The photos of `tweet` (thumbnails sized for `boxSize`) and the page of the tapped one.
    struct Photos {
        std::vector<std::shared_ptr<YVPPhoto>> photos;
        int startIndex = 0;
    };
    static Photos photosForTweet(const RXTweetImageThumbnailDisplayer& displayer,
                                 const RXTweetInfo& tweet, QSizeF boxSize);

    // Presents the browser from the root controller of `from`'s window (or `from` itself when
    // it is not in a window); answers it, or nullptr when nothing could be shown.
    static YVPPhotoBrowser* onTweetImageClicked(platform::ViewController* from,
                                                RXTweetImageThumbnailDisplayer* displayer,
                                                const std::shared_ptr<RXTweetInfo>& tweet,
                                                QSizeF boxSize);
};
