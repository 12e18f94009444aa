#pragma once
// The pictures the artwork generator draws. Each file of the generator registers its pictures
// from static objects; the generator writes every registered picture at 2x and 3x.

#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <functional>
#include <vector>

class QPainter;

namespace artwork {

// Draws one picture. The painter is already scaled, so the drawing is in points within
// (0, 0, points.width(), points.height()).
using DrawFn = std::function<void(QPainter&, const QSizeF& points)>;

// Registers a picture at start-up: `static artwork::Registrar r("QVToastView.bundle/foo", {24, 24},
// fn);` writes resources/QVToastView.bundle/foo@2x.png and foo@3x.png. A path that ends in
// ".png" names one file written at 1x, for pictures the app loads by their file name; one that
// ends in ".jpg" is an opaque picture written as "name@2x.jpg" and "name@3x.jpg".
struct Registrar {
    Registrar(const QString& relativePath, const QSizeF& points, DrawFn draw);
};

struct Artwork {
    QString relativePath;
    QSizeF points;
    DrawFn draw;
};

// Every registered picture, in registration order.
const std::vector<Artwork>& registeredArtwork();

} // namespace artwork
