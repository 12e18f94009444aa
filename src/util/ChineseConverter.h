#pragma once
// The mutable attributed string's simplified and traditional Chinese conversions, in place,
// through the platform's converter: the Taiwan and Hong Kong forms are traditional (each with
// its own regional characters), the Singapore and mainland forms simplified. The text keeps
// its length and every character its place, so attribute runs laid over it stay where they
// were.

#include <QtCore/QString>

class ChineseConverter {
public:
    enum class Type { TW = 0, HK = 1, SG = 2, CN = 3 };

    // Converts `text` in place; leaves it unchanged when the conversion is unavailable.
    static void convert(QString& text, Type type);

    static void converterToTWChinese(QString& text) { convert(text, Type::TW); }
    static void converterToHKChinese(QString& text) { convert(text, Type::HK); }
    static void converterToSGChinese(QString& text) { convert(text, Type::SG); }
    static void converterToCNChinese(QString& text) { convert(text, Type::CN); }
};
