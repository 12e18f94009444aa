#pragma once
// Draws a plain book cover: a coloured face with the title and the author, as PNG bytes.

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace storeserver {

class CoverPainter {
public:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 400;

    // `color` as "#rrggbb"; a colour taken from the title when it is empty or not valid.
    static QByteArray draw(const QString& title, const QString& author, const QString& color);
    // The same cover drawn at `width` × `height` pixels (a smaller or larger scale).
    static QByteArray draw(const QString& title, const QString& author, const QString& color,
                           int width, int height);
};

} // namespace storeserver
