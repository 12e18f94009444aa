#pragma once
// A colour as hue, saturation and brightness, each 0..1, always opaque. The pickers keep their
// colour in this form so that a hue survives while the brightness is at 0 (where a colour
// object forgets it). Conversions go through QColor's HSV (the same as HSB).

#include <QtGui/QColor>

#include <algorithm>
#include <cmath>

struct HSVColor {
    double h = 0;
    double s = 0;
    double v = 1;

    // The opaque colour of this hue, saturation and brightness.
    // Numbers outside their range are brought into it (a hue wraps round).
    QColor color() const {
        const double hue = h - std::floor(h);
        return QColor::fromHsvF(float(hue), float(std::clamp(s, 0.0, 1.0)),
                                float(std::clamp(v, 0.0, 1.0)));
    }
    // The colour's hue, saturation and brightness; a grey, whose hue QColor gives as -1, has hue 0.
    static HSVColor fromColor(const QColor& color) {
        float h = 0;
        float s = 0;
        float v = 0;
        color.toHsv().getHsvF(&h, &s, &v);
        return {h < 0 ? 0.0 : double(h), double(s), double(v)};
    }

    friend bool operator==(const HSVColor&, const HSVColor&) = default;
};
