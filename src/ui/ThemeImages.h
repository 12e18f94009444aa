#pragma once
// Named pictures of the app package as the kit's views need them: the enterprise edition's
// "ToB_" variant, and pictures drawn in the tint colour of the view that shows them.

#include "platform/views/Image.h"

#include <QtCore/QString>

class ThemeImages {
public:
    // In the enterprise edition the picture "ToB_" + name when there is one, else the picture
    // of the name.
    static platform::Image tob_themeImageNamed(const QString& name);
    // The named picture in template rendering; null when there is none.
    static platform::Image force_TemplateImageNamed(const QString& name);
};
