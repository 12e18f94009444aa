#pragma once
// Named images of the app package with the enterprise edition's "ToB_" variants, and images
// marked for drawing in the tint colour of the view that shows them (the image extension
// ToB_ThemeImage). Images come through the platform's named-image lookup, so they keep the
// scale of their "@2x"/"@3x" files.

#include "platform/views/Image.h"

#include <QtCore/QString>

class ToB_ThemeImage {
public:
    // In the enterprise edition the image "ToB_" + name when the package has it; otherwise
    // the image of the name. A null image when neither exists.
    static platform::Image tob_themeImageNamed(const QString& name);
    // The named image marked as a template: views draw its shape in their tint colour instead
    // of its own colours. A null image when there is none.
    static platform::Image force_TemplateImageNamed(const QString& name);
    static bool isTemplateImage(const platform::Image& image) { return image.isTemplate(); }
};
