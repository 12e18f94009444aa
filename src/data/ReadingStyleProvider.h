#pragma once
// The reading-style key and theme number that page screenshots are named by. The reader
// settings hub installs its own; until then style 0 and theme 0.

#include "src/util/InstalledProvider.h"

#include <QtCore/QtGlobal>

class ReadingStyleProvider : public InstalledProvider<ReadingStyleProvider> {
public:
    virtual ~ReadingStyleProvider() = default;

    // The key of the current set of layout settings, and the current theme number.
    virtual qint64 readStyle() const { return 0; }
    virtual qint64 readerTheme() const { return 0; }
};
