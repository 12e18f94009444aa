#pragma once
// Substring tests with and without letter case (the text extension Helper).

#include <QtCore/QString>

class NSStringHelper {
public:
    // Whether `text` contains `part`, case-sensitive.
    static bool hasSubStr(const QString& text, const QString& part);
    // hasSubStr when `caseSensitive`, else the same on both texts lower-cased.
    static bool hasSubStr(const QString& text, const QString& part, bool caseSensitive);
};
