#pragma once
// The download bookkeeping of one account's copy of a book, which another account's copy is
// reset with. The downloads install their own; until then nothing is kept.

#include "src/util/InstalledProvider.h"

#include <QtCore/QString>

class BookModel;

class DownloadStateProvider : public InstalledProvider<DownloadStateProvider> {
public:
    virtual ~DownloadStateProvider() = default;

    virtual void clearDownloadStateWithBookModel(const BookModel&, const QString&) {}
    // Stores the paused state unless the copy finished downloading.
    virtual void resetDownloadStateWithBookModel(const BookModel&, const QString&) {}
    virtual void clearDownloadSetpWithBookModel(const BookModel&, const QString&) {}
    virtual void clearDownloadProgressWithBookModel(const BookModel&, const QString&) {}
};
