#pragma once
// The rules a file name from a browser must meet before it is joined to a folder: one path
// component that stays inside the folder it is joined to.

#include <QtCore/QString>

class WifiFileName {
public:
    static constexpr int kMaxBytes = 255;

    // Not empty, not "." or "..", no "/" or "\\", no control characters, valid UTF-16 (no lone
    // surrogates or replacement characters from bad UTF-8), at most 255 bytes in UTF-8.
    static bool isValid(const QString& name);
    // The lower-cased extension after the last ".", empty when there is none.
    static QString extension(const QString& name);
};
