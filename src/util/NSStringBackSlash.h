#pragma once
// Backslash escaping of texts for the note server's query language (the text extension
// BackSlash).

#include <QtCore/QString>

class NSStringBackSlash {
public:
    // Backslashes doubled; newline written as \n; a backslash put before each of
    // + - & ! ( ) { } [ ] ^ ~ * ? : " /; backspace, form feed, carriage return and tab
    // written as \b, \f, \r and \t.
    static QString stringWithSlashEscapes(const QString& text);
};
