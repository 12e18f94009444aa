#pragma once
// Images of the app package by name, as the platform's named-image look-up finds them: the
// exact file name, else the name with the screen-scale suffix or ".png", at the package's top
// or in its "images" folder.

#include <QtCore/QString>
#include <QtGui/QImage>

class BundleImage {
public:
    // A null image when the package has no such image.
    static QImage imageNamed(const QString& name);
    // The package file imageNamed() would load; empty when there is none.
    static QString pathOfImageNamed(const QString& name);
};
