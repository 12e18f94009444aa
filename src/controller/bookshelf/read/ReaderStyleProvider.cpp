/*
 * Answers both calls from the shared ReaderManager at call time and keeps no copy of its own.
 */
#include "controller/bookshelf/read/ReaderStyleProvider.h"

#include "controller/bookshelf/read/ReaderManager.h"

qint64 ReaderStyleProvider::readStyle() const {
    return ReaderManager::sharedManager().readStyle();
}

qint64 ReaderStyleProvider::readerTheme() const {
    return ReaderManager::sharedManager().readerTheme();
}
