/*
 * Tracks which files of folders being unpacked are still missing and lets readers block until a
 * given file is there. begin records a folder's missing files, fileReady and end take entries away
 * and wake the waiters, and waitUntilReady checks again after each wake-up. Paths are cleaned on
 * the way in, so "a/./b" and "a/b" match.
 */
#include "epub/UnpackingFolders.h"

#include <QtCore/QDir>

#include <algorithm>

UnpackingFolders& UnpackingFolders::shared() {
    static UnpackingFolders folders;
    return folders;
}

void UnpackingFolders::begin(const QString& folder, const QSet<QString>& pending) {
    QSet<QString> cleaned;
    for (const QString& path : pending) {
        cleaned.insert(QDir::cleanPath(path));
    }
    const std::lock_guard lock(mutex_);
    pending_.insert(QDir::cleanPath(folder), cleaned);
}

void UnpackingFolders::fileReady(const QString& path) {
    const QString cleaned = QDir::cleanPath(path);
    {
        const std::lock_guard lock(mutex_);
        // The caller names only the file, so it is taken out of each folder's set.
        for (auto& files : pending_) {
            files.remove(cleaned);
        }
    }
    changed_.notify_all();
}

void UnpackingFolders::end(const QString& folder) {
    {
        const std::lock_guard lock(mutex_);
        pending_.remove(QDir::cleanPath(folder));
    }
    changed_.notify_all();
}

bool UnpackingFolders::isPending(const QString& path) const {
    const QString cleaned = QDir::cleanPath(path);
    const std::lock_guard lock(mutex_);
    for (const auto& files : pending_) {
        if (files.contains(cleaned)) {
            return true;
        }
    }
    return false;
}

void UnpackingFolders::waitUntilReady(const QString& path) {
    const QString cleaned = QDir::cleanPath(path);
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
        return std::none_of(pending_.cbegin(), pending_.cend(),
                            [&](const QSet<QString>& files) { return files.contains(cleaned); });
    });
}
