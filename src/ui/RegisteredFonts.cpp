/*
 * Resolves a family name to a font by asking the interface's font database first and only then
 * loading the file of a matching registry face into it, so a family already known there costs no
 * file load.
 */
#include "ui/RegisteredFonts.h"

#include "platform/text/FontRegistry.h"
#include "platform/views/Label.h"

#include <QtGui/QFontDatabase>

namespace {

// Adds the file of a registered face of `family` to the interface's fonts; the family name the
// interface knows it by, or nothing.
std::optional<QString> addRegisteredFamily(const QString& family) {
    for (const auto& face : platform::FontRegistry::shared().faces()) {
        if (!face || face->filePath().isEmpty() || !face->allFamilyNames().contains(family)) {
            continue;
        }
        const int id = QFontDatabase::addApplicationFont(face->filePath());
        // A negative id means the file could not be loaded; another face of the same family may
        // still work.
        if (id < 0) {
            continue;
        }
        const QStringList known = QFontDatabase::applicationFontFamilies(id);
        if (known.contains(family)) {
            return family;
        }
        // The database can list the file under another name than the registry does, and a QFont
        // finds it only by the database's name.
        if (!known.isEmpty()) {
            return known.first();
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QFont> RegisteredFonts::fontWithFamily(const QString& family, qreal size) {
    if (family.isEmpty()) {
        return std::nullopt;
    }
    if (QFontDatabase::hasFamily(family)) {
        return platform::fontWithSize(QFont(family), size);
    }
    if (const std::optional<QString> known = addRegisteredFamily(family)) {
        return platform::fontWithSize(QFont(*known), size);
    }
    return std::nullopt;
}
