#pragma once
// The system-font table: a process-wide table from face name to font file and face index,
// filled by reading the name tables of downloaded TrueType and OpenType files, and the lookups
// MuPDF's font loading makes for fonts a PDF does not embed. Faces loaded from the table are
// shared through a loaded-font cache. Both tables share pdf::fontTableMutex().

#include <cstddef>
#include <cstdint>

struct fz_context;
struct fz_font;

struct fontmap_entry {
    int32_t index;  // face number inside its file
    char name[40];  // the key, NUL-terminated UTF-8
    char path[256]; // absolute path of the font file, NUL-terminated
};

// 0 registered, 1 no path, 2 not a font file (extension), 3 the file failed to parse (faces
// registered before the failure stay).
int fontmap_register_file(fz_context* ctx, const char* path);
void fontmap_install(const fontmap_entry* entries, int count);
// A new array holding a copy of every entry; count 0 and NULL when the table is empty.
void fontmap_export(fontmap_entry** entries, int* count);
void fontmap_free_export(fontmap_entry* entries);
int fontmap_has_name(const char* name);
// 0 when the names are equal (see the lookup rules).
int fontmap_compare_names(const char* a, const char* b);
// The name past a subset tag: PDF writers name the subset of a face they embed or leave out
// with six capital letters and a plus ("ABCDEF+EU-SONG"), and the face is found by what
// follows. Any other name is returned as it is.
const char* fontmap_strip_subset_prefix(const char* name);

// Converts `input` from one character set to another with iconv: the output length, -1 for
// an empty input, -5 when the output filled up, -6 for any other failure.
int charset_convert(const char* from, const char* to, char* output, size_t output_size,
                    const char* input, size_t input_length);

// The table's face for a PDF font name (with style variants and base-14 substitutes); NULL
// when none. A new reference for the caller.
fz_font* pdf_load_system_font_by_name(fz_context* ctx, const char* name);
// The table's face for a CJK character collection (ordering 0..3) and the serif flag; NULL
// when none.
fz_font* pdf_load_system_cjk_font(fz_context* ctx, int ordering, int serif);
// Drops the loaded-font cache's entry of the face (and the cache's reference to it).
void fontmap_forget_loaded(fz_context* ctx, const char* name);
// Installs the lookups as MuPDF's system-font loading functions on `ctx` (and so on every
// clone of it).
void fontmap_install_hooks(fz_context* ctx);

// Reads the face names of a font file's bytes as registration does, calling `found` for each
// name it would register; 0 when the bytes parsed, else 3. The path's extension says whether
// the bytes are a collection (".ttc") or one face, and the path feeds the name rules as a
// file's path does. For the fuzzing target and tests.
int fontmap_scan_bytes(const unsigned char* data, size_t size, const char* path,
                       void (*found)(const char* name, int index, void* user), void* user);
