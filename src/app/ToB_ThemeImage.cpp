/*
 * Looks images up by name in the app package, trying an enterprise variant first in one method and
 * marking the result as a template in the other.
 */
#include "src/app/ToB_ThemeImage.h"

#include "src/app/AppManager.h"
#include "src/util/BundleImage.h"

namespace {
constexpr char kEnterprisePrefix[] = "ToB_";
} // namespace

platform::Image ToB_ThemeImage::tob_themeImageNamed(const QString& name) {
    if (AppManager::sharedManager().currentIsTeamVesion() && !name.isEmpty()) {
        const platform::Image themed =
            BundleImage::imageNamed(QString::fromLatin1(kEnterprisePrefix) + name);
        if (!themed.isNull()) {
            return themed;
        }
    }
    return BundleImage::imageNamed(name);
}

platform::Image ToB_ThemeImage::force_TemplateImageNamed(const QString& name) {
    // The "ToB_" variant is not tried here, in either edition.
    const platform::Image image = BundleImage::imageNamed(name);
    return image.isNull() ? image
                          : image.withRenderingMode(platform::Image::RenderingMode::AlwaysTemplate);
}
