#pragma once
// What a view showing a post's photo thumbnail tells the image browser: the image view to
// grow from, the photo's address as the post stores it, and the picture shown now.

#include "platform/views/Image.h"

#include <QtCore/QString>

namespace platform {
class ImageView;
}

class RXTweetImageThumbnailDisplayer {
public:
    virtual ~RXTweetImageThumbnailDisplayer() = default;
    virtual platform::ImageView* imageView() const = 0;
    virtual QString originImageURL() const = 0;
    virtual void setOriginImageURL(const QString& url) = 0;
    virtual platform::Image thumbnailImage() const = 0;
};
