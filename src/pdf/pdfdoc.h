#pragma once
// The plain functions between the app's PDF classes and MuPDF: one open document and one
// loaded page per handle, every MuPDF failure turned into a plain result (nothing thrown ever
// leaves them), and the transfer of the system-font table in and out. Page numbers are 0-based.
//
// Every function takes the handle's mutex for its whole run and calls MuPDF on the calling
// thread's clone of the handle's context, so a handle may be used from several threads.

#include <mupdf/fitz.h>

#include <cstdint>
#include <mutex>

// One open document.
struct document {
    fz_context* ctx = nullptr;        // the context it was opened with; borrowed
    fz_document* doc = nullptr;       // owned
    int32_t current_page_number = -1; // the page last made current; -1 when none
    fz_page* current_page = nullptr;  // the loaded page for that number, or none; owned
    int32_t page_loads = 0;           // pages loaded so far (for the tests of the page cache)
    std::mutex lock;                  // held through every wrapper call
};

// One face of the system-font table, as exchanged with the font checker.
struct pdfdoc_font_map {
    int32_t index = 0;    // face number inside a collection file; 0 for a single face
    char* name = nullptr; // NUL-terminated UTF-8
    char* path = nullptr; // NUL-terminated
};

// The document at `path` opened by its content (store files end in ".QEB"); NULL on failure.
document* pdfdoc_open(fz_context* ctx, const char* path);
// Closes the document; the handle is gone afterwards. Nothing for NULL.
void pdfdoc_close(document* handle);
// Information entry `index` (0 Title, 1 Author, 2 Subject, 3 Keywords, 4 Creator, 5 Producer,
// 6 CreationDate, 7 ModDate) into `buffer` as UTF-8, cut at a character to size - 1 bytes:
// 1 found, 0 absent (buffer emptied), -1 the document type answers no information queries
// (buffer emptied).
// An index outside 0..7 leaves the buffer alone (and answers 0).
int pdfdoc_info(document* handle, int index, char* buffer, int size);
// The outline tree, or NULL; free it with fz_drop_outline on the handle's context.
fz_outline* pdfdoc_outline(document* handle);
// The number of pages; 1 when the handle holds no document or its pages cannot be counted.
int pdfdoc_page_count(document* handle);
// The page's size in points; 72 x 72 for a page that cannot be loaded.
void pdfdoc_page_size(document* handle, int page, float* width, float* height);
// Makes the page current; a failed load is not retried for the same number.
void pdfdoc_load_page(document* handle, int page);
// How many times the handle has loaded a page.
int pdfdoc_page_loads(document* handle);
// Runs the page through `device` (behind the vertical-writing glyph device) with `ctm`. The
// device is made on the calling thread's clone of the handle's context.
void pdfdoc_render_page(document* handle, int page, fz_device* device, fz_matrix ctm,
                        fz_cookie* cookie);
// The names of the fonts the document uses without embedding them, whose names begin with
// "EU" and which the system-font table lacks, in order of first use. Count 0 and list NULL
// when none.
void pdfdoc_needed_fonts(document* handle, char*** names, int* count);
void pdfdoc_free_needed_fonts(char** names, int count);
// Registers each font file into the system-font table, then exports the whole table.
void pdfdoc_font_maps(const char* const* paths, int path_count, pdfdoc_font_map** maps, int* count);
void pdfdoc_free_font_maps(pdfdoc_font_map* maps, int count);
// Installs the faces into the system-font table (a name already there keeps its entry).
void pdfdoc_map_fonts(const pdfdoc_font_map* maps, int count);
