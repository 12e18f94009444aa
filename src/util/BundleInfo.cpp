#include "src/util/BundleInfo.h"

#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"

#include <QtCore/QVariantMap>
#include <QtGui/QGuiApplication>

namespace {

constexpr char kInfoFile[] = "Info.plist";
constexpr char kShortVersionKey[] = "CFBundleShortVersionString";
constexpr char kBuildVersionKey[] = "CFBundleVersion";
constexpr char kDisplayNameKey[] = "CFBundleDisplayName";
constexpr char kIdentifierKey[] = "CFBundleIdentifier";

QString infoValue(const char* key) {
    const QString path = platform::Paths::bundleResource(QString::fromLatin1(kInfoFile));
    if (path.isEmpty()) {
        return QString();
    }
    return platform::PropertyList::readFile(path)
        .toMap()
        .value(QString::fromLatin1(key))
        .toString();
}

} // namespace

QString BundleInfo::shortVersion() {
    const QString version = infoValue(kShortVersionKey);
    return version.isEmpty() ? QString::fromLatin1(kDefaultShortVersion) : version;
}

QString BundleInfo::buildVersion() {
    return infoValue(kBuildVersionKey);
}

QString BundleInfo::displayName() {
    const QString name = infoValue(kDisplayNameKey);
    return name.isEmpty() ? QGuiApplication::applicationDisplayName() : name;
}

QString BundleInfo::identifier() {
    const QString identifier = infoValue(kIdentifierKey);
    return identifier.isEmpty() ? QString::fromLatin1(kDefaultIdentifier) : identifier;
}
