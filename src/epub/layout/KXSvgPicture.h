#pragma once
// SVG pictures of a book (an SVG spine item, an img of an .svg file) drawn through Qt SVG into
// a picture of the size they are shown at. Kept apart so that only this file sees Qt SVG.
//
// An SVG document may name other files: the pictures of its image elements, a style sheet in a
// processing instruction. Qt SVG would read any of them from the machine, so a document is
// handed to it only as rewritten here: its image elements carry the pictures they name as data
// when those are raster pictures inside the book's folder (`root`, or the document's own folder
// when empty), and nothing else; no processing instruction, document type or entity remains.

#include <QtCore/QByteArray>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <optional>

namespace KXSvgPicture {

// Whether the file is an SVG document by its name (".svg", ".svgz").
bool isSvgFile(const QString& path);
// Whether a picture is an SVG document, by its name or by its first bytes (a picture named as
// another kind, which Qt's image plug-ins would read as SVG with none of the checks here).
bool isSvgDocument(const QString& path);
bool isSvgData(const QByteArray& bytes);
// The document's own size in points (its width and height, else its view box); empty when
// the file cannot be read as SVG.
QSizeF naturalSize(const QString& path, const QString& root);
// The document drawn to fill `pixels` (transparent around it); a null picture when the file
// cannot be read.
QImage render(const QString& path, const QSize& pixels, const QString& root);
// The document as Qt SVG is given it (above); nothing when the file lies outside `root`, is
// too large, or is no well-formed XML.
std::optional<QByteArray> confinedDocument(const QString& path, const QString& root);

} // namespace KXSvgPicture
