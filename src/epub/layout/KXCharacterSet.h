#pragma once
// A set of UTF-16 units for scanning HTML and CSS: membership in constant time, cheap to copy
// (the bits are shared), never changed once made.

#include <QtCore/QString>

#include <bitset>
#include <memory>

class KXCharacterSet {
public:
    // The empty set.
    KXCharacterSet();
    // Every unit of `characters`.
    static KXCharacterSet withCharacters(const QString& characters);
    // Every unit from `first` to `last`, both included.
    static KXCharacterSet withRange(char16_t first, char16_t last);
    // U+0009 to U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029,
    // U+202F, U+205F and U+3000: the white space every scan skips.
    static const KXCharacterSet& whitespaceAndNewline();
    // The narrower blanks: U+0009 to U+000D, U+0020 and U+0085.
    static const KXCharacterSet& blanks();

    bool contains(char16_t unit) const { return (*bits_)[unit]; }
    bool contains(QChar unit) const { return contains(char16_t(unit.unicode())); }
    KXCharacterSet unitedWith(const KXCharacterSet& other) const;
    KXCharacterSet inverted() const;
    // `text` without the units of this set at either end.
    QString trimming(const QString& text) const;

private:
    using Bits = std::bitset<0x10000>;
    explicit KXCharacterSet(std::shared_ptr<const Bits> bits);

    std::shared_ptr<const Bits> bits_;
};
