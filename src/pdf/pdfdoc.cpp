#include "pdf/pdfdoc.h"

#include "pdf/PdfContext.h"
#include "pdf/VerticalGlyphDevice.h"
#include "pdf/fontmap.h"

#include <mupdf/pdf.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// MuPDF reports failures by a long jump to its error frame, so every function below that opens
// one keeps only plain values in its frame and leaves container work to its caller.

namespace {

constexpr std::array<const char*, 8> kInfoKeys = {
    "Title", "Author", "Subject", "Keywords", "Creator", "Producer", "CreationDate", "ModDate",
};
// A page that cannot be loaded measures one inch square.
constexpr float kMissingPageSide = 72;
// Only fonts whose names begin so are offered for download.
constexpr char kDownloadableFontPrefix[] = "EU";
constexpr size_t kFontNameCapacity = sizeof(fontmap_entry::name);
constexpr size_t kFontPathCapacity = sizeof(fontmap_entry::path);

fz_document* openDocument(fz_context* ctx, const char* path) {
    pdf_document* opened = nullptr;
    fz_var(opened);
    fz_try(ctx) {
        // By content: store books end in ".QEB", and MuPDF picks handlers by extension.
        opened = pdf_open_document(ctx, path);
    }
    fz_catch(ctx) {
        opened = nullptr;
    }
    fz_flush_warnings(ctx);
    return opened ? &opened->super : nullptr;
}

void makePageCurrent(fz_context* ctx, document* handle, int number) {
    if (number == handle->current_page_number) {
        return;
    }
    handle->current_page_number = number;
    if (!handle->doc) {
        return;
    }
    fz_drop_page(ctx, handle->current_page);
    handle->current_page = nullptr;
    ++handle->page_loads;
    fz_try(ctx) {
        handle->current_page = fz_load_page(ctx, handle->doc, number);
    }
    fz_catch(ctx) {
        std::fprintf(stderr, "cannot load page %d", number);
    }
}

fz_rect currentPageBounds(fz_context* ctx, fz_page* page) {
    fz_rect bounds = fz_empty_rect;
    fz_var(bounds);
    fz_try(ctx) {
        bounds = fz_bound_page(ctx, page);
    }
    fz_catch(ctx) {
        bounds = fz_empty_rect;
    }
    return bounds;
}

void runPage(fz_context* ctx, fz_page* page, int number, fz_device* device, fz_matrix ctm,
             fz_cookie* cookie) {
    fz_device* front = nullptr;
    fz_var(front);
    fz_try(ctx) {
        front = vertical_glyph_device_new(ctx, device);
        fz_run_page(ctx, page, front, ctm, cookie);
        if (front != device) {
            fz_close_device(ctx, front);
        }
    }
    fz_always(ctx) {
        if (front != device) {
            fz_drop_device(ctx, front);
        }
    }
    fz_catch(ctx) {
        std::fprintf(stderr, "cannot draw page %d", number);
    }
}

// The information entry as UTF-8 (borrowed from the document), or none when absent.
const char* infoValue(fz_context* ctx, pdf_document* pdf, const char* key) {
    const char* value = nullptr;
    fz_var(value);
    fz_try(ctx) {
        pdf_obj* info = pdf_dict_get(ctx, pdf_trailer(ctx, pdf), PDF_NAME(Info));
        pdf_obj* entry = pdf_dict_gets(ctx, info, key);
        value = entry ? pdf_to_text_string(ctx, entry) : nullptr;
    }
    fz_catch(ctx) {
        value = nullptr;
    }
    return value;
}

// Copies `value` into `buffer`, cut at a character boundary to size - 1 bytes.
void copyCutAtCharacter(const char* value, char* buffer, int size) {
    size_t length = std::strlen(value);
    if (length > size_t(size) - 1) {
        length = size_t(size) - 1;
        while (length > 0 && (static_cast<unsigned char>(value[length]) & 0xC0) == 0x80) {
            --length;
        }
    }
    std::memcpy(buffer, value, length);
    buffer[length] = '\0';
}

fz_outline* loadOutline(fz_context* ctx, fz_document* doc) {
    fz_outline* outline = nullptr;
    fz_var(outline);
    fz_try(ctx) {
        outline = fz_load_outline(ctx, doc);
    }
    fz_catch(ctx) {
        outline = nullptr;
    }
    return outline;
}

int countPages(fz_context* ctx, fz_document* doc) {
    int count = 0;
    fz_var(count);
    fz_try(ctx) {
        count = fz_count_pages(ctx, doc);
    }
    fz_catch(ctx) {
        count = -1;
    }
    return count;
}

// The "Font" dictionary of a page's resources, or none.
pdf_obj* pageFonts(fz_context* ctx, pdf_document* pdf, int number) {
    pdf_obj* fonts = nullptr;
    fz_var(fonts);
    fz_try(ctx) {
        pdf_obj* page = pdf_lookup_page_obj(ctx, pdf, number);
        pdf_obj* resources = pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources));
        fonts = pdf_dict_get(ctx, resources, PDF_NAME(Font));
        if (!pdf_is_dict(ctx, fonts)) {
            fonts = nullptr;
        }
    }
    fz_catch(ctx) {
        fonts = nullptr;
    }
    return fonts;
}

// The font's name when it is not embedded (borrowed from the document), else none.
const char* notEmbeddedFontName(fz_context* ctx, pdf_obj* font) {
    const char* name = nullptr;
    fz_var(name);
    fz_try(ctx) {
        pdf_obj* subtype = pdf_dict_get(ctx, font, PDF_NAME(Subtype));
        pdf_obj* descriptor = nullptr;
        bool known = true;
        if (pdf_name_eq(ctx, subtype, PDF_NAME(Type0))) {
            pdf_obj* descendants = pdf_dict_get(ctx, font, PDF_NAME(DescendantFonts));
            descriptor = descendants ? pdf_dict_get(ctx, pdf_array_get(ctx, descendants, 0),
                                                    PDF_NAME(FontDescriptor))
                                     : nullptr;
        } else if (pdf_name_eq(ctx, subtype, PDF_NAME(Type1)) ||
                   pdf_name_eq(ctx, subtype, PDF_NAME(TrueType)) ||
                   pdf_name_eq(ctx, subtype, PDF_NAME(MMType1))) {
            descriptor = pdf_dict_get(ctx, font, PDF_NAME(FontDescriptor));
        } else {
            known = false;
        }
        if (pdf_is_null(ctx, descriptor)) {
            descriptor = nullptr;
        }
        const bool embedded = descriptor && (pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile)) ||
                                             pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile2)) ||
                                             pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile3)));
        if (known && !embedded) {
            name = pdf_to_name(ctx, pdf_dict_get(ctx, font, PDF_NAME(BaseFont)));
            // A subset prefix ("ABCDEF+") or a name without a style suffix: the descriptor's
            // FontName is the face's own name.
            if ((!std::strchr(name, ',') || std::strchr(name, '+')) && descriptor) {
                name = pdf_to_name(ctx, pdf_dict_get(ctx, descriptor, PDF_NAME(FontName)));
            }
            // Writers tag the descriptor's name too, or leave the descriptor out: the package
            // is named by the face without its tag.
            name = fontmap_strip_subset_prefix(name);
        }
    }
    fz_catch(ctx) {
        name = nullptr;
    }
    return name;
}

// The names of the fonts `fonts` lists that the table lacks and may be downloaded, appended to
// `names` unless already there.
void addNeededFonts(fz_context* ctx, pdf_obj* fonts, std::vector<std::string>& names) {
    const int count = pdf_dict_len(ctx, fonts);
    for (int i = 0; i < count; ++i) {
        pdf_obj* font = pdf_dict_get_val(ctx, fonts, i);
        if (!pdf_is_dict(ctx, font)) {
            continue;
        }
        const char* name = notEmbeddedFontName(ctx, font);
        if (!name ||
            std::strncmp(name, kDownloadableFontPrefix, std::strlen(kDownloadableFontPrefix)) !=
                0 ||
            fontmap_has_name(name)) {
            continue;
        }
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.emplace_back(name);
        }
    }
}

char* copyString(const char* text, size_t capacity) {
    const size_t length = strnlen(text, capacity);
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy) {
        std::memcpy(copy, text, length);
        copy[length] = '\0';
    }
    return copy;
}

} // namespace

document* pdfdoc_open(fz_context* base, const char* path) {
    fz_context* ctx = pdf::threadContext(base);
    if (!ctx || !path) {
        return nullptr;
    }
    auto handle = std::make_unique<document>();
    handle->ctx = base;
    handle->doc = openDocument(ctx, path);
    return handle->doc ? handle.release() : nullptr;
}

void pdfdoc_close(document* handle) {
    if (!handle) {
        return;
    }
    const std::unique_ptr<document> owned(handle);
    const std::lock_guard lock(owned->lock);
    fz_context* ctx = pdf::threadContext(owned->ctx);
    if (ctx && owned->doc) {
        fz_drop_page(ctx, owned->current_page);
        fz_drop_document(ctx, owned->doc);
        // The vertical-glyph records keep their fonts alive; a closing document lets them go.
        pdf_drop_vertical_gsub(ctx, nullptr);
        fz_flush_warnings(ctx);
    }
}

int pdfdoc_info(document* handle, int index, char* buffer, int size) {
    if (index < 0 || index >= int(kInfoKeys.size()) || !buffer || size <= 0) {
        return 0;
    }
    const std::lock_guard lock(handle->lock);
    fz_context* ctx = pdf::threadContext(handle->ctx);
    pdf_document* pdf = ctx && handle->doc ? pdf_specifics(ctx, handle->doc) : nullptr;
    buffer[0] = '\0';
    if (!pdf) {
        return -1;
    }
    const char* value = infoValue(ctx, pdf, kInfoKeys[size_t(index)]);
    if (!value) {
        return 0;
    }
    copyCutAtCharacter(value, buffer, size);
    return 1;
}

fz_outline* pdfdoc_outline(document* handle) {
    const std::lock_guard lock(handle->lock);
    fz_context* ctx = pdf::threadContext(handle->ctx);
    return ctx && handle->doc ? loadOutline(ctx, handle->doc) : nullptr;
}

int pdfdoc_page_count(document* handle) {
    const std::lock_guard lock(handle->lock);
    fz_context* ctx = pdf::threadContext(handle->ctx);
    if (!ctx || !handle->doc) {
        return 1;
    }
    // A page tree that cannot be counted reads as the document without pages of its own: one
    // page that cannot be loaded.
    const int count = countPages(ctx, handle->doc);
    return count < 0 ? 1 : count;
}

void pdfdoc_page_size(document* handle, int page, float* width, float* height) {
    const std::lock_guard lock(handle->lock);
    fz_context* ctx = pdf::threadContext(handle->ctx);
    *width = kMissingPageSide;
    *height = kMissingPageSide;
    if (!ctx) {
        return;
    }
    makePageCurrent(ctx, handle, page);
    if (handle->current_page) {
        const fz_rect bounds = currentPageBounds(ctx, handle->current_page);
        *width = bounds.x1 - bounds.x0;
        *height = bounds.y1 - bounds.y0;
    }
    fz_flush_warnings(ctx);
}

void pdfdoc_load_page(document* handle, int page) {
    const std::lock_guard lock(handle->lock);
    if (fz_context* ctx = pdf::threadContext(handle->ctx)) {
        makePageCurrent(ctx, handle, page);
    }
}

void pdfdoc_render_page(document* handle, int page, fz_device* device, fz_matrix ctm,
                        fz_cookie* cookie) {
    const std::lock_guard lock(handle->lock);
    fz_context* ctx = pdf::threadContext(handle->ctx);
    if (!ctx) {
        return;
    }
    makePageCurrent(ctx, handle, page);
    if (handle->current_page && device) {
        runPage(ctx, handle->current_page, page, device, ctm, cookie);
    }
    fz_flush_warnings(ctx);
}

int pdfdoc_page_loads(document* handle) {
    const std::lock_guard lock(handle->lock);
    return handle->page_loads;
}

void pdfdoc_needed_fonts(document* handle, char*** names, int* count) {
    *names = nullptr;
    *count = 0;
    std::vector<std::string> needed;
    {
        const std::lock_guard lock(handle->lock);
        fz_context* ctx = pdf::threadContext(handle->ctx);
        pdf_document* pdf = ctx && handle->doc ? pdf_specifics(ctx, handle->doc) : nullptr;
        const int pages = pdf ? countPages(ctx, handle->doc) : 0;
        for (int i = 0; i < pages; ++i) {
            if (pdf_obj* fonts = pageFonts(ctx, pdf, i)) {
                addNeededFonts(ctx, fonts, needed);
            }
        }
    }
    if (needed.empty()) {
        return;
    }
    auto** list = static_cast<char**>(std::calloc(needed.size(), sizeof(char*)));
    if (!list) {
        return;
    }
    for (size_t i = 0; i < needed.size(); ++i) {
        list[i] = copyString(needed[i].c_str(), needed[i].size());
    }
    *names = list;
    *count = int(needed.size());
}

void pdfdoc_free_needed_fonts(char** names, int count) {
    for (int i = 0; names && i < count; ++i) {
        std::free(names[i]);
    }
    std::free(names);
}

void pdfdoc_font_maps(const char* const* paths, int path_count, pdfdoc_font_map** maps,
                      int* count) {
    *maps = nullptr;
    *count = 0;
    fz_context* ctx = pdf::threadContext(pdf::sharedContext());
    for (int i = 0; paths && i < path_count; ++i) {
        fontmap_register_file(ctx, paths[i]);
    }
    fontmap_entry* entries = nullptr;
    int entryCount = 0;
    fontmap_export(&entries, &entryCount);
    if (entryCount > 0 && entries) {
        auto* list =
            static_cast<pdfdoc_font_map*>(std::calloc(size_t(entryCount), sizeof(pdfdoc_font_map)));
        for (int i = 0; list && i < entryCount; ++i) {
            list[i].index = entries[i].index;
            list[i].name = copyString(entries[i].name, kFontNameCapacity);
            list[i].path = copyString(entries[i].path, kFontPathCapacity);
        }
        if (list) {
            *maps = list;
            *count = entryCount;
        }
    }
    if (entries) {
        fontmap_free_export(entries);
    }
}

void pdfdoc_free_font_maps(pdfdoc_font_map* maps, int count) {
    for (int i = 0; maps && i < count; ++i) {
        std::free(maps[i].name);
        std::free(maps[i].path);
    }
    std::free(maps);
}

void pdfdoc_map_fonts(const pdfdoc_font_map* maps, int count) {
    std::vector<fontmap_entry> entries;
    for (int i = 0; maps && i < count; ++i) {
        const pdfdoc_font_map& map = maps[i];
        // A name or path cut to fit could stand for another face: such entries are left out.
        if (!map.name || !map.path || std::strlen(map.name) >= kFontNameCapacity ||
            std::strlen(map.path) >= kFontPathCapacity) {
            continue;
        }
        fontmap_entry entry{};
        entry.index = map.index;
        std::strcpy(entry.name, map.name);
        std::strcpy(entry.path, map.path);
        entries.push_back(entry);
    }
    if (!entries.empty()) {
        fontmap_install(entries.data(), int(entries.size()));
    }
}
