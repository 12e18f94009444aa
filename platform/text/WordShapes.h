#pragma once
// What HarfBuzz makes of single words, kept per thread: the same word in the same face, script
// and features (and, in faces that kern spaces, before the same character) shapes to the same
// glyphs wherever it stands, when the face shapes words apart (FontFace::wordShaping), so a
// word met again is copied instead of shaped again.

#include "platform/text/Font.h"

#include <QtCore/QString>

#include <hb.h>

#include <cstdint>
#include <span>

namespace platform {

class WordShapes {
public:
    // A glyph as HarfBuzz places it, in font units; `cluster` counts from the word's start.
    struct Glyph {
        std::uint32_t id = 0;
        qint32 cluster = 0;
        hb_position_t advance = 0;
        hb_position_t dx = 0;
        hb_position_t dy = 0;
    };

    // Words longer than this many code units are shaped each time.
    static constexpr qint32 kLongestWord = 48;
    // Each thread keeps at most this many words, and starts afresh when it has kept them.
    static constexpr size_t kWordsKept = 8192;

    // The glyphs of text[start, end), at most kLongestWord code units, shaped left to right in
    // `font` with `script` and the font's features, the rest of `text` as context; with `next`
    // set, shaped together with the character at `next` (which follows `end`) and without its
    // glyphs. From this thread's memo, or shaped now and kept. Valid until the thread's next
    // call.
    static std::span<const Glyph> shaped(const Font& font, hb_script_t script, const QString& text,
                                         qint32 start, qint32 end, bool next);
    // Whether a script's text may be shaped word by word (scripts HarfBuzz shapes without
    // looking at the text around a word).
    static bool scriptShapesWordsApart(hb_script_t script);
};

} // namespace platform
