/*
 * Writes the wanted picture size into the server segment of an address.
 */
#include "src/util/TweetImageURL.h"

#include "src/util/PrintfFormat.h"

#include "platform/core/DeviceProfile.h"

#include <cmath>

namespace {
constexpr char kImageServerSegment[] = "/zqs/";
constexpr char kSizedSegmentFormat[] = "/s%.0fx%.0f_zqs/";
} // namespace

QString TweetImageURL::rx_preferredImageURL_inBox(const QString& url, QSizeF box) {
    const QString segment = QString::fromLatin1(kImageServerSegment);
    if ((box.width() == 0 && box.height() == 0) || !url.contains(segment)) {
        return url;
    }
    double width = box.width();
    double height = box.height();
    // A box that is not square keeps its own sides, without the 4/3 factor or the screen scale.
    if (width == height) {
        const double scale = platform::DeviceProfile::current().scale();
        // A side of 100 at scale 2 gives 266.67 pixels, which rounds to 270.
        width = height = std::round(width / 3.0 * 4.0 * scale / 10.0) * 10.0;
    }
    QString sized = url;
    return sized.replace(sized.indexOf(segment), segment.size(),
                         PrintfFormat::format(kSizedSegmentFormat, {width, height}));
}
