/*
 * Supplies the entries that CharacterProperties::of returns. One function asks ICU about a single
 * code point, and another gathers 256 such answers into a page and publishes it with one atomic
 * exchange. Threads may build the same page at once, but only one copy is kept.
 */
#include "platform/text/CharacterProperties.h"

#include <unicode/uchar.h>

#include <memory>

namespace platform {

CharacterProperties::Pages::~Pages() {
    for (auto& slot : slots) {
        delete slot.load(std::memory_order_acquire);
    }
}

const CharacterProperties::Page* CharacterProperties::readPage(char32_t page) {
    auto made = std::make_unique<Page>();
    // The page number is the code point's upper part: page 0x30 starts at U+3000.
    const char32_t first = page << kPageBits;
    for (char32_t i = 0; i < kPageSize; ++i) {
        (*made)[i] = read(first + i);
    }
    const Page* expected = nullptr;
    // On failure, expected receives the page already published, with acquire ordering so its
    // contents are visible, and the unique_ptr frees the duplicate.
    if (pages_.slots[page].compare_exchange_strong(expected, made.get(),
                                                   std::memory_order_acq_rel)) {
        return made.release();
    }
    // Another thread published the same page first.
    return expected;
}

CharacterProperties::Entry CharacterProperties::read(char32_t cp) {
    Entry entry;
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(cp, &status);
    entry.script = std::int16_t(U_SUCCESS(status) ? script : USCRIPT_COMMON);
    const int8_t type = u_charType(cp);
    entry.space = u_isUWhiteSpace(cp);
    entry.control = type == U_CONTROL_CHAR;
    entry.followsPrevious =
        type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK ||
        type == U_COMBINING_SPACING_MARK || type == U_FORMAT_CHAR ||
        u_hasBinaryProperty(cp, UCHAR_VARIATION_SELECTOR) ||
        (u_hasBinaryProperty(cp, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) && !u_isUWhiteSpace(cp));
    switch (script) {
    case USCRIPT_HAN:
    case USCRIPT_HIRAGANA:
    case USCRIPT_KATAKANA:
    case USCRIPT_HANGUL:
    case USCRIPT_BOPOMOFO:
        entry.ideographic = true;
        break;
    default:
        // CJK punctuation such as U+3002 and full-width signs such as U+FF01 have the script
        // Common, so these are recognised by range instead.
        entry.ideographic = (cp >= 0x3000 && cp <= 0x303F) || (cp >= 0xFF00 && cp <= 0xFFEF);
    }
    const auto cluster = u_getIntPropertyValue(cp, UCHAR_GRAPHEME_CLUSTER_BREAK);
    entry.simpleCluster = cluster == U_GCB_OTHER || cluster == U_GCB_CONTROL ||
                          cluster == U_GCB_CR || cluster == U_GCB_LF;
    entry.lineBreak = std::uint8_t(u_getIntPropertyValue(cp, UCHAR_LINE_BREAK));
    const auto width = u_getIntPropertyValue(cp, UCHAR_EAST_ASIAN_WIDTH);
    entry.eastAsianWide = width == U_EA_FULLWIDTH || width == U_EA_WIDE || width == U_EA_HALFWIDTH;
    return entry;
}

} // namespace platform
