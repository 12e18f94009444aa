/*
 * Builds the log text of a tile, with the frame as nested braces: a 10 by 20 tile at the origin
 * begins "PDFTileImage, frame:{{0, 0}, {10, 20}}".
 */
#include "pdf/PDFTileImage.h"

namespace {
// How a tile reads in logs.
constexpr const char* kDescriptionFormat = "PDFTileImage, frame:%1,img:%2";

QString rectText(const QRectF& r) {
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height());
}
} // namespace

QString PDFTileImage::description() const {
    const QSizeF size = image_.size();
    return QString::fromLatin1(kDescriptionFormat)
        .arg(rectText(frame_), QStringLiteral("{%1, %2}").arg(size.width()).arg(size.height()));
}
