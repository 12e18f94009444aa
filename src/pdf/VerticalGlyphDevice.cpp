#include "pdf/VerticalGlyphDevice.h"

fz_device* vertical_glyph_device_new(fz_context* /*ctx*/, fz_device* target) {
    return target;
}

int pdf_vertical_glyph(fz_context* /*ctx*/, fz_font* /*font*/, int gid) {
    return gid;
}

void pdf_drop_vertical_gsub(fz_context* /*ctx*/, fz_font* /*font*/) {}

int pdf_vertical_glyph_from_gsub(const unsigned char* /*data*/, unsigned long /*size*/, int gid) {
    return gid;
}
