/*
 * Stands between MuPDF's interpreter and a target device and swaps the glyph ids of vertical text
 * on the way. Text calls go through forwardText, which asks verticalForms for a rewritten copy and
 * sends that on, or the original when nothing in it is vertical; the remaining hooks hand their
 * arguments straight to the target. Glyph ids are looked up by pdf_vertical_glyph, which parses a
 * font's GSUB table on first need and keeps the result in the shared VerticalGsubRegistry. MuPDF
 * errors travel by fz_throw and C++ ones as exceptions, so pdf_vertical_glyph catches the latter
 * before they reach MuPDF's error blocks.
 */
#include "pdf/VerticalGlyphDevice.h"

#include "pdf/VerticalGsub.h"
#include "pdf/VerticalGsubRegistry.h"

#include <mupdf/fitz.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OPENTYPE_VALIDATE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

// Holds MuPDF's FreeType lock for a scope (its HarfBuzz lock is the same one).
class FreeTypeLock {
public:
    explicit FreeTypeLock(fz_context* ctx)
        : ctx_(ctx) {
        fz_hb_lock(ctx_);
    }
    // Runs on return and on a C++ exception, but not when fz_throw jumps out of the scope, so no
    // call that may throw that way belongs under this lock.
    ~FreeTypeLock() { fz_hb_unlock(ctx_); }
    FreeTypeLock(const FreeTypeLock&) = delete;
    FreeTypeLock& operator=(const FreeTypeLock&) = delete;

private:
    fz_context* ctx_;
};

// The face's GSUB table bytes: as FreeType's validator accepted them, else as the face holds
// them (the validator turns down tables fonts in wide use carry, Noto Sans CJK's among them,
// and the reader checks every offset and count itself); empty when the face has none.
std::vector<unsigned char> gsubBytes(fz_context* ctx, FT_Face face) {
    const FreeTypeLock lock(ctx);
    FT_ULong length = 0;
    // With no buffer and a length of 0, FreeType only reports the table's size.
    if (FT_Load_Sfnt_Table(face, TTAG_GSUB, 0, nullptr, &length) != 0 || length == 0) {
        return {};
    }
    FT_Bytes base = nullptr;
    FT_Bytes gdef = nullptr;
    FT_Bytes gpos = nullptr;
    FT_Bytes gsub = nullptr;
    FT_Bytes jstf = nullptr;
    // Only GSUB is asked for; the other four outputs are there because the signature needs them.
    if (FT_OpenType_Validate(face, FT_VALIDATE_GSUB, &base, &gdef, &gpos, &gsub, &jstf) == 0 &&
        gsub != nullptr) {
        const auto release = [face](FT_Bytes table) { FT_OpenType_Free(face, table); };
        // Holds the validator's table so that it is freed even if allocating the copy below
        // throws.
        const std::unique_ptr<const FT_Byte, decltype(release)> held(gsub, release);
        return std::vector<unsigned char>(gsub, gsub + length);
    }
    // The validator gave no table, so the raw bytes are loaded into a buffer of the size found
    // above.
    std::vector<unsigned char> bytes(length);
    if (FT_Load_Sfnt_Table(face, TTAG_GSUB, 0, bytes.data(), &length) != 0) {
        return {};
    }
    return bytes;
}

std::shared_ptr<const VerticalGsub> readGsub(fz_context* ctx, fz_font* font, FT_Face face) {
    // The name serves only the log messages; a face without a family name falls back to MuPDF's
    // name for the font.
    const std::string family =
        face->family_name != nullptr ? face->family_name : fz_font_name(ctx, font);
    const std::vector<unsigned char> bytes = gsubBytes(ctx, face);
    // The constructor copies the bytes, so the local vector may go. A font without a table still
    // gets a record, one that substitutes nothing, and so is not read again for each glyph.
    return std::make_shared<const VerticalGsub>(bytes.data(), bytes.size(), family);
}

struct VerticalGlyphDevice {
    // Must stay the first member: MuPDF sees only this part, and targetOf casts its address back
    // to the whole struct.
    fz_device super;
    fz_device* target;
};

fz_device* targetOf(fz_device* device) {
    return reinterpret_cast<VerticalGlyphDevice*>(device)->target;
}

bool isVerticalWithFace(fz_context* ctx, const fz_text_span* span) {
    // A font without a FreeType face, such as a Type 3 font, has no GSUB table to read, so its
    // spans keep their glyphs.
    return span->wmode == 1 && span->font != nullptr && fz_font_ft_face(ctx, span->font) != nullptr;
}

// A copy of `text` whose vertical spans show their glyphs' vertical forms, at the same places;
// NULL when the text has no such span.
fz_text* verticalForms(fz_context* ctx, const fz_text* text) {
    // Looking first spares horizontal text, the common case, a copy; the search stops at the first
    // span that qualifies.
    bool vertical = false;
    for (const fz_text_span* span = text->head; span != nullptr && !vertical; span = span->next) {
        vertical = isVerticalWithFace(ctx, span);
    }
    if (!vertical) {
        return nullptr;
    }
    // Made before fz_try, so a failure here leaves nothing to free, and the pointer does not
    // change inside the block and is still valid in fz_catch.
    fz_text* copy = fz_new_text(ctx);
    fz_try(ctx) {
        for (const fz_text_span* span = text->head; span != nullptr; span = span->next) {
            // Decided span by span: the others are copied with their own glyph ids, since the copy
            // replaces the whole text and must keep its order.
            const bool substitute = isVerticalWithFace(ctx, span);
            for (int i = 0; i < span->len; ++i) {
                const fz_text_item& item = span->items[i];
                fz_matrix trm = span->trm;
                // The span's matrix carries only the shared scale and slant; each item has its own
                // position, which goes into the translation.
                trm.e = item.x;
                trm.f = item.y;
                // A negative id marks an item that carries a character but no glyph, and it must
                // stay negative.
                const int gid = substitute && item.gid >= 0
                                    ? pdf_vertical_glyph(ctx, span->font, item.gid)
                                    : item.gid;
                // The character code is passed on unchanged, so only the drawn shape differs and
                // the text still reads the same.
                fz_show_glyph(ctx, copy, span->font, trm, gid, item.ucs, int(span->wmode),
                              int(span->bidi_level), fz_bidi_direction(span->markup_dir),
                              fz_text_language(span->language));
            }
        }
    }
    fz_catch(ctx) {
        // Drops the half-built copy before the error goes on to the caller.
        fz_drop_text(ctx, copy);
        fz_rethrow(ctx);
    }
    return copy;
}

// Forwards `text` (or its vertical forms) through `forward`.
template <typename Forward>
void forwardText(fz_context* ctx, const fz_text* text, const Forward& forward) {
    fz_text* copy = verticalForms(ctx, text);
    fz_try(ctx) {
        // Runs inside fz_try, so a MuPDF error in the target still reaches the cleanup below. The
        // callable must not hold objects that need destructors, because fz_throw jumps past them.
        forward(copy != nullptr ? copy : text);
    }
    fz_always(ctx) {
        // Only the copy is released, after success and failure alike; it is NULL when the original
        // was sent, which fz_drop_text accepts. The original stays the caller's.
        fz_drop_text(ctx, copy);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
}

// The five text hooks differ only in the target call they wrap; colour, matrix, stroke and scissor
// pass through as given.
void fillText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm,
              fz_colorspace* colorspace, const float* color, float alpha, fz_color_params params) {
    forwardText(ctx, text, [&](const fz_text* shown) {
        fz_fill_text(ctx, targetOf(dev), shown, ctm, colorspace, color, alpha, params);
    });
}

void strokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke,
                fz_matrix ctm, fz_colorspace* colorspace, const float* color, float alpha,
                fz_color_params params) {
    forwardText(ctx, text, [&](const fz_text* shown) {
        fz_stroke_text(ctx, targetOf(dev), shown, stroke, ctm, colorspace, color, alpha, params);
    });
}

void clipText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm,
              fz_rect scissor) {
    forwardText(ctx, text, [&](const fz_text* shown) {
        fz_clip_text(ctx, targetOf(dev), shown, ctm, scissor);
    });
}

void clipStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text,
                    const fz_stroke_state* stroke, fz_matrix ctm, fz_rect scissor) {
    forwardText(ctx, text, [&](const fz_text* shown) {
        fz_clip_stroke_text(ctx, targetOf(dev), shown, stroke, ctm, scissor);
    });
}

// Text that is not painted is converted too, so the target is given the same glyph ids for it as
// for painted text.
void ignoreText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
    forwardText(ctx, text,
                [&](const fz_text* shown) { fz_ignore_text(ctx, targetOf(dev), shown, ctm); });
}

void fillPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm,
              fz_colorspace* colorspace, const float* color, float alpha, fz_color_params params) {
    // Goes through the public fz_ function rather than the target's own hook, because that
    // function copes with a hook the target leaves unset. The hooks below do the same.
    fz_fill_path(ctx, targetOf(dev), path, evenOdd, ctm, colorspace, color, alpha, params);
}

void strokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke,
                fz_matrix ctm, fz_colorspace* colorspace, const float* color, float alpha,
                fz_color_params params) {
    fz_stroke_path(ctx, targetOf(dev), path, stroke, ctm, colorspace, color, alpha, params);
}

void clipPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm,
              fz_rect scissor) {
    fz_clip_path(ctx, targetOf(dev), path, evenOdd, ctm, scissor);
}

void clipStrokePath(fz_context* ctx, fz_device* dev, const fz_path* path,
                    const fz_stroke_state* stroke, fz_matrix ctm, fz_rect scissor) {
    fz_clip_stroke_path(ctx, targetOf(dev), path, stroke, ctm, scissor);
}

void fillShade(fz_context* ctx, fz_device* dev, fz_shade* shade, fz_matrix ctm, float alpha,
               fz_color_params params) {
    fz_fill_shade(ctx, targetOf(dev), shade, ctm, alpha, params);
}

void fillImage(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float alpha,
               fz_color_params params) {
    fz_fill_image(ctx, targetOf(dev), image, ctm, alpha, params);
}

void fillImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm,
                   fz_colorspace* colorspace, const float* color, float alpha,
                   fz_color_params params) {
    fz_fill_image_mask(ctx, targetOf(dev), image, ctm, colorspace, color, alpha, params);
}

void clipImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm,
                   fz_rect scissor) {
    fz_clip_image_mask(ctx, targetOf(dev), image, ctm, scissor);
}

// Closes the latest clip, whether it came from a path, text or an image mask; forwarding both ends
// keeps the target's clip nesting in step with the caller's.
void popClip(fz_context* ctx, fz_device* dev) {
    fz_pop_clip(ctx, targetOf(dev));
}

void beginMask(fz_context* ctx, fz_device* dev, fz_rect area, int luminosity,
               fz_colorspace* colorspace, const float* backdrop, fz_color_params params) {
    fz_begin_mask(ctx, targetOf(dev), area, luminosity, colorspace, backdrop, params);
}

void endMask(fz_context* ctx, fz_device* dev) {
    fz_end_mask(ctx, targetOf(dev));
}

void beginGroup(fz_context* ctx, fz_device* dev, fz_rect area, fz_colorspace* colorspace,
                int isolated, int knockout, int blendmode, float alpha) {
    fz_begin_group(ctx, targetOf(dev), area, colorspace, isolated, knockout, blendmode, alpha);
}

void endGroup(fz_context* ctx, fz_device* dev) {
    fz_end_group(ctx, targetOf(dev));
}

int beginTile(fz_context* ctx, fz_device* dev, fz_rect area, fz_rect view, float xstep, float ystep,
              fz_matrix ctm, int id) {
    // The target's answer has to go back: a non-zero one says the tile is already cached and its
    // content need not be drawn. The id is what lets the target recognise the tile.
    return fz_begin_tile_id(ctx, targetOf(dev), area, view, xstep, ystep, ctm, id);
}

void endTile(fz_context* ctx, fz_device* dev) {
    fz_end_tile(ctx, targetOf(dev));
}

void renderFlags(fz_context* ctx, fz_device* dev, int set, int clear) {
    fz_render_flags(ctx, targetOf(dev), set, clear);
}

void setDefaultColorspaces(fz_context* ctx, fz_device* dev, fz_default_colorspaces* colorspaces) {
    fz_set_default_colorspaces(ctx, targetOf(dev), colorspaces);
}

void beginLayer(fz_context* ctx, fz_device* dev, const char* name) {
    fz_begin_layer(ctx, targetOf(dev), name);
}

void endLayer(fz_context* ctx, fz_device* dev) {
    fz_end_layer(ctx, targetOf(dev));
}

} // namespace

fz_device* vertical_glyph_device_new(fz_context* ctx, fz_device* target) {
    // Throws on failure and hands back zeroed memory, so hooks not set below stay null.
    VerticalGlyphDevice* device = fz_new_derived_device(ctx, VerticalGlyphDevice);
    device->target = target;
    // The interpreter reads these from the device it is given; they are the target's to say.
    device->super.hints = target->hints;
    device->super.flags = target->flags;
    // Closing and dropping are the owner's, on the target itself.
    device->super.fill_path = fillPath;
    // MuPDF skips a call whose hook is null, and the target then never hears of it, so another
    // kind of call needs both a forwarding function and a line here.
    device->super.stroke_path = strokePath;
    device->super.clip_path = clipPath;
    device->super.clip_stroke_path = clipStrokePath;
    device->super.fill_text = fillText;
    device->super.stroke_text = strokeText;
    device->super.clip_text = clipText;
    device->super.clip_stroke_text = clipStrokeText;
    device->super.ignore_text = ignoreText;
    device->super.fill_shade = fillShade;
    device->super.fill_image = fillImage;
    device->super.fill_image_mask = fillImageMask;
    device->super.clip_image_mask = clipImageMask;
    device->super.pop_clip = popClip;
    device->super.begin_mask = beginMask;
    device->super.end_mask = endMask;
    device->super.begin_group = beginGroup;
    device->super.end_group = endGroup;
    device->super.begin_tile = beginTile;
    device->super.end_tile = endTile;
    device->super.render_flags = renderFlags;
    device->super.set_default_colorspaces = setDefaultColorspaces;
    device->super.begin_layer = beginLayer;
    device->super.end_layer = endLayer;
    return &device->super;
}

int pdf_vertical_glyph(fz_context* ctx, fz_font* font, int gid) {
    if (font == nullptr) {
        return gid;
    }
    // NULL for a font that FreeType did not load, which leaves nothing to look up.
    const auto face = static_cast<FT_Face>(fz_font_ft_face(ctx, font));
    if (face == nullptr) {
        return gid;
    }
    VerticalGsubRegistry& registry = VerticalGsubRegistry::shared();
    try {
        // The shared pointer keeps the record alive through substitute, even if
        // pdf_drop_vertical_gsub removes it meanwhile.
        std::shared_ptr<const VerticalGsub> gsub = registry.find(font);
        if (gsub == nullptr) {
            gsub = registry.insert(ctx, font, readGsub(ctx, font, face));
        }
        // Answers `gid` itself when the font has no vertical form for it.
        return gsub->substitute(gid);
    } catch (const std::exception&) {
        // Nothing is kept when reading fails; the next glyph tries again.
        return gid;
    }
}

void pdf_drop_vertical_gsub(fz_context* ctx, fz_font* font) {
    VerticalGsubRegistry::shared().drop(ctx, font);
}
