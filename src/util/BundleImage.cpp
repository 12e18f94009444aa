/*
 * Passes each name straight on, with no cache or state here.
 */
#include "src/util/BundleImage.h"

platform::Image BundleImage::imageNamed(const QString& name) {
    return platform::Image::named(name);
}
