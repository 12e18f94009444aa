#pragma once
// A MuPDF device in front of a draw device that shows vertical-writing text (writing mode 1)
// with the vertical forms of its font's glyphs: each such span is shown again with every glyph
// id passed through pdf_vertical_glyph; every other call passes through unchanged.

struct fz_context;
struct fz_device;
struct fz_font;

// A device that forwards to `target` (which it does not own). Close and drop it before the
// target.
fz_device* vertical_glyph_device_new(fz_context* ctx, fz_device* target);

// The glyph to draw for `gid` of a vertical span in `font`: its vertical substitute from the
// font's GSUB table ('vrt2' over 'vert' of the 'kana' script), else `gid`. The table is read
// once per font.
int pdf_vertical_glyph(fz_context* ctx, fz_font* font, int gid);
// Frees the font's substitution record and the reference it keeps on the font; every font's
// record for NULL (a closing document lets its fonts go this way).
void pdf_drop_vertical_gsub(fz_context* ctx, fz_font* font);

// Reads GSUB table bytes as the substitution does and maps `gid`; for the fuzzing target and
// tests.
int pdf_vertical_glyph_from_gsub(const unsigned char* data, unsigned long size, int gid);
