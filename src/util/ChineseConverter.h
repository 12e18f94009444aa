#pragma once
// Simplified and traditional Chinese conversion of texts in place, through ICU's
// transliterators: the Taiwan and Hong Kong forms are traditional, the Singapore and mainland
// forms simplified. Conversion goes character by character, so attribute runs laid over the
// text keep their places wherever a character maps to one character.

#include <QtCore/QString>

class ChineseConverter {
public:
    enum class Type { TW = 0, HK = 1, SG = 2, CN = 3 };

    // Converts `text` in place; leaves it unchanged when ICU lacks the transliterator.
    static void convert(QString& text, Type type);

    static void converterToTWChinese(QString& text) { convert(text, Type::TW); }
    static void converterToHKChinese(QString& text) { convert(text, Type::HK); }
    static void converterToSGChinese(QString& text) { convert(text, Type::SG); }
    static void converterToCNChinese(QString& text) { convert(text, Type::CN); }
};
