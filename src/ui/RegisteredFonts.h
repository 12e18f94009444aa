#pragma once
// Interface fonts by family name: a family installed for the interface, or one registered for
// this process through the font registry (a reader font the user downloaded or added), which
// is then made known to the interface's text drawing as well.

#include <QtCore/QString>
#include <QtGui/QFont>

#include <optional>

class RegisteredFonts {
public:
    // The font of `family` at `size` points; nothing for an empty family or one neither
    // installed nor registered.
    static std::optional<QFont> fontWithFamily(const QString& family, qreal size);
};
