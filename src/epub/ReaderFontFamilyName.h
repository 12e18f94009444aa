#pragma once
// The default font family of book text: every conversion of a book's HTML to styled text
// passes it. kDefaultReaderFontFamilyName until the reader font operations choose a font. Safe from
// any thread.

#include <QtCore/QString>

inline constexpr char kDefaultReaderFontFamilyName[] = "HelveticaNeue";

QString ReaderFontFamilyName();
void setReaderFontFamilyName(const QString& family);
