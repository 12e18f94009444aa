/*
 * Sets of UTF-16 code units held as bit tables, one bit per unit. Factories fill a fresh table and
 * then hand it over as const, so later operations build new tables instead of changing one in
 * place. Trimming tests units one by one against the table.
 */
#include "epub/layout/KXCharacterSet.h"

#include <utility>

KXCharacterSet::KXCharacterSet()
    : bits_(std::make_shared<const Bits>()) {}

KXCharacterSet::KXCharacterSet(std::shared_ptr<const Bits> bits)
    : bits_(std::move(bits)) {}

KXCharacterSet KXCharacterSet::withCharacters(const QString& characters) {
    auto bits = std::make_shared<Bits>();
    // A character beyond U+FFFF enters as its two surrogates, each a separate member.
    for (const QChar unit : characters) {
        bits->set(unit.unicode());
    }
    return KXCharacterSet(std::move(bits));
}

KXCharacterSet KXCharacterSet::withRange(char16_t first, char16_t last) {
    auto bits = std::make_shared<Bits>();
    // The counter is wider than char16_t: with last at 0xFFFF, a 16-bit one would wrap to 0 and
    // loop forever. If first exceeds last, the set stays empty.
    for (unsigned unit = first; unit <= last; ++unit) {
        bits->set(unit);
    }
    return KXCharacterSet(std::move(bits));
}

const KXCharacterSet& KXCharacterSet::whitespaceAndNewline() {
    static const KXCharacterSet set = [] {
        auto bits = std::make_shared<Bits>();
        for (unsigned unit = 0x09; unit <= 0x0D; ++unit) {
            bits->set(unit);
        }
        for (unsigned unit = 0x2000; unit <= 0x200A; ++unit) {
            bits->set(unit);
        }
        for (unsigned unit :
             {0x20u, 0x85u, 0xA0u, 0x1680u, 0x2028u, 0x2029u, 0x202Fu, 0x205Fu, 0x3000u}) {
            bits->set(unit);
        }
        return KXCharacterSet(std::move(bits));
    }();
    return set;
}

const KXCharacterSet& KXCharacterSet::blanks() {
    static const KXCharacterSet set = [] {
        auto bits = std::make_shared<Bits>();
        for (unsigned unit = 0x09; unit <= 0x0D; ++unit) {
            bits->set(unit);
        }
        // No-break space (0xA0) is left out, unlike in whitespaceAndNewline(), so trimming blanks
        // keeps it.
        bits->set(0x20);
        bits->set(0x85);
        return KXCharacterSet(std::move(bits));
    }();
    return set;
}

KXCharacterSet KXCharacterSet::unitedWith(const KXCharacterSet& other) const {
    return KXCharacterSet(std::make_shared<const Bits>(*bits_ | *other.bits_));
}

KXCharacterSet KXCharacterSet::inverted() const {
    return KXCharacterSet(std::make_shared<const Bits>(~*bits_));
}

QString KXCharacterSet::trimming(const QString& text) const {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && contains(text[start])) {
        ++start;
    }
    // Stopping at start covers text made only of members, which gives an empty result.
    while (end > start && contains(text[end - 1])) {
        --end;
    }
    return text.mid(start, end - start);
}
