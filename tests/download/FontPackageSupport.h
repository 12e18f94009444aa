#pragma once
// What the font package tests share: a package the store server serves from the start, its
// faults and extra packages, and the files that reached the fonts folder.

#include "download/FontDownloadViewController.h"
#include "tests/support/StoreServer.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace fontpackagetest {

// A package the server holds from its start.
inline QString knownPackage() {
    return QStringLiteral("SimSun");
}

// The next request for `name`'s package answers with an error page of `status` (404, 500).
inline bool failNextPackage(const testsupport::StoreServer& server, const QString& name,
                            int status) {
    return server
        .hook("POST", QStringLiteral("/content/faults"),
              {{QStringLiteral("kind"),
                status == 404 ? QStringLiteral("not_found") : QStringLiteral("server_error")},
               {QStringLiteral("content"), QStringLiteral("package/") + name}})
        .ok();
}

// Serves a package of `name` whose one entry is named `entry` (any text, "../x" too).
inline bool addPackage(const testsupport::StoreServer& server, const QString& name,
                       const QString& entry) {
    return server
        .hook("POST", QStringLiteral("/font-packages"),
              {{QStringLiteral("name"), name}, {QStringLiteral("entry"), entry}})
        .ok();
}

// Every file under `folder`, relative to it, sorted.
inline QStringList filesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) {
        files << base.relativeFilePath(it.next());
    }
    files.sort();
    return files;
}

// The files unpacked into the fonts folder.
inline QStringList unpackedFiles() {
    return filesUnder(FontDownloadViewController::fontsDirectory());
}

} // namespace fontpackagetest
