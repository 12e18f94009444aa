#pragma once
// A face's character map for the Basic Multilingual Plane, read in pages of 256 code points the
// first time text touches them. Finding a glyph in a large character map (a CJK face maps tens of
// thousands of code points) is a binary search through the font's tables for every character;
// the pages answer the same lookups with one load. Safe from any thread: a page is complete
// before it is published and never changes afterwards.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

struct hb_font_t;

namespace platform {

class NominalGlyphMap {
public:
    // Reads `font`'s character map; the font must outlive the map.
    explicit NominalGlyphMap(hb_font_t* font);
    ~NominalGlyphMap();

    // The nominal glyph of a code point; false (and glyph 0) when the face does not map it.
    bool glyph(char32_t codePoint, std::uint32_t* glyph) const {
        if (codePoint < kPlaneSize) {
            const Page* page = pages_[codePoint >> kPageBits].load(std::memory_order_acquire);
            if (page == nullptr) {
                page = readPage(codePoint >> kPageBits);
            }
            const std::uint32_t found = page->glyphs[codePoint & (kPageSize - 1)];
            *glyph = found == kUnmapped ? 0 : found;
            return found != kUnmapped;
        }
        return readOne(codePoint, glyph);
    }

    // A font for shaping that answers its glyph lookups from this map and everything else from
    // the face's own font (same scale, so every advance and offset comes out the same).
    hb_font_t* shapingFont() const { return shapingFont_; }

    NominalGlyphMap(const NominalGlyphMap&) = delete;
    NominalGlyphMap& operator=(const NominalGlyphMap&) = delete;

private:
    static constexpr int kPageBits = 8;
    static constexpr char32_t kPageSize = 1u << kPageBits;
    static constexpr char32_t kPlaneSize = 0x10000;
    static constexpr std::uint32_t kUnmapped = 0xFFFFFFFFu;

    struct Page {
        std::array<std::uint32_t, kPageSize> glyphs;
    };

    const Page* readPage(char32_t page) const;
    bool readOne(char32_t codePoint, std::uint32_t* glyph) const;

    hb_font_t* font_;
    hb_font_t* shapingFont_ = nullptr;
    mutable std::array<std::atomic<const Page*>, kPlaneSize / kPageSize> pages_{};
};

} // namespace platform
