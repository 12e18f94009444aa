#pragma once
// Named images of the app package with the enterprise edition's "ToB_" variants, and images
// marked for drawing in the tint colour of the view that shows them (the image extension
// ToB_ThemeImage).

#include <QtCore/QString>
#include <QtGui/QImage>

class ToB_ThemeImage {
public:
    // The text key, and its value, that mark an image as a template: views draw its shape in
    // their tint colour instead of its own colours.
    static constexpr char kRenderingModeKey[] = "RenderingMode";
    static constexpr char kAlwaysTemplate[] = "AlwaysTemplate";

    // In the enterprise edition the image "ToB_" + name when the package has it; otherwise
    // the image of the name. A null image when neither exists.
    static QImage tob_themeImageNamed(const QString& name);
    // The named image marked as a template; a null image when there is none.
    static QImage force_TemplateImageNamed(const QString& name);
    static bool isTemplateImage(const QImage& image);
};
