#pragma once
// A text shadow: colour, offset and blur radius, as a value stored in attributed strings.

#include <QtCore/QSizeF>
#include <QtGui/QColor>

#include <vector>

namespace platform {

struct Shadow {
    QColor color;
    QSizeF offset;
    double blur = 0;

    friend bool operator==(const Shadow&, const Shadow&) = default;
};

using ShadowList = std::vector<Shadow>;

} // namespace platform
