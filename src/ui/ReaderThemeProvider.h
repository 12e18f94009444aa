#pragma once
// The reader theme as the views around the page colour themselves with it: the colour keys of
// the reader's chrome and their colours now, the current theme, and whether views coloured
// under an older theme must colour again. The reader settings hub installs its own
// (ReaderManager::installIntoApp); until then no colours, theme 0, and views colour every time.

#include "src/util/InstalledProvider.h"

#include <QtCore/QtGlobal>
#include <QtGui/QColor>

class ReaderThemeProvider : public InstalledProvider<ReaderThemeProvider> {
public:
    // Posted with no object and no user info when the reader theme changes, on the setter's
    // thread.
    static constexpr char kReaderThemeChangedNotification[] = "ReaderThemeChanged";

    // The colour keys of the reader's chrome.
    enum ReaderColorKey : qint64 {
        ReaderColorKeyAccent = 1,
        ReaderColorKeyBackground = 2,
        ReaderColorKeyFill = 3,
        ReaderColorKeySeparator = 4,
        ReaderColorKeyText = 5,
        ReaderColorKeySecondaryText = 6,
        ReaderColorKeyDisabled = 7,
    };

    virtual ~ReaderThemeProvider() = default;

    // The key's colour now; invalid (no colour) for a key outside 1..7.
    virtual QColor colorWithKey(qint64) const { return {}; }
    virtual qint64 readerTheme() const { return 0; }
    virtual bool needUpdateUIWithOldTheme(qint64) const { return true; }
};
