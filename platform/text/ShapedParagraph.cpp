#include "platform/text/ShapedParagraph.h"

#include "platform/text/CharacterProperties.h"
#include "platform/text/WordShapes.h"

#include <QtCore/QHashFunctions>

#include <unicode/brkiter.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utext.h>

#include <algorithm>
#include <array>

namespace platform {

namespace {

char32_t codePointAt(const QString& text, qint32 index, qint32* units) {
    const char16_t high = text.at(index).unicode();
    if (QChar::isHighSurrogate(high) && index + 1 < text.size()) {
        const char16_t low = text.at(index + 1).unicode();
        if (QChar::isLowSurrogate(low)) {
            *units = 2;
            return QChar::surrogateToUcs4(high, low);
        }
    }
    *units = 1;
    return high;
}

bool isStrongRightToLeftUnit(char16_t unit) {
    // Hebrew, Arabic and the other right-to-left blocks, their presentation forms, the
    // explicit right-to-left marks and controls, and surrogates of the historic RTL planes.
    return (unit >= 0x0590 && unit <= 0x08FF) || (unit >= 0xFB1D && unit <= 0xFDFF) ||
           (unit >= 0xFE70 && unit <= 0xFEFF) || unit == 0x200F || unit == 0x202B ||
           unit == 0x202E || unit == 0x2067 || (unit >= 0xD802 && unit <= 0xD803) ||
           (unit >= 0xD83A && unit <= 0xD83B);
}

// What item building asks of a character.
struct CharacterClass {
    bool followsPrevious = false;
    bool control = false;
    UScriptCode script = USCRIPT_COMMON;
};

CharacterClass characterClass(char32_t cp) {
    const CharacterProperties::Entry entry = CharacterProperties::of(cp);
    return {entry.followsPrevious, entry.control, UScriptCode(entry.script)};
}

// The flags of a code point with the given properties.
std::uint8_t flagsOf(char32_t cp, const CharacterProperties::Entry& entry) {
    using Flag = ShapedParagraph::CharFlag;
    std::uint8_t flag = 0;
    if (entry.space) {
        flag |= Flag::Space;
    }
    if (cp == U'\t') {
        flag |= Flag::Tab | Flag::Control;
    } else if (entry.control || cp == 0x2028 || cp == 0x2029) {
        flag |= Flag::Control;
    }
    if (cp == 0x00AD) {
        flag |= Flag::SoftHyphen;
    }
    if (entry.ideographic) {
        flag |= Flag::Ideographic;
    }
    return flag;
}

hb_script_t hbScript(UScriptCode script) {
    const char* name = uscript_getShortName(script);
    return name == nullptr ? HB_SCRIPT_COMMON : hb_script_from_string(name, -1);
}

struct BufferDeleter {
    void operator()(hb_buffer_t* buffer) const { hb_buffer_destroy(buffer); }
};

std::unique_ptr<hb_buffer_t, BufferDeleter>& threadBufferHolder() {
    thread_local std::unique_ptr<hb_buffer_t, BufferDeleter> buffer(hb_buffer_create());
    return buffer;
}

hb_buffer_t* threadBuffer() {
    hb_buffer_t* buffer = threadBufferHolder().get();
    hb_buffer_clear_contents(buffer);
    return buffer;
}

// Lets go of the thread's buffer after a long shaping: a buffer keeps the room of the longest
// text it has held, tens of bytes per character, for as long as its thread lives.
void releaseLongThreadBuffer(unsigned glyphs) {
    constexpr unsigned kLongBuffer = 16 * 1024;
    if (glyphs > kLongBuffer) {
        threadBufferHolder().reset(hb_buffer_create());
    }
}

// Long stretches are shaped in pieces of about this many code units, cut after a space, so
// that HarfBuzz's buffers stay small however long a paragraph is.
constexpr qint32 kShapingPiece = 4096;

struct BreakIterators {
    std::unique_ptr<icu::BreakIterator> line;
    std::unique_ptr<icu::BreakIterator> character;
};

BreakIterators& threadBreakIterators() {
    thread_local BreakIterators iterators = [] {
        UErrorCode status = U_ZERO_ERROR;
        BreakIterators made;
        made.line.reset(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
        status = U_ZERO_ERROR;
        made.character.reset(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return made;
    }();
    return iterators;
}

// Walks an ICU break iterator over the paragraph text without copying it.
template <class Visit>
void forEachBoundary(icu::BreakIterator* iterator, const QString& text, Visit visit) {
    if (iterator == nullptr || text.isEmpty()) {
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    UText utext = UTEXT_INITIALIZER;
    utext_openUChars(&utext, reinterpret_cast<const UChar*>(text.utf16()), text.size(), &status);
    iterator->setText(&utext, status);
    if (U_SUCCESS(status)) {
        for (int32_t position = iterator->next(); position != icu::BreakIterator::DONE;
             position = iterator->next()) {
            visit(position, iterator->getRuleStatus());
        }
    }
    utext_close(&utext);
}

} // namespace

size_t ShapingInput::hash() const {
    size_t seed = qHash(text);
    for (const StyleRun& run : runs) {
        const auto faceId = run.font.face() ? run.font.face()->id() : 0;
        seed = qHashMulti(seed, run.start, run.end, faceId, run.font.pointSize(), run.font.shear(),
                          run.kern, run.delegated, run.delegateWidth);
    }
    return qHashMulti(seed, int(direction));
}

std::shared_ptr<const ShapedParagraph> ShapedParagraph::shape(const ShapingInput& input) {
    std::shared_ptr<ShapedParagraph> paragraph(new ShapedParagraph());
    paragraph->input_ = input;
    if (paragraph->input_.runs.empty() && !input.text.isEmpty()) {
        paragraph->input_.runs.push_back(
            StyleRun{0, qint32(input.text.size()), *Font::systemFont(12), 0, false, 0, 0, 0});
    }
    paragraph->work_ = std::make_unique<Work>();
    paragraph->analyseCharacters();
    paragraph->findBreaks();
    paragraph->viewWork();
    std::vector<std::uint8_t> levels;
    paragraph->resolveLevels(levels);
    paragraph->buildItems(levels);
    paragraph->work_->glyphs.reserve(size_t(input.text.size()));
    for (Item& item : paragraph->items_) {
        paragraph->shapeItem(item);
    }
    paragraph->sumAdvances();
    paragraph->settleMemory();
    return paragraph;
}

// The character flags of the ASCII range, worked out once with the same rules as any other
// character, since most of a Latin book is ASCII.
const std::array<std::uint8_t, 128>& ShapedParagraph::asciiFlags() {
    static const std::array<std::uint8_t, 128> table = [] {
        std::array<std::uint8_t, 128> flags{};
        for (char32_t cp = 0; cp < 128; ++cp) {
            flags[cp] = characterFlags(cp);
        }
        return flags;
    }();
    return table;
}

std::uint8_t ShapedParagraph::characterFlags(char32_t cp) {
    return flagsOf(cp, CharacterProperties::of(cp));
}

void ShapedParagraph::analyseCharacters() {
    Work& work = *work_;
    const QString& text = input_.text;
    const qint32 length = qint32(text.size());
    work.flags.assign(size_t(length), 0);
    const std::array<std::uint8_t, 128>& ascii = asciiFlags();
    // Whether every code point is a grapheme cluster of its own (ASCII is).
    bool simpleClusters = true;
    for (qint32 i = 0; i < length;) {
        if (const char16_t unit = text.at(i).unicode(); unit < 0x80) {
            work.flags[size_t(i)] = ascii[unit];
            if (unit == u'\t') {
                work.tabs.push_back(i);
            }
            ++i;
            continue;
        }
        qint32 units = 1;
        const char32_t cp = codePointAt(text, i, &units);
        const CharacterProperties::Entry properties = CharacterProperties::of(cp);
        work.flags[size_t(i)] = flagsOf(cp, properties);
        if (units == 2) {
            work.flags[size_t(i + 1)] = Trail;
        }
        if (simpleClusters &&
            (units == 2 || QChar::isSurrogate(text.at(i).unicode()) || !properties.simpleCluster)) {
            simpleClusters = false;
        }
        if (!hasRightToLeft_ && isStrongRightToLeftUnit(text.at(i).unicode())) {
            hasRightToLeft_ = true;
        }
        i += units;
    }
    if (length > 0) {
        work.flags[0] |= ClusterStart;
    }
    if (simpleClusters) {
        // Clusters of one code point each, CR LF being one cluster.
        for (qint32 i = 1; i < length; ++i) {
            if (text.at(i) != QLatin1Char('\n') || text.at(i - 1) != QLatin1Char('\r')) {
                work.flags[size_t(i)] |= ClusterStart;
            }
        }
        return;
    }
    BreakIterators& iterators = threadBreakIterators();
    forEachBoundary(iterators.character.get(), text, [&](int32_t position, int32_t) {
        if (position < length) {
            work.flags[size_t(position)] |= ClusterStart;
        }
    });
}

void ShapedParagraph::findBreaks() {
    Work& work = *work_;
    const qint32 length = this->length();
    if (!findSimpleBreaks()) {
        work.breaks.clear();
        forEachBoundary(
            threadBreakIterators().line.get(), input_.text, [&](int32_t position, int32_t status) {
                const bool hard = status >= UBRK_LINE_HARD && status < UBRK_LINE_HARD_LIMIT;
                work.breaks.push_back(Break{position, hard || position == length});
            });
    }
    if (work.breaks.empty() || work.breaks.back().position != length) {
        work.breaks.push_back(Break{length, true});
    }
    work.breaks.back().mandatory = true;
    for (const Break& lineBreak : work.breaks) {
        if (lineBreak.mandatory) {
            work.mandatory.push_back(lineBreak.position);
        }
    }
}

bool ShapedParagraph::findSimpleBreaks() {
    Work& work = *work_;
    // The line-break classes this handles, by the rules of the Unicode line breaking algorithm
    // that concern them; a paragraph with any other character goes to ICU.
    enum Kind {
        None,
        Alphabetic,
        Numeric,
        Ideograph,
        Space,
        Infix,
        Close,
        CloseParenthesis,
        Exclamation,
        Quote,
        Open,
        Hyphen,
        After
    };
    const QString& text = input_.text;
    const qint32 length = this->length();
    qint32 end = length;
    // The paragraph's own separator, last: no break before it, a mandatory one after it.
    if (end > 0 && (text.at(end - 1) == QLatin1Char('\n') ||
                    text.at(end - 1) == QLatin1Char('\r') || text.at(end - 1) == QChar(0x2029))) {
        --end;
        if (end > 0 && text.at(end) == QLatin1Char('\n') && text.at(end - 1) == QLatin1Char('\r')) {
            --end;
        }
    }
    if (end == 0) {
        return false;
    }
    Kind previous = None;
    bool spaced = false;
    // The previous character is a hyphen that starts a word (a minus sign or a prefix): it
    // stays with the letter after it.
    bool wordHyphen = false;
    for (qint32 i = 0; i < end; ++i) {
        const char16_t unit = text.at(i).unicode();
        const CharacterProperties::Entry properties = CharacterProperties::of(unit);
        Kind kind = None;
        switch (properties.lineBreak) {
        case U_LB_ALPHABETIC:
            kind = Alphabetic;
            break;
        case U_LB_NUMERIC:
            kind = Numeric;
            break;
        case U_LB_IDEOGRAPHIC:
            kind = Ideograph;
            break;
        case U_LB_SPACE:
            kind = Space;
            break;
        case U_LB_INFIX_NUMERIC:
            kind = Infix;
            break;
        case U_LB_CLOSE_PUNCTUATION:
            kind = Close;
            break;
        case U_LB_EXCLAMATION:
            kind = Exclamation;
            break;
        case U_LB_QUOTATION:
            kind = Quote;
            break;
        case U_LB_HYPHEN:
            kind = Hyphen;
            break;
        case U_LB_BREAK_AFTER:
            kind = After;
            break;
        // Brackets of East Asian width bind differently to letters; those go to ICU.
        case U_LB_OPEN_PUNCTUATION:
            if (properties.eastAsianWide) {
                return false;
            }
            kind = Open;
            break;
        case U_LB_CLOSE_PARENTHESIS:
            if (properties.eastAsianWide) {
                return false;
            }
            kind = CloseParenthesis;
            break;
        default:
            return false;
        }
        if (QChar::isSurrogate(unit)) {
            return false;
        }
        if (kind == Space) {
            spaced = true;
            continue;
        }
        if (i > 0) {
            // Never before closing punctuation, exclamation or infix separators (but after
            // spaces before an infix separator that starts a number), nor after an opening
            // bracket and its spaces, nor between a quotation mark, its spaces and an opening
            // bracket; after spaces anywhere else. Without spaces, never around quotation
            // marks, before hyphens and dashes that break after, inside runs of letters and
            // numbers (with infix separators between them, a hyphen before a number), nor
            // between letters or numbers and brackets.
            const bool numberStart =
                spaced && kind == Infix && i + 1 < end &&
                CharacterProperties::of(text.at(i + 1).unicode()).lineBreak == U_LB_NUMERIC;
            const bool letterOrNumber = kind == Alphabetic || kind == Numeric;
            const bool before = kind == Close || kind == CloseParenthesis || kind == Exclamation ||
                                (kind == Infix && !numberStart) || previous == Open ||
                                (previous == Quote && kind == Open && spaced);
            const bool joined =
                kind == Quote || previous == Quote || kind == Hyphen || kind == After ||
                ((previous == Alphabetic || previous == Numeric || previous == Infix) &&
                 letterOrNumber) ||
                (previous == Hyphen && kind == Numeric) ||
                ((previous == Alphabetic || previous == Numeric) && kind == Open) ||
                (previous == CloseParenthesis && letterOrNumber) ||
                (wordHyphen && kind == Alphabetic);
            if (!before && (spaced || !joined)) {
                work.breaks.push_back(Break{i, false});
            }
        }
        wordHyphen = (kind == Hyphen || unit == 0x2010) &&
                     (previous == None || (spaced && previous != Open));
        previous = kind;
        spaced = false;
    }
    work.breaks.push_back(Break{length, true});
    return true;
}

void ShapedParagraph::resolveLevels(std::vector<std::uint8_t>& levels) {
    const qint32 length = this->length();
    levels.assign(size_t(length), 0);
    const bool rightToLeftBase = input_.direction == WritingDirection::RightToLeft;
    if (!hasRightToLeft_ && !rightToLeftBase) {
        baseLevel_ = 0;
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_openSized(length, 0, &status);
    UBiDiLevel paragraphLevel = UBIDI_DEFAULT_LTR;
    if (input_.direction == WritingDirection::LeftToRight) {
        paragraphLevel = 0;
    } else if (rightToLeftBase) {
        paragraphLevel = 1;
    }
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(input_.text.utf16()), length, paragraphLevel,
                  nullptr, &status);
    if (U_SUCCESS(status)) {
        baseLevel_ = ubidi_getParaLevel(bidi);
        const UBiDiLevel* resolved = ubidi_getLevels(bidi, &status);
        if (U_SUCCESS(status) && resolved != nullptr) {
            std::copy(resolved, resolved + length, levels.begin());
            hasRightToLeft_ = true;
        }
    }
    ubidi_close(bidi);
}

void ShapedParagraph::buildItems(const std::vector<std::uint8_t>& levels) {
    const QString& text = input_.text;
    const qint32 length = this->length();
    if (length == 0) {
        return;
    }
    // Fonts per code point: the run's font, or a fallback face for what it lacks.
    std::vector<Font> fonts;
    const auto slotOf = [&fonts](const Font& font) {
        for (size_t i = 0; i < fonts.size(); ++i) {
            if (fonts[i] == font) {
                return qint32(i);
            }
        }
        fonts.push_back(font);
        return qint32(fonts.size() - 1);
    };

    // Whether the run's font maps each ASCII character (-1: not asked yet), since most of a
    // Latin book is ASCII.
    std::array<std::int8_t, 128> asciiMapped{};
    const auto runMaps = [&asciiMapped](const Font& font, char32_t cp) {
        if (cp >= 128) {
            return font.glyphForCodePoint(cp) != 0;
        }
        if (asciiMapped[cp] < 0) {
            asciiMapped[cp] = font.glyphForCodePoint(cp) != 0 ? 1 : 0;
        }
        return asciiMapped[cp] != 0;
    };

    size_t runIndex = 0;
    qint32 baseSlot = -1;
    qint32 fallbackSlot = -1;
    qint32 previousSlot = -1;
    Item current;
    qint32 currentSlot = -1;
    UScriptCode currentScript = USCRIPT_INVALID_CODE;
    const auto flush = [&](qint32 end) {
        if (end > current.start) {
            current.end = end;
            current.font = fonts[size_t(currentSlot)];
            current.script = std::uint32_t(
                hbScript(currentScript == USCRIPT_INVALID_CODE ? USCRIPT_COMMON : currentScript));
            items_.push_back(current);
        }
    };
    for (qint32 i = 0; i < length;) {
        while (runIndex + 1 < input_.runs.size() && input_.runs[runIndex].end <= i) {
            ++runIndex;
            baseSlot = -1;
        }
        const StyleRun& run = input_.runs[runIndex];
        if (baseSlot < 0) {
            baseSlot = slotOf(run.font);
            fallbackSlot = -1;
            previousSlot = baseSlot;
            asciiMapped.fill(-1);
        }
        qint32 units = 1;
        const char32_t cp = codePointAt(text, i, &units);
        const CharacterClass kind = characterClass(cp);
        qint32 slot = baseSlot;
        if (!run.delegated) {
            if (kind.followsPrevious) {
                slot = previousSlot;
            } else if (!runMaps(run.font, cp) && !kind.control) {
                if (fallbackSlot >= 0 && fonts[size_t(fallbackSlot)].glyphForCodePoint(cp) != 0) {
                    slot = fallbackSlot;
                } else if (auto fallback = run.font.fallbackFor(cp)) {
                    slot = fallbackSlot = slotOf(*fallback);
                }
            }
        }
        previousSlot = slot;
        // Common and inherited characters (spaces, punctuation, marks) join any script.
        const UScriptCode script = run.delegated ? USCRIPT_COMMON : kind.script;
        const bool joinsAny = script == USCRIPT_COMMON || script == USCRIPT_INHERITED;
        const std::uint8_t level = levels[size_t(i)];
        const bool scriptChanges =
            !joinsAny && currentScript != USCRIPT_INVALID_CODE && currentScript != script;
        if (currentSlot < 0 || current.styleRun != qint32(runIndex) || current.level != level ||
            currentSlot != slot || scriptChanges) {
            flush(i);
            current = Item{};
            current.start = i;
            current.end = i;
            current.level = level;
            current.styleRun = qint32(runIndex);
            current.delegated = run.delegated;
            currentSlot = slot;
            currentScript = USCRIPT_INVALID_CODE;
        }
        if (!joinsAny && currentScript == USCRIPT_INVALID_CODE) {
            currentScript = script;
        }
        i += units;
    }
    flush(length);
}

void ShapedParagraph::shapeRange(const Item& item, qint32 start, qint32 end,
                                 std::vector<Glyph>& glyphs) const {
    const StyleRun& run = input_.runs[size_t(item.styleRun)];
    const size_t first = glyphs.size();
    if (item.delegated) {
        for (qint32 i = start; i < end; ++i) {
            if (!has(i, Trail)) {
                glyphs.push_back(Glyph{0, i, run.delegateWidth, 0, 0});
            }
        }
        if (item.isRightToLeft()) {
            std::reverse(glyphs.begin() + std::ptrdiff_t(first), glyphs.end());
        }
        return;
    }
    if (item.isRightToLeft()) {
        appendShaped(item, start, end, glyphs);
    } else if (const FontFace::WordShaping words =
                   item.font.face()->wordShapingAfterSetting(end - start);
               words != FontFace::WordShaping::Whole && item.font.features().empty() &&
               WordShapes::scriptShapesWordsApart(hb_script_t(item.script))) {
        // Word by word within the pieces the whole stretch would be shaped in.
        const bool withNext = words == FontFace::WordShaping::WithNextCharacter;
        const QString& text = input_.text;
        qint32 units = 0;
        for (qint32 piece = start; piece < end;) {
            const qint32 pieceTo = pieceEnd(piece, end);
            for (qint32 from = piece; from < pieceTo;) {
                qint32 to = wordEnd(from, pieceTo);
                FontFace::SpaceBefore next = FontFace::SpaceBefore::Untouched;
                if (withNext && to < pieceTo) {
                    next = text.at(from) == u' '
                               ? FontFace::SpaceBefore::Unknown
                               : item.font.face()->spaceBefore(
                                     item.font.glyphForCodePoint(codePointAt(text, to, &units)));
                }
                if (next == FontFace::SpaceBefore::Unknown &&
                    to - from <= WordShapes::kLongestWord) {
                    // The glyph after the word's spaces may not be the next character's own,
                    // or what stands before them is not in the word: the word is shaped with
                    // the next word and its own glyphs kept.
                    appendShaped(item, from, wordEnd(to, pieceTo), glyphs, to);
                } else if (to - from <= WordShapes::kLongestWord) {
                    appendWord(item, from, to, next == FontFace::SpaceBefore::SetByGlyph, glyphs);
                } else {
                    // A long word is shaped on its own, with the rest of the piece when its
                    // trailing space is kerned against what follows.
                    to = withNext ? pieceTo : to;
                    appendShaped(item, from, to, glyphs);
                }
                from = to;
            }
            piece = pieceTo;
        }
    } else {
        for (qint32 from = start; from < end;) {
            const qint32 to = pieceEnd(from, end);
            appendShaped(item, from, to, glyphs);
            from = to;
        }
    }
    if (run.kern != 0) {
        // The extra advance goes once per cluster, after its logically last glyph.
        const bool rtl = item.isRightToLeft();
        for (size_t i = first; i < glyphs.size(); ++i) {
            const size_t neighbour = rtl ? i - 1 : i + 1;
            const bool lastOfCluster =
                rtl ? (i == first || glyphs[neighbour].cluster != glyphs[i].cluster)
                    : (neighbour == glyphs.size() ||
                       glyphs[neighbour].cluster != glyphs[i].cluster);
            if (lastOfCluster && !has(glyphs[i].cluster, Control)) {
                glyphs[i].advance += run.kern;
            }
        }
    }
}

qint32 ShapedParagraph::pieceEnd(qint32 from, qint32 end) const {
    if (end - from <= kShapingPiece) {
        return end;
    }
    // After a space, before a character that starts a cluster of its own and is no space:
    // HarfBuzz sets the words on either side as it would in one piece.
    const QString& text = input_.text;
    for (qint32 at = from + kShapingPiece; at < end; ++at) {
        const QChar c = text.at(at);
        if (text.at(at - 1) == u' ' && c != u' ' && has(at, ClusterStart) && c.isLetterOrNumber() &&
            c.unicode() < 0x80) {
            return at;
        }
    }
    return end;
}

qint32 ShapedParagraph::wordEnd(qint32 from, qint32 end) const {
    // After the spaces that end a word, where a cluster of its own starts: the face sets no
    // space in any substitution or positioning, so the words on either side shape as in one
    // piece.
    const QString& text = input_.text;
    for (qint32 at = from + 1; at < end; ++at) {
        if (text.at(at - 1) == u' ' && text.at(at) != u' ' && has(at, ClusterStart)) {
            return at;
        }
    }
    return end;
}

void ShapedParagraph::appendWord(const Item& item, qint32 start, qint32 end, bool withNext,
                                 std::vector<Glyph>& glyphs) const {
    const std::span<const WordShapes::Glyph> word =
        WordShapes::shaped(item.font, hb_script_t(item.script), input_.text, start, end, withNext);
    const double scale = item.font.scale();
    if (const size_t needed = glyphs.size() + word.size(); needed > glyphs.capacity()) {
        glyphs.reserve(std::max(needed, glyphs.capacity() * 2));
    }
    for (const WordShapes::Glyph& shaped : word) {
        appendGlyph(item,
                    Glyph{shaped.id, shaped.cluster + start, shaped.advance * scale,
                          float(shaped.dx * scale), float(-shaped.dy * scale)},
                    glyphs);
    }
}

void ShapedParagraph::appendGlyph(const Item& item, const Glyph& glyph,
                                  std::vector<Glyph>& glyphs) const {
    if (has(glyph.cluster, Control)) {
        glyphs.push_back(Glyph{item.font.glyphForCodePoint(U' '), glyph.cluster, 0, 0, 0});
    } else {
        glyphs.push_back(glyph);
    }
}

void ShapedParagraph::appendShaped(const Item& item, qint32 start, qint32 end,
                                   std::vector<Glyph>& glyphs, qint32 keptEnd) const {
    hb_buffer_t* buffer = threadBuffer();
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(input_.text.utf16()),
                        int(input_.text.size()), unsigned(start), int(end - start));
    hb_buffer_set_direction(buffer, item.isRightToLeft() ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, hb_script_t(item.script));
    hb_buffer_set_language(buffer, hb_language_get_default());
    const auto& features = item.font.features();
    hb_shape(item.font.shapingFont(), buffer, features.data(), unsigned(features.size()));
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    const double scale = item.font.scale();
    // Room grows by doubling, also when a stretch comes in many pieces.
    if (const size_t needed = glyphs.size() + count; needed > glyphs.capacity()) {
        glyphs.reserve(std::max(needed, glyphs.capacity() * 2));
    }
    for (unsigned i = 0; i < count; ++i) {
        if (qint32(infos[i].cluster) >= keptEnd) {
            continue;
        }
        appendGlyph(item,
                    Glyph{infos[i].codepoint, qint32(infos[i].cluster),
                          positions[i].x_advance * scale, float(positions[i].x_offset * scale),
                          float(-positions[i].y_offset * scale)},
                    glyphs);
    }
    releaseLongThreadBuffer(count);
}

std::vector<ShapedParagraph::Glyph> ShapedParagraph::reshape(const Item& item, qint32 start,
                                                             qint32 end) const {
    std::vector<Glyph> glyphs;
    shapeRange(item, std::max(start, item.start), std::min(end, item.end), glyphs);
    return glyphs;
}

void ShapedParagraph::shapeItem(Item& item) {
    const StyleRun& run = input_.runs[size_t(item.styleRun)];
    item.glyphStart = qint32(work_->glyphs.size());
    shapeRange(item, item.start, item.end, work_->glyphs);
    item.glyphEnd = qint32(work_->glyphs.size());
    if (item.delegated) {
        item.ascent = run.delegateAscent;
        item.descent = run.delegateDescent;
        item.leading = 0;
        return;
    }
    item.ascent = item.font.ascent();
    item.descent = item.font.descent();
    item.leading = item.font.leading();
    item.hyphenGlyph = item.font.glyphForCodePoint(U'-');
    item.hyphenAdvance = item.hyphenGlyph == 0 ? 0 : item.font.advanceOfGlyph(item.hyphenGlyph);
}

void ShapedParagraph::sumAdvances() {
    const qint32 length = this->length();
    // Each code unit's advance goes to the slot after it, then the slots become running sums.
    std::vector<double>& prefix = work_->prefix;
    prefix.assign(size_t(length) + 1, 0);
    for (const Glyph& glyph : work_->glyphs) {
        if (glyph.cluster >= 0 && glyph.cluster < length) {
            prefix[size_t(glyph.cluster) + 1] += glyph.advance;
        }
    }
    for (qint32 i = 0; i < length; ++i) {
        prefix[size_t(i) + 1] += prefix[size_t(i)];
    }
}

void ShapedParagraph::viewWork() {
    const Work& work = *work_;
    glyphs_ = work.glyphs;
    flags_ = work.flags;
    prefix_ = work.prefix;
    tabs_ = work.tabs;
    breaks_ = work.breaks;
    mandatory_ = work.mandatory;
}

namespace {

// Copies a built array into the block at `offset` (advanced past it) and views the copy.
template <class T>
void moveInto(const std::vector<T>& from, std::byte* block, size_t& offset,
              std::span<const T>& view) {
    T* to = reinterpret_cast<T*>(block + offset);
    std::copy(from.begin(), from.end(), to);
    view = std::span<const T>(to, from.size());
    offset += from.size() * sizeof(T);
}

template <class T>
size_t bytesOf(const std::vector<T>& vector) {
    return vector.size() * sizeof(T);
}

// What the heap adds to each allocation, about.
constexpr qsizetype kAllocationOverhead = 16;

} // namespace

// A cached paragraph lives long: its arrays go into one block of the shaping arena, in falling
// order of alignment, and the vectors that grew while shaping are let go.
void ShapedParagraph::settleMemory() {
    viewWork();
    const Work& work = *work_;
    const size_t bytes = bytesOf(work.glyphs) + bytesOf(work.prefix) + bytesOf(work.breaks) +
                         bytesOf(work.tabs) + bytesOf(work.mandatory) + bytesOf(work.flags);
    // A very long paragraph keeps the arrays it was built in: a copy would take twice their
    // memory at once, and arrays this large are mappings of their own, which leave no holes
    // in the heap when they go.
    constexpr size_t kKeptWorkBytes = 4 * 1024 * 1024;
    if (bytes < kKeptWorkBytes) {
        storage_ = ShapingArena::shared().allocate(bytes);
        size_t offset = 0;
        std::byte* block = storage_.data();
        moveInto(work.glyphs, block, offset, glyphs_);
        moveInto(work.prefix, block, offset, prefix_);
        moveInto(work.breaks, block, offset, breaks_);
        moveInto(work.tabs, block, offset, tabs_);
        moveInto(work.mandatory, block, offset, mandatory_);
        moveInto(work.flags, block, offset, flags_);
        work_.reset();
    }
    items_.shrink_to_fit();
    // The paragraph, its shared pointer's count, its text, runs and items are on the heap.
    constexpr qsizetype kHeapAllocations = 5;
    memoryCost_ = qsizetype(sizeof(*this)) + qsizetype(work_ ? bytes : storage_.size()) +
                  input_.text.capacity() * qsizetype(sizeof(QChar)) +
                  qsizetype(input_.runs.capacity() * sizeof(StyleRun)) +
                  qsizetype(items_.capacity() * sizeof(Item)) +
                  kHeapAllocations * kAllocationOverhead;
}

qint32 ShapedParagraph::itemAt(qint32 index) const {
    const auto after = std::upper_bound(items_.begin(), items_.end(), index,
                                        [](qint32 i, const Item& item) { return i < item.start; });
    return std::max<qint32>(0, qint32(after - items_.begin()) - 1);
}

bool ShapedParagraph::hasTabs(qint32 start, qint32 end) const {
    const auto tab = std::lower_bound(tabs_.begin(), tabs_.end(), start);
    return tab != tabs_.end() && *tab < end;
}

double ShapedParagraph::penAfter(qint32 start, qint32 end, double x,
                                 const ParagraphStyle& style) const {
    auto tab = std::lower_bound(tabs_.begin(), tabs_.end(), start);
    qint32 position = start;
    for (; tab != tabs_.end() && *tab < end; ++tab) {
        x += advances(position, *tab);
        x += tabAdvance(*tab, end, x, style);
        position = *tab + 1;
    }
    return x + advances(position, end);
}

double ShapedParagraph::tabAdvance(qint32 tab, qint32 end, double x,
                                   const ParagraphStyle& style) const {
    const auto next = std::upper_bound(tabs_.begin(), tabs_.end(), tab);
    const qint32 followingEnd = next != tabs_.end() && *next < end ? *next : end;
    const double following = followingEnd > tab + 1 ? advances(tab + 1, followingEnd) : 0.0;
    return style.tabAdvance(x, following);
}

qint32 ShapedParagraph::mandatoryBreakAfter(qint32 index) const {
    const auto found = std::upper_bound(mandatory_.begin(), mandatory_.end(), index);
    return found == mandatory_.end() ? length() : *found;
}

qint32 ShapedParagraph::clusterStartAtOrBefore(qint32 index) const {
    while (index > 0 && index < length() && !has(index, ClusterStart)) {
        --index;
    }
    return index;
}

qint32 ShapedParagraph::nextClusterBoundary(qint32 index) const {
    ++index;
    while (index < length() && !has(index, ClusterStart)) {
        ++index;
    }
    return std::min(index, length());
}

qint32 ShapedParagraph::contentEnd(qint32 start, qint32 end) const {
    while (end > start && has(end - 1, Space)) {
        --end;
    }
    return end;
}

} // namespace platform
