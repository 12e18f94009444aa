#pragma once
// SVG pictures of a book (an SVG spine item, an img of an .svg file) drawn through Qt SVG into
// a picture of the size they are shown at. Kept apart so that only this file sees Qt SVG.

#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QImage>

namespace KXSvgPicture {

// Whether the file is an SVG document by its name (".svg", ".svgz").
bool isSvgFile(const QString& path);
// The document's own size in points (its width and height, else its view box); empty when
// the file cannot be read as SVG.
QSizeF naturalSize(const QString& path);
// The document drawn to fill `pixels` (transparent around it); a null picture when the file
// cannot be read.
QImage render(const QString& path, const QSize& pixels);

} // namespace KXSvgPicture
