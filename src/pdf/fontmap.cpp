#include "pdf/fontmap.h"

int fontmap_register_file(fz_context* /*ctx*/, const char* path) {
    return path ? 3 : 1;
}

void fontmap_install(const fontmap_entry* /*entries*/, int /*count*/) {}

void fontmap_export(fontmap_entry** entries, int* count) {
    *entries = nullptr;
    *count = 0;
}

void fontmap_free_export(fontmap_entry* /*entries*/) {}

int fontmap_has_name(const char* /*name*/) {
    return 0;
}

int fontmap_compare_names(const char* /*a*/, const char* /*b*/) {
    return 1;
}

int charset_convert(const char* /*from*/, const char* /*to*/, char* /*output*/,
                    size_t /*output_size*/, const char* /*input*/, size_t /*input_length*/) {
    return -6;
}

fz_font* pdf_load_system_font_by_name(fz_context* /*ctx*/, const char* /*name*/) {
    return nullptr;
}

fz_font* pdf_load_system_cjk_font(fz_context* /*ctx*/, int /*ordering*/, int /*serif*/) {
    return nullptr;
}

void fontmap_forget_loaded(fz_context* /*ctx*/, const char* /*name*/) {}

void fontmap_install_hooks(fz_context* /*ctx*/) {}

int fontmap_scan_bytes(const unsigned char* /*data*/, size_t /*size*/, const char* /*path*/,
                       void (* /*found*/)(const char*, int, void*), void* /*user*/) {
    return 3;
}
