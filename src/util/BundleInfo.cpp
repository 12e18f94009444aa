#include "src/util/BundleInfo.h"

#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"

#include <QtCore/QFile>
#include <QtCore/QVariantMap>
#include <QtGui/QGuiApplication>

#include <sys/stat.h>

#include <mutex>

namespace {

constexpr char kInfoFile[] = "Info.plist";
constexpr char kShortVersionKey[] = "CFBundleShortVersionString";
constexpr char kBuildVersionKey[] = "CFBundleVersion";
constexpr char kDisplayNameKey[] = "CFBundleDisplayName";
constexpr char kIdentifierKey[] = "CFBundleIdentifier";

// The dictionary as last read, with what tells that file apart from a rewritten one: each
// outgoing request asks for the version, and checking the path and parsing the file each time
// is far dearer than looking at the file.
struct InfoCache {
    std::mutex mutex;
    QString bundle;
    struct stat file {};
    QVariantMap values;
};

InfoCache& infoCache() {
    static InfoCache cache;
    return cache;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

QString infoValue(const char* key) {
    const QString bundle = platform::Paths::bundle();
    struct stat file {};
    const QString direct = bundle + u'/' + QString::fromLatin1(kInfoFile);
    if (::stat(QFile::encodeName(direct).constData(), &file) != 0) {
        return QString();
    }
    InfoCache& cache = infoCache();
    const std::lock_guard lock(cache.mutex);
    if (cache.bundle != bundle || !sameFile(cache.file, file)) {
        // Only a file within the package is read.
        const QString path = platform::Paths::bundleResource(QString::fromLatin1(kInfoFile));
        cache.values =
            path.isEmpty() ? QVariantMap() : platform::PropertyList::readFile(path).toMap();
        cache.bundle = bundle;
        cache.file = file;
    }
    return cache.values.value(QString::fromLatin1(key)).toString();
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
