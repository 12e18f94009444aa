/*
 * Looks up pictures by name, trying the prefixed variant first in the team edition, or turns them
 * into templates.
 */
#include "ui/ThemeImages.h"

#include "util/AppStateProvider.h"

namespace {
constexpr char kEnterprisePrefix[] = "ToB_";
}

platform::Image ThemeImages::tob_themeImageNamed(const QString& name) {
    // An empty name skips the variant, as the prefix alone names no picture.
    if (AppStateProvider::current()->currentIsTeamVesion() && !name.isEmpty()) {
        const platform::Image themed =
            platform::Image::named(QString::fromLatin1(kEnterprisePrefix) + name);
        // A missing variant falls through to the plain picture.
        if (!themed.isNull()) {
            return themed;
        }
    }
    return platform::Image::named(name);
}

platform::Image ThemeImages::force_TemplateImageNamed(const QString& name) {
    const platform::Image image = platform::Image::named(name);
    if (image.isNull()) {
        return image;
    }
    return image.withRenderingMode(platform::Image::RenderingMode::AlwaysTemplate);
}
