#pragma once
// The Unicode properties shaping asks of every character (white space, controls, script,
// grapheme and line-break classes), read from ICU once per block of 256 code points of the
// Basic Multilingual Plane and kept for the process; other planes are read each time. A page is
// complete before it is published and never changes, so any thread may read it.

#include <unicode/uscript.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace platform {

class CharacterProperties {
public:
    // What one code point is.
    struct Entry {
        bool space = false;           // Unicode white space
        bool control = false;         // general category Cc
        bool followsPrevious = false; // mark, format, selector or ignorable: rides with the
                                      // character before it
        bool ideographic = false;     // CJK character or full-width form
        // Grapheme cluster class Other, Control, CR or LF: a cluster boundary on both sides
        // (except within CR LF).
        bool simpleCluster = false;
        bool eastAsianWide = false; // East Asian width full, wide or half
        std::uint8_t lineBreak = 0; // ULineBreak
        std::int16_t script = USCRIPT_COMMON;
    };

    static Entry of(char32_t codePoint) {
        if (codePoint < kPlaneSize) {
            const Page* page = pages_.slots[codePoint >> kPageBits].load(std::memory_order_acquire);
            if (page == nullptr) {
                page = readPage(codePoint >> kPageBits);
            }
            return (*page)[codePoint & (kPageSize - 1)];
        }
        return read(codePoint);
    }

private:
    static constexpr int kPageBits = 8;
    static constexpr char32_t kPageSize = 1u << kPageBits;
    static constexpr char32_t kPlaneSize = 0x10000;
    using Page = std::array<Entry, kPageSize>;

    // The pages read so far; they go with the process.
    struct Pages {
        std::array<std::atomic<const Page*>, kPlaneSize / kPageSize> slots{};
        constexpr Pages() = default;
        ~Pages();
    };

    static const Page* readPage(char32_t page);
    static Entry read(char32_t codePoint);

    static Pages pages_;
};

constinit inline CharacterProperties::Pages CharacterProperties::pages_;

} // namespace platform
