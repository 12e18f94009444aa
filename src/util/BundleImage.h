#pragma once
// Images of the app package by name, through the platform's named-image lookup
// (platform::Image::named): the variant for the screen's scale first, at the package's top or
// in its "images" folder, with the scale an "@2x"/"@3x" file carries.

#include "platform/views/Image.h"

#include <QtCore/QString>

class BundleImage {
public:
    // A null image when the package has no such image.
    static platform::Image imageNamed(const QString& name);
};
