#include "pdf/pdfdoc.h"

document* pdfdoc_open(fz_context* /*ctx*/, const char* /*path*/) {
    return nullptr;
}

void pdfdoc_close(document* handle) {
    delete handle;
}

int pdfdoc_info(document* /*handle*/, int /*index*/, char* /*buffer*/, int /*size*/) {
    return 0;
}

fz_outline* pdfdoc_outline(document* /*handle*/) {
    return nullptr;
}

int pdfdoc_page_count(document* /*handle*/) {
    return 1;
}

void pdfdoc_page_size(document* /*handle*/, int /*page*/, float* width, float* height) {
    *width = 72;
    *height = 72;
}

void pdfdoc_load_page(document* /*handle*/, int /*page*/) {}

void pdfdoc_render_page(document* /*handle*/, int /*page*/, fz_device* /*device*/,
                        fz_matrix /*ctm*/, fz_cookie* /*cookie*/) {}

void pdfdoc_needed_fonts(document* /*handle*/, char*** names, int* count) {
    *names = nullptr;
    *count = 0;
}

void pdfdoc_free_needed_fonts(char** /*names*/, int /*count*/) {}

void pdfdoc_font_maps(const char* const* /*paths*/, int /*path_count*/, pdfdoc_font_map** maps,
                      int* count) {
    *maps = nullptr;
    *count = 0;
}

void pdfdoc_free_font_maps(pdfdoc_font_map* /*maps*/, int /*count*/) {}

void pdfdoc_map_fonts(const pdfdoc_font_map* /*maps*/, int /*count*/) {}
