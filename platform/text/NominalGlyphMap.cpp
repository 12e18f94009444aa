/*
 * Fills the map's pages from the font and plugs the map into HarfBuzz. Shaping with the sub-font
 * calls the callbacks here, which ask glyph(); that reads a page on its first use, or asks the
 * font directly for code points beyond the paged range. The callback table is shared by all maps,
 * and each sub-font carries its own map as the data pointer.
 */
#include "platform/text/NominalGlyphMap.h"

#include <hb.h>

namespace platform {

namespace {

hb_bool_t nominalGlyph(hb_font_t*, void* data, hb_codepoint_t codePoint, hb_codepoint_t* glyph,
                       void*) {
    std::uint32_t found = 0;
    const bool mapped = static_cast<const NominalGlyphMap*>(data)->glyph(codePoint, &found);
    *glyph = found;
    return mapped;
}

// Returns how many code points were mapped from the start. Strides are in bytes, hence the steps
// through char pointers.
unsigned nominalGlyphs(hb_font_t*, void* data, unsigned count, const hb_codepoint_t* codePoint,
                       unsigned codePointStride, hb_codepoint_t* glyph, unsigned glyphStride,
                       void*) {
    const auto* map = static_cast<const NominalGlyphMap*>(data);
    // Stops at the first unmapped code point, as the font's own lookup does.
    for (unsigned done = 0; done < count; ++done) {
        std::uint32_t found = 0;
        if (!map->glyph(*codePoint, &found)) {
            return done;
        }
        *glyph = found;
        codePoint = reinterpret_cast<const hb_codepoint_t*>(
            reinterpret_cast<const char*>(codePoint) + codePointStride);
        glyph = reinterpret_cast<hb_codepoint_t*>(reinterpret_cast<char*>(glyph) + glyphStride);
    }
    return count;
}

hb_font_funcs_t* mapFuncs() {
    static hb_font_funcs_t* const funcs = [] {
        hb_font_funcs_t* made = hb_font_funcs_create();
        hb_font_funcs_set_nominal_glyph_func(made, nominalGlyph, nullptr, nullptr);
        hb_font_funcs_set_nominal_glyphs_func(made, nominalGlyphs, nullptr, nullptr);
        hb_font_funcs_make_immutable(made);
        return made;
    }();
    return funcs;
}

} // namespace

// The sub-font inherits from its parent whatever the callbacks do not answer. It keeps a bare
// pointer to this map, so it must not be used after the map is gone.
NominalGlyphMap::NominalGlyphMap(hb_font_t* font)
    : font_(font) {
    shapingFont_ = hb_font_create_sub_font(font);
    hb_font_set_funcs(shapingFont_, mapFuncs(), const_cast<NominalGlyphMap*>(this), nullptr);
    hb_font_make_immutable(shapingFont_);
}

NominalGlyphMap::~NominalGlyphMap() {
    hb_font_destroy(shapingFont_);
    for (auto& page : pages_) {
        delete page.load(std::memory_order_acquire);
    }
}

// Page 0x4E covers U+4E00 to U+4EFF, with U+4E2D in slot 0x2D. Unmapped code points get a marker
// of their own, so later lookups need not ask the font again.
const NominalGlyphMap::Page* NominalGlyphMap::readPage(char32_t page) const {
    auto made = std::make_unique<Page>();
    const char32_t first = page << kPageBits;
    for (char32_t i = 0; i < kPageSize; ++i) {
        hb_codepoint_t glyph = 0;
        made->glyphs[i] = hb_font_get_nominal_glyph(font_, first + i, &glyph) ? glyph : kUnmapped;
    }
    const Page* expected = nullptr;
    // On success the array owns the page and the destructor deletes it. On failure `expected`
    // receives the winner's page, and this copy is freed on return.
    if (pages_[page].compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel)) {
        return made.release();
    }
    // Another thread published the same page first.
    return expected;
}

bool NominalGlyphMap::readOne(char32_t codePoint, std::uint32_t* glyph) const {
    hb_codepoint_t found = 0;
    const bool mapped = hb_font_get_nominal_glyph(font_, codePoint, &found);
    *glyph = mapped ? found : 0;
    return mapped;
}

} // namespace platform
