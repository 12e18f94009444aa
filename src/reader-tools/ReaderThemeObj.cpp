/*
 * Looks the key up in the current reader theme on each call.
 */
#include "reader-tools/ReaderThemeObj.h"

#include "controller/bookshelf/read/ReaderManager.h"

QColor ReaderThemeObj::color() const {
    ReaderManager& reader = ReaderManager::sharedManager();
    return reader.colorWithKey(colorKey(), reader.readerTheme());
}
