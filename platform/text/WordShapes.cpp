/*
 * Looks a word up in a memo that belongs to the calling thread and runs HarfBuzz only when the
 * word is not there. The lookup uses views of the caller's text and features, so a hit copies
 * neither; a miss shapes the word, drops the glyphs of the character after it and stores the rest
 * under copied keys. The text around a word is not part of the key, so the result suits other
 * places only for faces and scripts that shape words apart.
 */
#include "platform/text/WordShapes.h"

#include "platform/text/FontFace.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QHashFunctions>
#include <QtCore/QStringView>

#include <memory>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

// A word in one face, script and features. Looked up by a view into the paragraph, kept with
// copies of its own.
struct WordKey {
    // The key holds no point size, because the glyphs are kept in font units.
    std::uint64_t face = 0;
    hb_script_t script = HB_SCRIPT_INVALID;
    QByteArray features;
    QString word;
    // The character shaped after the word, none when 0.
    char32_t next = 0;
};

struct WordView {
    std::uint64_t face = 0;
    hb_script_t script = HB_SCRIPT_INVALID;
    QByteArrayView features;
    QStringView word;
    char32_t next = 0;
};

// The view points into the key and must not outlive it.
WordView viewOf(const WordKey& key) {
    return {key.face, key.script, key.features, key.word, key.next};
}

// Marked transparent here and in the comparison so that the map can be searched with a view. Keys
// are hashed through their views, since a key and an equal view must get the same hash.
struct WordHash {
    using is_transparent = void;
    size_t operator()(const WordView& view) const {
        size_t seed = qHash(view.word);
        seed = qHashMulti(seed, view.face, quint32(view.script), qHash(view.features),
                          quint32(view.next));
        return seed;
    }
    size_t operator()(const WordKey& key) const { return (*this)(viewOf(key)); }
};

struct WordEqual {
    using is_transparent = void;
    static bool same(const WordView& a, const WordView& b) {
        return a.face == b.face && a.script == b.script && a.next == b.next && a.word == b.word &&
               a.features == b.features;
    }
    bool operator()(const WordKey& a, const WordKey& b) const { return same(viewOf(a), viewOf(b)); }
    bool operator()(const WordView& a, const WordKey& b) const { return same(a, viewOf(b)); }
    bool operator()(const WordKey& a, const WordView& b) const { return same(viewOf(a), b); }
};

struct BufferDeleter {
    void operator()(hb_buffer_t* buffer) const { hb_buffer_destroy(buffer); }
};

struct Memo {
    std::unordered_map<WordKey, std::vector<WordShapes::Glyph>, WordHash, WordEqual> words;
    std::unique_ptr<hb_buffer_t, BufferDeleter> buffer{hb_buffer_create()};
};

// Having a memo and a buffer for each thread means no locking, and a returned span is tied to the
// thread that asked.
Memo& threadMemo() {
    thread_local Memo memo;
    return memo;
}

} // namespace

bool WordShapes::scriptShapesWordsApart(hb_script_t script) {
    return script == HB_SCRIPT_LATIN || script == HB_SCRIPT_COMMON ||
           script == HB_SCRIPT_CYRILLIC || script == HB_SCRIPT_GREEK;
}

std::span<const WordShapes::Glyph> WordShapes::shaped(const Font& font, hb_script_t script,
                                                      const QString& text, qint32 start, qint32 end,
                                                      bool next) {
    Memo& memo = threadMemo();
    // The next character, whole when it is a surrogate pair.
    qint32 nextUnits = 0;
    // Stays 0 at the end of the text even when `next` is set, so that case shares its entry with
    // words shaped alone.
    char32_t nextCharacter = 0;
    if (next && end < text.size()) {
        nextUnits = 1;
        nextCharacter = text.at(end).unicode();
        if (QChar::isHighSurrogate(nextCharacter) && end + 1 < text.size() &&
            text.at(end + 1).isLowSurrogate()) {
            nextUnits = 2;
            nextCharacter = QChar::surrogateToUcs4(text.at(end), text.at(end + 1));
        }
    }
    const auto& features = font.features();
    // The features are compared as raw bytes, so the same ones in another order make a separate
    // entry.
    const QByteArrayView featureBytes(reinterpret_cast<const char*>(features.data()),
                                      qsizetype(features.size() * sizeof(hb_feature_t)));
    const WordView view{font.face()->id(), script, featureBytes,
                        QStringView(text).sliced(start, end - start), nextCharacter};
    if (const auto found = memo.words.find(view); found != memo.words.end()) {
        return found->second;
    }
    hb_buffer_t* buffer = memo.buffer.get();
    hb_buffer_clear_contents(buffer);
    // For a word at [10, 15) followed by a space, six units are shaped. Clusters count from the
    // start of the text, so a glyph at 12 is stored as 2 and the space's glyph at 15 is dropped.
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.utf16()), int(text.size()),
                        unsigned(start), int(end + nextUnits - start));
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, script);
    hb_buffer_set_language(buffer, hb_language_get_default());
    hb_shape(font.shapingFont(), buffer, features.data(), unsigned(features.size()));
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    std::vector<Glyph> glyphs;
    glyphs.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        // The next character's glyphs are left out.
        if (qint32(infos[i].cluster) < end) {
            glyphs.push_back(Glyph{infos[i].codepoint, qint32(infos[i].cluster) - start,
                                   positions[i].x_advance, positions[i].x_offset,
                                   positions[i].y_offset});
        }
    }
    // Clearing comes before the insertion, or the new word would be lost with the others. It also
    // ends the life of spans handed out earlier, which is why they hold only until the next call.
    if (memo.words.size() >= kWordsKept) {
        memo.words.clear();
    }
    // The key needs its own copies, since the view points into the caller's text and the font's
    // feature list.
    const auto [kept, inserted] = memo.words.emplace(
        WordKey{view.face, script, featureBytes.toByteArray(), view.word.toString(), nextCharacter},
        std::move(glyphs));
    return kept->second;
}

} // namespace platform
