#include "src/app/ToB_ThemeImage.h"

#include "src/app/AppManager.h"
#include "src/util/BundleImage.h"

namespace {
constexpr char kEnterprisePrefix[] = "ToB_";
} // namespace

QImage ToB_ThemeImage::tob_themeImageNamed(const QString& name) {
    if (AppManager::sharedManager().currentIsTeamVesion() && !name.isEmpty()) {
        const QImage themed =
            BundleImage::imageNamed(QString::fromLatin1(kEnterprisePrefix) + name);
        if (!themed.isNull()) {
            return themed;
        }
    }
    return BundleImage::imageNamed(name);
}

QImage ToB_ThemeImage::force_TemplateImageNamed(const QString& name) {
    QImage image = BundleImage::imageNamed(name);
    if (!image.isNull()) {
        image.setText(QString::fromLatin1(kRenderingModeKey), QString::fromLatin1(kAlwaysTemplate));
    }
    return image;
}

bool ToB_ThemeImage::isTemplateImage(const QImage& image) {
    return image.text(QString::fromLatin1(kRenderingModeKey)) == QLatin1StringView(kAlwaysTemplate);
}
