#include "src/util/BundleImage.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/Paths.h"

#include <QtCore/QStringList>

namespace {
constexpr char kImagesFolder[] = "images/";
} // namespace

QString BundleImage::pathOfImageNamed(const QString& name) {
    if (name.isEmpty()) {
        return QString();
    }
    const int scale = int(platform::DeviceProfile::current().scale());
    QStringList candidates{name};
    if (!name.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive) &&
        !name.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive)) {
        if (scale > 1) {
            candidates.append(name + u'@' + QString::number(scale) + QStringLiteral("x.png"));
        }
        candidates.append(name + QStringLiteral(".png"));
        candidates.append(name + QStringLiteral("@2x.png"));
    }
    for (const QString& folder : {QString(), QString::fromLatin1(kImagesFolder)}) {
        for (const QString& candidate : candidates) {
            const QString path = platform::Paths::bundleResource(folder + candidate);
            if (!path.isEmpty()) {
                return path;
            }
        }
    }
    return QString();
}

QImage BundleImage::imageNamed(const QString& name) {
    const QString path = pathOfImageNamed(name);
    return path.isEmpty() ? QImage() : QImage(path);
}
