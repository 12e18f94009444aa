#pragma once
// Where the app keeps its files: the app home with the mobile sandbox's folders inside it,
// the app package, and joins of outside names that can never leave their folder.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace platform {

class Paths {
public:
    // The app home: $ZOZURU_HOME, else $XDG_DATA_HOME/zozuru (~/.local/share/zozuru).
    static QString home();
    static QString documents();                // home/Documents
    static QString library();                  // home/Library
    static QString applicationSupportRoot();   // home/Library/Application Support/Root
    static QString privateDocuments();         // home/Library/PrivateDocuments
    static QString caches();                   // home/Library/Caches
    static QString preferences();              // home/Library/Preferences
    static QString temporary();                // home/tmp

    // The app package (read-only resources): $ZOZURU_BUNDLE, else the build's bundle folder.
    static QString bundle();
    // A file of the package by its name (may contain subfolders); empty when it is absent.
    static QString bundleResource(const QString& name);

    // Creates a folder and its parents; true when it exists afterwards.
    static bool ensureDirectory(const QString& path);

    // Joins one name from outside input (a server, a file name) under `folder`. Refuses
    // (answers nothing for) an empty name, ".", "..", and names holding '/' or NUL.
    static std::optional<QString> safeJoin(const QString& folder, const QString& name);
    // Joins a relative path from outside input (a zip entry, a stored relative path) under
    // `folder`. Refuses absolute paths, paths that climb out with "..", and paths whose
    // existing part resolves (through a symbolic link) outside the folder.
    static std::optional<QString> safeJoinRelative(const QString& folder, const QString& relative);
    // True when `path` lies inside `folder` (or is it), lexically and through symbolic links.
    static bool isInside(const QString& folder, const QString& path);

    // Removes a file, or a folder with everything in it (a symbolic link itself, never what it
    // leads to), and answers what is still there afterwards: every file and folder that could
    // not be removed, deepest first. Empty when nothing of it is left (or nothing was there).
    static QStringList removeItem(const QString& path);
};

}  // namespace platform
