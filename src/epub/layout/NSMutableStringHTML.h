#pragma once
// In-place text operations of the HTML code (the mutable-text extension HTML).

#include <QtCore/QString>

class NSMutableStringHTML {
public:
    // Drops the trailing run of U+0020, U+0009 to U+000D and U+0085.
    static void removeTrailingWhitespace(QString& text);
};
