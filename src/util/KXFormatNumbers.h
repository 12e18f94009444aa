#pragma once
// Byte counts as short texts: "999 Bytes", "1.5 KB", "2.0 MB" (the text class extension
// KXFormatNumbers).

#include <QtCore/QString>

class KXFormatNumbers {
public:
    // The first unit at which the count, in tenths, drops below 10000 (units of 1024, cut
    // towards zero at each step); past terabytes, terabytes.
    static QString stringByFormattingBytes(qint64 bytes);
};
