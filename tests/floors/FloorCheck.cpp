/*
 * Checks which parts of the source tree include which: platform/ may not include anything from
 * src/, and a base folder of src/ may not include a feature folder. The check walks the headers
 * and sources of both trees, resolves each include line to a file in the tree, and compares the
 * places of the two files. Breaches matched by an exception are dropped, and exceptions that
 * matched no breach are reported too, so the list cannot go stale unnoticed.
 */
#include "tests/floors/FloorCheck.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>

#include <algorithm>
#include <optional>

namespace floors {

namespace {

constexpr char kSrc[] = "src";
constexpr char kPlatform[] = "platform";

// Where a file of the tree stands: platform/, a folder of src/ ("" for a file directly in
// src/), or neither.
struct Place {
    enum Kind { Platform, Src, Other } kind = Other;
    QString folder;
};

// Expects a path relative to the root, with forward slashes. src/epub/layout/A.h gives folder
// "epub", as only the first level counts; src/main.cpp has just two parts and gives "".
Place placeOf(const QString& relativePath) {
    const QStringList parts = relativePath.split(u'/');
    if (parts.first() == QLatin1StringView(kPlatform)) {
        return {Place::Platform, {}};
    }
    if (parts.first() == QLatin1StringView(kSrc)) {
        return {Place::Src, parts.size() > 2 ? parts.at(1) : QString()};
    }
    return {};
}

// The file an include names, from the root of the tree; none for a header outside the tree.
std::optional<QString> resolve(const QDir& root, const QString& includingFile,
                               const QString& include, bool quoted) {
    // The order decides which file wins. A quoted "util/A.h" in src/epub/B.cpp is tried as
    // src/epub/util/A.h, then util/A.h, then src/util/A.h.
    QStringList bases;
    if (quoted) {
        bases << QFileInfo(includingFile).path();
    }
    bases << QString() << QString::fromLatin1(kSrc);
    for (const QString& base : bases) {
        // cleanPath folds "..", so "../util/A.h" from src/epub becomes src/util/A.h, while a path
        // that still starts with "../" lies outside the root. An empty base adds no slash, which
        // would make the path absolute.
        const QString candidate = QDir::cleanPath(base.isEmpty() ? include : base + u'/' + include);
        if (!candidate.startsWith(QStringLiteral("../")) &&
            QFileInfo(root.filePath(candidate)).isFile()) {
            return candidate;
        }
    }
    return std::nullopt;
}

// Why an include from `from` of `to` breaks the floors; none when it keeps them.
std::optional<QString> breachOf(const Place& from, const Place& to) {
    if (to.kind != Place::Src) {
        return std::nullopt;
    }
    if (from.kind == Place::Platform) {
        return QStringLiteral("platform/ includes src/%1/").arg(to.folder);
    }
    // Both folders must be listed. Feature to feature and base to base are allowed, and a src/
    // folder in neither list breaks nothing under this rule.
    if (from.kind == Place::Src && baseFolders().contains(from.folder) &&
        featureFolders().contains(to.folder)) {
        return QStringLiteral("base folder %1/ includes feature folder %2/")
            .arg(from.folder, to.folder);
    }
    return std::nullopt;
}

QStringList sourceFiles(const QDir& root) {
    QStringList files;
    for (const char* top : {kPlatform, kSrc}) {
        QDirIterator it(root.filePath(QString::fromLatin1(top)),
                        {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            files << root.relativeFilePath(it.next());
        }
    }
    // QDirIterator promises no order; sorting keeps the findings the same from run to run.
    files.sort();
    return files;
}

} // namespace

const QStringList& baseFolders() {
    static const QStringList folders = {QStringLiteral("util"),           QStringLiteral("ui"),
                                        QStringLiteral("data"),           QStringLiteral("net"),
                                        QStringLiteral("login-protocol"), QStringLiteral("epub")};
    return folders;
}

const QStringList& featureFolders() {
    static const QStringList folders = {
        QStringLiteral("app"),          QStringLiteral("controller"),
        QStringLiteral("reader-tools"), QStringLiteral("notes"),
        QStringLiteral("account"),      QStringLiteral("library"),
        QStringLiteral("download"),     QStringLiteral("pdf"),
        QStringLiteral("store"),        QStringLiteral("commerce"),
        QStringLiteral("subscription"), QStringLiteral("community"),
        QStringLiteral("enterprise"),   QStringLiteral("share"),
        QStringLiteral("stats"),        QStringLiteral("settings")};
    return folders;
}

Findings check(const QString& rootPath, const std::vector<Exception>& exceptions) {
    // `#include "a/b.h"` or `#include <a/b.h>`, spaces allowed around the '#'.
    static const QRegularExpression includeLine(
        QStringLiteral(R"(^\s*#\s*include\s*(["<])([^">]+)[">])"));
    const QDir root(rootPath);
    // Runs parallel to `exceptions`: entry i tells whether exception i has excused a breach.
    std::vector<bool> used(exceptions.size(), false);
    Findings findings;
    for (const QString& file : sourceFiles(root)) {
        const Place from = placeOf(file);
        QFile source(root.filePath(file));
        if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
            findings.breaches.push_back({file, 0, {}, QStringLiteral("cannot be read")});
            continue;
        }
        QTextStream lines(&source);
        for (int number = 1; !lines.atEnd(); ++number) {
            const auto match = includeLine.match(lines.readLine());
            if (!match.hasMatch()) {
                continue;
            }
            const QString include = match.captured(2).trimmed();
            const auto target = resolve(root, file, include, match.captured(1) == u'"');
            // An include that resolves to nothing in the tree, such as a Qt header, cannot be a
            // breach.
            const auto why = target ? breachOf(from, placeOf(*target)) : std::nullopt;
            if (!why) {
                continue;
            }
            // Matches the include as written, not the resolved file, so respelling an include
            // needs a new exception. One exception covers repeats of the same include in its file.
            // If two exceptions are identical, the first takes the match and the second is
            // reported as unused.
            const auto exception =
                std::find_if(exceptions.begin(), exceptions.end(), [&](const Exception& e) {
                    return file == QLatin1StringView(e.file) &&
                           include == QLatin1StringView(e.include);
                });
            if (exception != exceptions.end()) {
                used[std::size_t(exception - exceptions.begin())] = true;
                continue;
            }
            findings.breaches.push_back({file, number, include, *why});
        }
    }
    // Only breaches consult the exceptions, so one written for an allowed include ends up here as
    // well.
    for (std::size_t i = 0; i < exceptions.size(); ++i) {
        if (!used[i]) {
            findings.unusedExceptions.push_back(exceptions[i]);
        }
    }
    return findings;
}

// Gives only the direct subfolders of src/, by bare name as in the two lists above, and an empty
// list if src/ does not exist.
QStringList srcFolders(const QString& root) {
    return QDir(QDir(root).filePath(QString::fromLatin1(kSrc)))
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace floors
