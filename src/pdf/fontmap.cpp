#include "pdf/fontmap.h"

#include "pdf/FontNameReader.h"
#include "pdf/PdfContext.h"

#include <mupdf/fitz.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <strings.h>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kRegistered = 0;
constexpr int kNoPath = 1;
constexpr int kNotAFont = 2;
constexpr int kUnreadable = 3;

constexpr size_t kNameField = sizeof(fontmap_entry::name);
constexpr size_t kPathField = sizeof(fontmap_entry::path);

// Its bounding box is wrong, so its glyphs' own boxes are used instead.
constexpr std::string_view kGlyphBoxFace = "DroidSansFallback";

struct Substitute {
    std::string_view pdfName;
    std::string_view faceName;
};

// Faces standing in for the PDF standard fonts, tried in this order.
constexpr std::array kStandardSubstitutes = {
    Substitute{"Courier", "CourierNewPSMT"},
    Substitute{"Courier-Bold", "CourierNewPS-BoldMT"},
    Substitute{"Courier-Oblique", "CourierNewPS-ItalicMT"},
    Substitute{"Courier-BoldOblique", "CourierNewPS-BoldItalicMT"},
    Substitute{"Helvetica", "ArialMT"},
    Substitute{"Helvetica-Bold", "Arial-BoldMT"},
    Substitute{"Helvetica-Oblique", "Arial-ItalicMT"},
    Substitute{"Helvetica-BoldOblique", "Arial-BoldItalicMT"},
    Substitute{"Times-Roman", "TimesNewRomanPSMT"},
    Substitute{"Times-Bold", "TimesNewRomanPS-BoldMT"},
    Substitute{"Times-Italic", "TimesNewRomanPS-ItalicMT"},
    Substitute{"Times-BoldItalic", "TimesNewRomanPS-BoldItalicMT"},
    Substitute{"Symbol", "SymbolMT"},
};

struct CjkSubstitute {
    std::string_view serif;
    std::string_view sans;
    std::string_view sansSecond; // tried when the first sans face is missing
};

// By character collection: Adobe-CNS1, Adobe-GB1, Adobe-Japan1, Adobe-Korea1.
constexpr std::array kCjkSubstitutes = {
    CjkSubstitute{"MingLiU", "DFKaiShu-SB-Estd-BF", {}},
    CjkSubstitute{"SimSun", "KaiTi", "KaiTi_GB2312"},
    CjkSubstitute{"MS-Mincho", "MS-Gothic", {}},
    CjkSubstitute{"Batang", "Gulim", {}},
};

// The system-font table and the loaded-font cache, for the whole process, guarded by
// pdf::fontTableMutex(). Entries are never replaced or removed from the table. The cache keeps
// a reference of its own to every face it loaded (MuPDF tells nobody when a font goes), so a
// face is read from its file once; those references live as long as the process.
struct FontTables {
    std::vector<fontmap_entry> entries; // in order of registration
    std::unordered_map<std::string, size_t> byName;
    std::unordered_map<std::string, fz_font*> loaded; // "name-index" → the cache's reference
};

FontTables& tables() {
    // Never destroyed: renders still running while the process exits look faces up.
    static auto* const instance = new FontTables;
    return *instance;
}

bool fits(const char* text, size_t field) {
    return strnlen(text, field) < field;
}

// Keeps the first entry of a name; names and paths that do not fit their fields are skipped,
// as a cut one could stand for another face or file.
void insertEntry(const char* name, const char* path, int32_t index) {
    if (!name || !path || !*name || !fits(name, kNameField) || !fits(path, kPathField)) {
        return;
    }
    const std::lock_guard lock(pdf::fontTableMutex());
    FontTables& table = tables();
    if (table.byName.contains(name)) {
        return;
    }
    fontmap_entry entry{};
    entry.index = index;
    std::strcpy(entry.name, name);
    std::strcpy(entry.path, path);
    table.byName.emplace(name, table.entries.size());
    table.entries.push_back(entry);
}

std::string cacheKey(const fontmap_entry& entry) {
    return std::string(entry.name) + '-' + std::to_string(entry.index);
}

bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The keys a PDF font name (spaces removed) may be registered under, in the order tried.
std::vector<std::string> lookupCandidates(const std::string& name) {
    std::vector<std::string> candidates;
    const size_t comma = name.find(',');
    if (comma != std::string::npos) {
        std::string dashed = name;
        dashed[comma] = '-';
        candidates.push_back(dashed);
    } else {
        for (const Substitute& substitute : kStandardSubstitutes) {
            if (substitute.pdfName == name) {
                candidates.emplace_back(substitute.faceName);
            }
        }
    }
    candidates.push_back(name);
    if (comma == std::string::npos && (endsWith(name, "Bold") || endsWith(name, "Italic"))) {
        const size_t suffix = endsWith(name, "Bold") ? 4 : endsWith(name, "BoldItalic") ? 10 : 6;
        std::string styled = name;
        styled.insert(name.size() - suffix, 1, '-');
        candidates.push_back(styled);
        styled[name.size() - suffix] = ',';
        candidates.push_back(styled);
    }
    return candidates;
}

fz_font* loadFace(fz_context* ctx, const fontmap_entry& entry) {
    fz_font* font = nullptr;
    const int useGlyphBox = entry.name != kGlyphBoxFace;
    fz_var(font);
    fz_try(ctx) {
        font = fz_new_font_from_file(ctx, entry.name, entry.path, entry.index, useGlyphBox);
    }
    fz_catch(ctx) {
        fz_warn(ctx, "%s", fz_caught_message(ctx));
        return nullptr;
    }
    return font;
}

// A new reference to the entry's face, read from its file only when the cache lacks it.
// The caller holds the table's lock.
fz_font* loadEntry(fz_context* ctx, const fontmap_entry& entry) {
    FontTables& table = tables();
    const std::string key = cacheKey(entry);
    if (const auto cached = table.loaded.find(key); cached != table.loaded.end()) {
        return fz_keep_font(ctx, cached->second);
    }
    fz_font* const font = loadFace(ctx, entry);
    if (!font) {
        return nullptr;
    }
    table.loaded.emplace(key, font);
    return fz_keep_font(ctx, font);
}

fz_font* loadByName(fz_context* ctx, const char* name, int /*bold*/, int /*italic*/,
                    int /*needsExactMetrics*/) {
    return pdf_load_system_font_by_name(ctx, name);
}

fz_font* loadCjk(fz_context* ctx, const char* name, int ordering, int serif) {
    if (fz_font* const font = pdf_load_system_font_by_name(ctx, name)) {
        return font;
    }
    return pdf_load_system_cjk_font(ctx, ordering, serif);
}

bool hasFontExtension(const char* path, bool* collection) {
    const char* const dot = std::strrchr(path, '.');
    if (!dot) {
        return false;
    }
    *collection = strcasecmp(dot, ".ttc") == 0;
    return *collection || strcasecmp(dot, ".ttf") == 0 || strcasecmp(dot, ".otf") == 0;
}

std::optional<std::string> readNames(const pdf::FontNameReader& reader, bool collection) {
    return collection ? reader.readCollection() : reader.readSingleFace();
}

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileClose>;

} // namespace

int fontmap_register_file(fz_context* ctx, const char* path) {
    if (!path || !*path) {
        return kNoPath;
    }
    bool collection = false;
    if (!hasFontExtension(path, &collection)) {
        return kNotAFont;
    }
    const auto warn = [ctx](const std::string& message) {
        if (ctx) {
            fz_warn(ctx, "%s", message.c_str());
        }
    };
    if (!fits(path, kPathField)) {
        warn("fonterror : overlong path: " + std::string(path));
        return kUnreadable;
    }
    const File file(std::fopen(path, "rb"));
    if (!file || fseeko(file.get(), 0, SEEK_END) != 0) {
        warn("fonterror : cannot open " + std::string(path));
        return kUnreadable;
    }
    const off_t size = ftello(file.get());
    const auto read = [&file](uint64_t offset, size_t length, unsigned char* out) -> size_t {
        if (fseeko(file.get(), off_t(offset), SEEK_SET) != 0) {
            return 0;
        }
        return std::fread(out, 1, length, file.get());
    };
    const auto found = [path](const std::string& name, int index) {
        insertEntry(name.c_str(), path, index);
    };
    const pdf::FontNameReader reader(size < 0 ? 0 : uint64_t(size), read, path, found, warn);
    if (const std::optional<std::string> failure = readNames(reader, collection)) {
        warn(*failure);
        return kUnreadable;
    }
    return kRegistered;
}

int fontmap_scan_bytes(const unsigned char* data, size_t size, const char* path,
                       void (*found)(const char* name, int index, void* user), void* user) {
    if (!data && size > 0) {
        return kUnreadable;
    }
    const std::string filePath = path ? path : "";
    bool collection = false;
    hasFontExtension(filePath.c_str(), &collection);
    const auto read = [data, size](uint64_t offset, size_t length, unsigned char* out) {
        const size_t copied = offset >= size ? 0 : std::min<size_t>(length, size - offset);
        std::memcpy(out, data + offset, copied);
        return copied;
    };
    const auto report = [found, user](const std::string& name, int index) {
        if (found) {
            found(name.c_str(), index, user);
        }
    };
    const pdf::FontNameReader reader(size, read, filePath, report, [](const std::string&) {});
    return readNames(reader, collection) ? kUnreadable : kRegistered;
}

void fontmap_install(const fontmap_entry* entries, int count) {
    for (int at = 0; entries && at < count; ++at) {
        insertEntry(entries[at].name, entries[at].path, entries[at].index);
    }
}

void fontmap_export(fontmap_entry** entries, int* count) {
    const std::lock_guard lock(pdf::fontTableMutex());
    const std::vector<fontmap_entry>& table = tables().entries;
    *count = int(table.size());
    *entries = nullptr;
    if (!table.empty()) {
        *entries = new fontmap_entry[table.size()];
        std::copy(table.begin(), table.end(), *entries);
    }
}

void fontmap_free_export(fontmap_entry* entries) {
    delete[] entries;
}

int fontmap_has_name(const char* name) {
    if (!name) {
        return 0;
    }
    const std::lock_guard lock(pdf::fontTableMutex());
    return tables().byName.contains(name) ? 1 : 0;
}

int fontmap_compare_names(const char* a, const char* b) {
    const size_t lengthA = std::strlen(a);
    const size_t lengthB = std::strlen(b);
    if (lengthA != lengthB) {
        const size_t shorter = std::min(lengthA, lengthB);
        const char* const tail = (lengthA > lengthB ? a : b) + shorter;
        if (*tail == ',' || strcasecmp(tail, "-roman") == 0) {
            return strncasecmp(a, b, shorter);
        }
    }
    return strcasecmp(a, b);
}

const char* fontmap_strip_subset_prefix(const char* name) {
    constexpr size_t kTagLetters = 6;
    if (!name) {
        return name;
    }
    for (size_t i = 0; i < kTagLetters; ++i) {
        if (name[i] < 'A' || name[i] > 'Z') {
            return name;
        }
    }
    return name[kTagLetters] == '+' ? name + kTagLetters + 1 : name;
}

fz_font* pdf_load_system_font_by_name(fz_context* ctx, const char* name) {
    if (!ctx || !name) {
        return nullptr;
    }
    const std::lock_guard lock(pdf::fontTableMutex());
    const FontTables& table = tables();
    if (table.entries.empty()) {
        return nullptr;
    }
    std::string working = fontmap_strip_subset_prefix(name);
    std::erase(working, ' ');
    for (const std::string& candidate : lookupCandidates(working)) {
        // PDF files often name Chinese fonts in GBK bytes; the table's keys are UTF-8.
        char key[kNameField] = {};
        if (charset_convert("GBK", "UTF-8", key, sizeof key, candidate.data(), candidate.size()) <=
            0) {
            continue;
        }
        if (const auto hit = table.byName.find(key); hit != table.byName.end()) {
            return loadEntry(ctx, table.entries[hit->second]);
        }
    }
    return nullptr;
}

fz_font* pdf_load_system_cjk_font(fz_context* ctx, int ordering, int serif) {
    if (ordering < 0 || size_t(ordering) >= kCjkSubstitutes.size()) {
        if (ctx) {
            fz_warn(ctx, serif ? "invalid serif ros" : "invalid sans-serif ros");
        }
        return nullptr;
    }
    const CjkSubstitute& substitute = kCjkSubstitutes[size_t(ordering)];
    if (serif) {
        return pdf_load_system_font_by_name(ctx, std::string(substitute.serif).c_str());
    }
    if (fz_font* const font =
            pdf_load_system_font_by_name(ctx, std::string(substitute.sans).c_str())) {
        return font;
    }
    if (substitute.sansSecond.empty()) {
        return nullptr;
    }
    return pdf_load_system_font_by_name(ctx, std::string(substitute.sansSecond).c_str());
}

void fontmap_forget_loaded(fz_context* ctx, const char* name) {
    if (!name) {
        return;
    }
    const std::lock_guard lock(pdf::fontTableMutex());
    FontTables& table = tables();
    const auto entry = table.byName.find(name);
    if (entry == table.byName.end()) {
        return;
    }
    const auto cached = table.loaded.find(cacheKey(table.entries[entry->second]));
    if (cached != table.loaded.end()) {
        fz_drop_font(ctx, cached->second);
        table.loaded.erase(cached);
    }
}

void fontmap_install_hooks(fz_context* ctx) {
    fz_install_load_system_font_funcs(ctx, loadByName, loadCjk, nullptr);
}
