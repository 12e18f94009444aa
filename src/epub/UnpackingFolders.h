#pragma once
// The folders of books still unpacking whose first chapter is already there: the unpacking job
// puts the package, its style sheets, faces and navigation and the first spine item (with the
// pictures it names) in place first, so that the reader can show the first page, then the
// rest. Whoever reads a file of such a folder asks here first and waits until the file is
// there, or until the unpacking has ended (then the file is there or never will be).

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <condition_variable>
#include <mutex>

class UnpackingFolders {
public:
    // The folders of the process (the unpacking jobs and the readers share them).
    static UnpackingFolders& shared();

    // `folder` is being unpacked: the files in `pending` (absolute paths) are not there yet.
    void begin(const QString& folder, const QSet<QString>& pending);
    // The file at `path` is there.
    void fileReady(const QString& path);
    // The unpacking of `folder` has ended, whole or not: nothing in it is waited for anymore.
    void end(const QString& folder);

    // Waits while the file at `path` is one of a folder still unpacking that is not there yet.
    void waitUntilReady(const QString& path);
    // Whether the file at `path` is still to come.
    bool isPending(const QString& path) const;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    // Folder → the files still to come in it.
    QHash<QString, QSet<QString>> pending_;
};
