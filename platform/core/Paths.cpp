/*
 * Answers where the app's folders lie and joins outside names under them without letting the
 * result leave. The folders of the app home are derived from home() on each call; nothing is
 * cached. Both joins check the spelling of the name first and then ask isInside(), which compares
 * the paths as text and then as resolved on disk. bundleResource() looks up package files through
 * the same join.
 */
#include "platform/core/Paths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

namespace platform {

namespace {

QString under(const QString& relative) {
    return Paths::home() + u'/' + relative;
}

// The deepest existing ancestor of `path` (or the path itself), resolved through links.
QString canonicalExistingPrefix(const QString& path) {
    // Climbs one folder at a time: with only /a on disk, /a/b/c goes to /a/b and then to /a, whose
    // canonical path is the answer. The climb ends at a path that is its own parent, such as the
    // root.
    QString probe = path;
    for (;;) {
        const QFileInfo info(probe);
        if (info.exists()) {
            return info.canonicalFilePath();
        }
        if (info.isSymLink()) {
            // A dangling link still leads where a write through it would create the file.
            return canonicalExistingPrefix(QDir::cleanPath(info.symLinkTarget()));
        }
        const QString parent = info.path();
        if (parent == probe || parent.isEmpty()) {
            return probe;
        }
        probe = parent;
    }
}

bool lexicallyInside(const QString& folder, const QString& path) {
    const QString base = QDir::cleanPath(folder);
    const QString target = QDir::cleanPath(path);
    // The added slash keeps siblings out: /a/bc starts with /a/b but not with /a/b/. The root
    // already ends in a slash, and a second one would match no clean path.
    return target == base || target.startsWith(base.endsWith(u'/') ? base : base + u'/');
}

} // namespace

QString Paths::home() {
    const QString env = qEnvironmentVariable("ZOZURU_HOME");
    if (!env.isEmpty()) {
        return QDir::cleanPath(QDir(env).absolutePath());
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/zozuru");
}

QString Paths::documents() {
    return under(QStringLiteral("Documents"));
}
QString Paths::library() {
    return under(QStringLiteral("Library"));
}
QString Paths::applicationSupportRoot() {
    return under(QStringLiteral("Library/Application Support/Root"));
}
QString Paths::privateDocuments() {
    return under(QStringLiteral("Library/PrivateDocuments"));
}
QString Paths::caches() {
    return under(QStringLiteral("Library/Caches"));
}
QString Paths::preferences() {
    return under(QStringLiteral("Library/Preferences"));
}
QString Paths::temporary() {
    return under(QStringLiteral("tmp"));
}

QString Paths::bundle() {
    const QString env = qEnvironmentVariable("ZOZURU_BUNDLE");
    if (!env.isEmpty()) {
        return QDir::cleanPath(QDir(env).absolutePath());
    }
    return QStringLiteral(ZOZURU_BUNDLE_DIR);
}

QString Paths::bundleResource(const QString& name) {
    const auto path = safeJoinRelative(bundle(), name);
    return path && QFileInfo::exists(*path) ? *path : QString();
}

bool Paths::ensureDirectory(const QString& path) {
    return QDir().mkpath(path);
}

std::optional<QString> Paths::safeJoin(const QString& folder, const QString& name) {
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') ||
        name.contains(QChar(u'\0'))) {
        return std::nullopt;
    }
    QString joined = QDir::cleanPath(folder) + u'/' + name;
    // The name may itself be a symbolic link that leads out of the folder.
    if (!isInside(folder, joined)) {
        return std::nullopt;
    }
    return joined;
}

std::optional<QString> Paths::safeJoinRelative(const QString& folder, const QString& relative) {
    if (relative.isEmpty() || relative.startsWith(u'/') || relative.contains(QChar(u'\0'))) {
        return std::nullopt;
    }
    const QStringList parts = relative.split(u'/', Qt::SkipEmptyParts);
    // A ".." part is refused even in a/../b, which would stay inside. Empty parts are gone
    // already, so a//b/ becomes a/b; a lone "." passes and gives the folder itself.
    if (parts.isEmpty() || parts.contains(QStringLiteral(".."))) {
        return std::nullopt;
    }
    const QString joined = QDir::cleanPath(QDir::cleanPath(folder) + u'/' + parts.join(u'/'));
    if (!isInside(folder, joined)) {
        return std::nullopt;
    }
    return joined;
}

bool Paths::isInside(const QString& folder, const QString& path) {
    // With /f/link leading to /etc, the path /f/link/x passes this textual test and is refused
    // only by the resolved comparison at the end.
    if (!lexicallyInside(folder, path)) {
        return false;
    }
    if (!QFileInfo::exists(folder)) {
        return true; // nothing on disk yet, so no link can redirect it
    }
    // A symbolic link on the way can still lead out: the deepest part of the path that
    // exists (at least the folder itself) must resolve inside the resolved folder.
    return lexicallyInside(QFileInfo(folder).canonicalFilePath(),
                           canonicalExistingPrefix(QDir::cleanPath(path)));
}

QStringList Paths::removeItem(const QString& path) {
    const QFileInfo item(path);
    // exists() follows links, so a dangling link is noticed by isSymLink() alone.
    if (path.isEmpty() || (!item.exists() && !item.isSymLink())) {
        return {};
    }
    QStringList remaining;
    // isDir() follows links too; without the second test the contents of a linked folder would be
    // removed.
    if (item.isDir() && !item.isSymLink()) {
        const QDir folder(path);
        // Hidden and system entries are listed as well, since rmdir() removes only an empty
        // folder. A child that stays makes its parent stay, which is then added after it.
        for (const QFileInfo& entry : folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                           QDir::Hidden | QDir::System)) {
            remaining += removeItem(entry.filePath());
        }
        if (!QDir().rmdir(path)) {
            remaining << path;
        }
        return remaining;
    }
    if (!QFile::remove(path)) {
        remaining << path;
    }
    return remaining;
}

} // namespace platform
