#pragma once
// The default font family of book text: every conversion of a book's HTML to styled text
// passes it. "HelveticaNeue" until the reader font operations choose a font. Safe from any
// thread.

#include <QtCore/QString>

QString ReaderFontFamilyName();
void setReaderFontFamilyName(const QString& family);
