#pragma once
// The reading-style key and theme of the reader settings hub, for the library data (page
// screenshots are named by them). The app installs it at launch.

#include "src/data/ReadingStyleProvider.h"

class ReaderStyleProvider : public ReadingStyleProvider {
public:
    qint64 readStyle() const override;
    qint64 readerTheme() const override;
};
