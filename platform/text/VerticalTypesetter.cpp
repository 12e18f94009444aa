/*
 * Cuts the string at hard breaks into paragraphs and prepares each one in the constructor:
 * characters are grouped into segments of one font and orientation, the segments are shaped, and
 * spaces, clusters and break opportunities are flagged. Asking for columns then only measures,
 * using running sums of the advances, and copies out the glyphs that fall in each column. The same
 * typesetter can therefore serve different heights without shaping again. Positions within a
 * paragraph are relative to its start and become string positions when a column is made.
 */
#include "platform/text/VerticalTypesetter.h"

#include "platform/text/TextAttributeNames.h"

#include <QtCore/QTextBoundaryFinder>

#include <hb.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

// Lengths are differences of summed doubles, so text that fills the height exactly could come out
// a hair too long and break early without this slack.
constexpr double kFitTolerance = 1e-4;
constexpr hb_tag_t kVerticalAlternates = HB_TAG('v', 'e', 'r', 't');

const Font& defaultFont() {
    static const Font font = *Font::systemFont(12);
    return font;
}

// Characters that end a paragraph (a carriage return followed by a line feed ends it once).
bool isHardBreak(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) ||
           c == QChar(0x2029);
}

// Whether a character lies sideways in vertical text (Latin letters, digits, most symbols) rather
// than standing upright (CJK, full-width forms, and the punctuation whose vertical forms the
// font's alternates give).
bool liesSideways(char32_t codePoint) {
    return u_getIntPropertyValue(UChar32(codePoint), UCHAR_VERTICAL_ORIENTATION) == U_VO_ROTATED;
}

// Tabs and other control characters draw nothing and take no room.
bool isControl(char32_t codePoint) {
    return u_charType(UChar32(codePoint)) == U_CONTROL_CHAR;
}

// Marks, joiners and variation selectors take the font and orientation of what they follow.
bool followsPrevious(char32_t codePoint) {
    const std::int8_t type = u_charType(UChar32(codePoint));
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK ||
           type == U_COMBINING_SPACING_MARK || codePoint == 0x200D ||
           u_hasBinaryProperty(UChar32(codePoint), UCHAR_VARIATION_SELECTOR);
}

// Null stands both for no font and for an invalid one, so callers need a single test before they
// fall back to the default font.
const Font* fontIn(const AttributeMap& attributes) {
    const auto found = attributes.find(TextAttributeName::font);
    const Font* font = found == attributes.end() ? nullptr : found->second.font();
    return font != nullptr && font->isValid() ? font : nullptr;
}

struct BufferDeleter {
    void operator()(hb_buffer_t* buffer) const { hb_buffer_destroy(buffer); }
};

} // namespace

// A stretch of text up to a hard break, with what is needed to cut it into columns. The sums and
// flags have one entry more than the text has code units, so the position just after the last
// character can be asked about too.
struct VerticalTypesetter::Paragraph {
    enum Flag : std::uint8_t {
        Space = 0x1,
        ClusterStart = 0x2,
        BreakBefore = 0x4,
    };

    struct Glyph {
        std::uint32_t id = 0;
        qint32 cluster = 0; // paragraph index of the first code unit of its cluster
        double advance = 0; // along the column for upright glyphs, along the run when sideways
        double dx = 0;      // offsets from the pen in points, y down
        double dy = 0;
    };

    // Neighbouring characters that share font, orientation and attributes, and so can go through
    // one shaping call. Segments follow the text in order and do not overlap.
    struct Segment {
        qint32 start = 0;
        qint32 end = 0;
        Font font;
        bool sideways = false;
        AttributeMap attributes;
        std::vector<Glyph> glyphs; // in visual order
    };

    qsizetype start = 0;     // where the paragraph starts in the string
    qint32 length = 0;       // without its hard break
    qint32 breakLength = 0;  // code units of the hard break that ends it
    double emptyBreadth = 0; // the breadth of its column when it holds nothing
    QString text;            // without the hard break
    std::vector<Segment> segments;
    std::vector<double> prefix; // advance sums along the column, length + 1 entries
    std::vector<std::uint8_t> flags;

    bool has(qint32 index, Flag flag) const { return (flags[size_t(index)] & flag) != 0; }
    // With sums {0, 12, 24, 36}, advances(1, 3) is 36 - 12 = 24. Any stretch is measured by one
    // subtraction, without visiting its glyphs.
    double advances(qint32 from, qint32 to) const {
        return prefix[size_t(to)] - prefix[size_t(from)];
    }
    // Steps back over white space at the end of the stretch. If it is all white space the result
    // is `from`, and its content length is 0.
    qint32 contentEnd(qint32 from, qint32 to) const {
        while (to > from && has(to - 1, Space)) {
            --to;
        }
        return to;
    }

    void segment(const AttributedString& string);
    void shape();
    void analyse();
};

// Walks the attribute runs one code point at a time, choosing font and orientation for each, and
// extends the last segment or opens a new one.
void VerticalTypesetter::Paragraph::segment(const AttributedString& string) {
    emptyBreadth = defaultFont().pointSize();
    // For an empty paragraph `start` is the position of its hard break, so a blank line takes its
    // breadth from the font set on the break itself.
    if (const Font* font = fontIn(string.attributesAt(start))) {
        emptyBreadth = font->pointSize();
    }
    string.enumerateAttributes(TextRange{start, length}, [&](const AttributeMap& attributes,
                                                             TextRange run, bool&) {
        const Font* runFont = fontIn(attributes);
        const Font& base = runFont != nullptr ? *runFont : defaultFont();
        // Kept for the rest of the attribute run, so a stretch of characters the base font lacks
        // looks up a face once, and again only when the kept face lacks a character.
        std::shared_ptr<const Font> fallback;
        const qint32 runEnd = qint32(run.end() - start);
        for (qint32 i = qint32(run.location - start); i < runEnd;) {
            // A surrogate pair counts as one character only when both halves lie in this attribute
            // run; otherwise each half is handled as a unit of its own.
            const qint32 units =
                text[i].isHighSurrogate() && i + 1 < runEnd && text[i + 1].isLowSurrogate() ? 2 : 1;
            const char32_t codePoint =
                units == 2 ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
            Font font = base;
            bool sideways = liesSideways(codePoint);
            // The preceding segment may belong to another attribute run. The mark then still takes
            // that segment's font and orientation, though the differing attributes open a new
            // segment for it.
            if (followsPrevious(codePoint) && !segments.empty() && segments.back().end == i) {
                font = segments.back().font;
                sideways = segments.back().sideways;
            } else if (!isControl(codePoint) && base.glyphForCodePoint(codePoint) == 0) {
                if (!fallback || fallback->glyphForCodePoint(codePoint) == 0) {
                    if (auto found = base.fallbackFor(codePoint)) {
                        fallback = std::move(found);
                    }
                }
                // When no face has the character the base font stays, and its missing glyph is
                // what gets shaped.
                if (fallback && fallback->glyphForCodePoint(codePoint) != 0) {
                    font = *fallback;
                }
            }
            // A Latin letter, another one and a Han character in one font that has them all give
            // two segments: sideways [0, 2) and upright [2, 3).
            if (segments.empty() || segments.back().end != i || segments.back().font != font ||
                segments.back().sideways != sideways || segments.back().attributes != attributes) {
                Segment next;
                next.start = i;
                next.end = i;
                next.font = font;
                next.sideways = sideways;
                next.attributes = attributes;
                segments.push_back(std::move(next));
            }
            i += units;
            segments.back().end = i;
        }
    });
}

// Shapes each segment in a buffer shared by all of them, stores the glyphs in points and turns
// their advances into the running sums.
void VerticalTypesetter::Paragraph::shape() {
    const std::unique_ptr<hb_buffer_t, BufferDeleter> buffer(hb_buffer_create());
    std::vector<double> advance(size_t(length), 0.0);
    for (Segment& segment : segments) {
        hb_buffer_t* raw = buffer.get();
        hb_buffer_clear_contents(raw);
        // The whole paragraph is passed with the segment marked as the part to shape. HarfBuzz can
        // then see the neighbouring characters, and the cluster values it returns are paragraph
        // indices.
        hb_buffer_add_utf16(raw, reinterpret_cast<const uint16_t*>(text.utf16()), int(text.size()),
                            unsigned(segment.start), int(segment.end - segment.start));
        // This must come before the direction is set: it finds the script the sideways branch asks
        // for, and the direction it guesses is replaced in both branches.
        hb_buffer_guess_segment_properties(raw);
        // A copy, since the upright branch adds to it and the font's own list must stay as it is.
        std::vector<hb_feature_t> features = segment.font.features();
        if (segment.sideways) {
            hb_buffer_set_direction(raw,
                                    hb_script_get_horizontal_direction(hb_buffer_get_script(raw)));
        } else {
            hb_buffer_set_direction(raw, HB_DIRECTION_TTB);
            hb_feature_t vert{};
            vert.tag = kVerticalAlternates;
            vert.value = 1;
            vert.start = HB_FEATURE_GLOBAL_START;
            vert.end = HB_FEATURE_GLOBAL_END;
            features.push_back(vert);
        }
        hb_shape(segment.font.hbFont(), raw, features.data(), unsigned(features.size()));
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(raw, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(raw, &count);
        const double scale = segment.font.scale();
        segment.glyphs.reserve(count);
        for (unsigned i = 0; i < count; ++i) {
            // The skipped glyph's advance is not booked either, which is why a tab takes no room.
            if (isControl(text.at(qsizetype(infos[i].cluster)).unicode())) {
                continue;
            }
            Glyph glyph;
            glyph.id = infos[i].codepoint;
            glyph.cluster = qint32(infos[i].cluster);
            // HarfBuzz measures y upwards: a downward advance is negative.
            glyph.advance =
                segment.sideways ? positions[i].x_advance * scale : -positions[i].y_advance * scale;
            glyph.dx = positions[i].x_offset * scale;
            glyph.dy = -positions[i].y_offset * scale;
            // A cluster's whole advance is booked on its first code unit. Adding by cluster rather
            // than by glyph order keeps the sums in text order even where the glyphs come in the
            // visual order of a right-to-left script.
            advance[size_t(glyph.cluster)] += glyph.advance;
            segment.glyphs.push_back(glyph);
        }
    }
    // Advances {12, 0, 6} give {0, 12, 12, 18}; the zero belongs to a unit inside the first
    // cluster.
    prefix.assign(size_t(length) + 1, 0.0);
    for (qint32 i = 0; i < length; ++i) {
        prefix[size_t(i) + 1] = prefix[size_t(i)] + advance[size_t(i)];
    }
}

void VerticalTypesetter::Paragraph::analyse() {
    // The boundary finders also report the end of the text, which is index `length`, so the flags
    // need that extra entry.
    flags.assign(size_t(length) + 1, 0);
    for (qint32 i = 0; i < length; ++i) {
        if (text[i].isSpace()) {
            flags[size_t(i)] |= Space;
        }
    }
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = clusters.position(); at >= 0; at = clusters.toNextBoundary()) {
        flags[size_t(at)] |= ClusterStart;
    }
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    // The finder stands at 0 to begin with, so moving on first leaves the paragraph's start
    // unmarked as a break opportunity.
    for (qsizetype at = lines.toNextBoundary(); at >= 0; at = lines.toNextBoundary()) {
        flags[size_t(at)] |= BreakBefore;
    }
    // The end counts as both kinds of boundary, so either walk in columnsOf can take the rest of
    // the paragraph.
    flags[size_t(length)] |= ClusterStart | BreakBefore;
}

VerticalTypesetter::VerticalTypesetter(AttributedString string)
    : string_(std::move(string)) {
    const QString& text = string_.string();
    qsizetype start = 0;
    // For "a\n\nb" the paragraphs start at 0, 2 and 3, the middle one empty. After a final break
    // `start` equals the size and the loop ends without another paragraph.
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !isHardBreak(text[end])) {
            ++end;
        }
        auto paragraph = std::make_unique<Paragraph>();
        paragraph->start = start;
        paragraph->length = qint32(end - start);
        paragraph->text = text.mid(start, end - start);
        if (end < text.size()) {
            const bool crlf = text[end] == QLatin1Char('\r') && end + 1 < text.size() &&
                              text[end + 1] == QLatin1Char('\n');
            paragraph->breakLength = crlf ? 2 : 1;
        }
        // Start, length and text must be set by now, and shaping needs the segments that this
        // first call builds.
        paragraph->segment(string_);
        paragraph->shape();
        paragraph->analyse();
        start = end + paragraph->breakLength;
        paragraphs_.push_back(std::move(paragraph));
    }
}

// Defined here, where Paragraph is complete, because the header only declares it and the owning
// pointers need the full type to delete it.
VerticalTypesetter::~VerticalTypesetter() = default;

std::vector<std::shared_ptr<const VerticalColumn>>
VerticalTypesetter::columns(double height) const {
    std::vector<std::shared_ptr<const VerticalColumn>> all;
    for (const auto& paragraph : paragraphs_) {
        auto columns = columnsOf(*paragraph, height);
        all.insert(all.end(), columns.begin(), columns.end());
    }
    return all;
}

// Fills columns greedily from the paragraph's start, each taking as much as fits. An empty
// paragraph still gives one column, so a blank line keeps its place.
std::vector<std::shared_ptr<const VerticalColumn>>
VerticalTypesetter::columnsOf(const Paragraph& paragraph, double height) const {
    std::vector<std::shared_ptr<const VerticalColumn>> columns;
    const qint32 length = paragraph.length;
    if (length == 0) {
        columns.push_back(makeColumn(paragraph, 0, 0));
        return columns;
    }
    const bool limited = height > 0;
    for (qint32 start = 0; start < length;) {
        qint32 end = length;
        if (limited) {
            // White space at the end is not counted: with a height of 36, three characters of 12
            // followed by a space still fit.
            const auto fits = [&](qint32 to) {
                return paragraph.advances(start, paragraph.contentEnd(start, to)) <=
                       height + kFitTolerance;
            };
            // The last line-break opportunity that fits; the advances only grow, so the walk
            // stops at the first that does not.
            qint32 best = -1;
            for (qint32 at = start + 1; at <= length; ++at) {
                if (!paragraph.has(at, Paragraph::BreakBefore)) {
                    continue;
                }
                if (!fits(at)) {
                    break;
                }
                best = at;
            }
            // The first cluster is taken without a test, so `end` always lies past `start` and the
            // outer loop moves on. A height of 10 with characters of 12 gives one character to a
            // column.
            if (best < 0) {
                // No opportunity fits: as many whole clusters as fit, at least one.
                for (qint32 at = start + 1; at <= length; ++at) {
                    if (!paragraph.has(at, Paragraph::ClusterStart)) {
                        continue;
                    }
                    if (best >= 0 && !fits(at)) {
                        break;
                    }
                    best = at;
                }
            }
            end = best;
        }
        columns.push_back(makeColumn(paragraph, start, end));
        start = end;
    }
    return columns;
}

// Builds the column for [start, end) with one piece for each segment that overlaps it, cutting
// segments that reach beyond.
std::shared_ptr<const VerticalColumn>
VerticalTypesetter::makeColumn(const Paragraph& paragraph, qint32 start, qint32 end) const {
    std::vector<VerticalColumn::Piece> pieces;
    double breadth = 0;
    for (const Paragraph::Segment& segment : paragraph.segments) {
        const qint32 from = std::max(segment.start, start);
        const qint32 to = std::min(segment.end, end);
        if (from >= to) {
            continue;
        }
        // The largest font size in the column sets its breadth: sizes 12 and 18 side by side give
        // 18.
        breadth = std::max(breadth, segment.font.pointSize());
        GlyphRun::Data data;
        data.font = segment.font;
        data.attributes = segment.attributes;
        data.stringRange = TextRange{paragraph.start + from, to - from};
        // How far down the column this piece begins. Upright glyphs have it added to their
        // positions, while a sideways piece carries it in its transform.
        const double top = paragraph.advances(start, from);
        double pen = 0;
        for (const Paragraph::Glyph& glyph : segment.glyphs) {
            // Glyphs are picked by cluster and keep their visual order; the pen starts at 0 for
            // each piece, so those left out leave no gap.
            if (glyph.cluster < from || glyph.cluster >= to) {
                continue;
            }
            data.glyphs.push_back(glyph.id);
            data.advances.push_back(glyph.advance);
            data.stringIndices.push_back(paragraph.start + glyph.cluster);
            // Upright glyphs stand in the column itself; sideways ones in the run's own
            // horizontal coordinates, turned into place by the piece's transform.
            data.positions.push_back(segment.sideways ? QPointF(pen + glyph.dx, glyph.dy)
                                                      : QPointF(glyph.dx, top + pen + glyph.dy));
            pen += glyph.advance;
        }
        VerticalColumn::Piece piece;
        piece.sideways = segment.sideways;
        if (segment.sideways) {
            data.ascent = segment.font.ascent();
            data.descent = segment.font.descent();
            data.leading = segment.font.leading();
            // A quarter turn clockwise ((x, y) to (-y, x)) with the middle of the run's ascent
            // and descent on the centre line.
            const double across = -(data.ascent - data.descent) / 2;
            piece.transform = QTransform(0, 1, -1, 0, across, top);
        } else {
            // Half the font size on either side of the centre line, so the two add up to the size.
            data.ascent = data.descent = segment.font.pointSize() / 2;
        }
        piece.run = std::make_shared<const GlyphRun>(std::move(data));
        pieces.push_back(std::move(piece));
    }
    // No segment overlaps an empty paragraph's column, so its breadth comes from the font found at
    // its start.
    if (breadth == 0) {
        breadth = paragraph.emptyBreadth;
    }
    // One distance from the column's top for each code unit. A later unit of a cluster already has
    // the cluster's advance behind it: a surrogate pair of 12 at the top gives 0 and 12.
    std::vector<double> offsets;
    offsets.reserve(size_t(end - start));
    for (qint32 i = start; i < end; ++i) {
        offsets.push_back(paragraph.advances(start, i));
    }
    const double length = paragraph.advances(start, end);
    // The length includes white space at the end, and this is its share: three characters of 12
    // and a space of 6 give 42 and 6.
    const double trailing = paragraph.advances(paragraph.contentEnd(start, end), end);
    // Only the paragraph's last column takes in the hard break, so the ranges follow one another
    // without gaps. "ab\r\n" in one column has a range of 4 units but only 2 offsets.
    const qint32 breakUnits = end == paragraph.length ? paragraph.breakLength : 0;
    const TextRange range{paragraph.start + start, end - start + breakUnits};
    return std::make_shared<const VerticalColumn>(range, std::move(pieces), std::move(offsets),
                                                  length, trailing, breadth);
}

} // namespace platform
