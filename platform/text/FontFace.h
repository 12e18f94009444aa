#pragma once
// One face of a font file (or of font data), loaded once and shared by every Font of any size:
// its names, traits and metrics in font units, a HarfBuzz font for shaping and the bytes that
// QRawFont draws from.

#include "platform/text/FontDescriptor.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QPainterPath>
#include <QtGui/QRawFont>

#include <cstdint>
#include <memory>
#include <optional>

struct hb_font_t;
struct hb_face_t;

namespace platform {

class NominalGlyphMap;

class FontFace {
public:
    // Loads face `index` of a font file. Installed files are loaded once per process and the
    // same face is answered again; nothing when the file is unreadable or holds no such face.
    static std::shared_ptr<const FontFace> fromFile(const QString& path, int index = 0);
    // Makes the next fromFile() of `path` read the file anew when it was replaced or rewritten
    // since it was loaded (a book unpacked again into the same place); faces in use keep the
    // old file's data.
    static void forgetFileIfChanged(const QString& path);
    // A face made from font bytes (a book's embedded font); a fresh face every call; nothing
    // when the bytes are no font FreeType can read.
    static std::shared_ptr<const FontFace> fromData(const QByteArray& data, int index = 0);
    // Number of faces in a file or in bytes (1 for a plain TTF/OTF, more for a collection).
    static int faceCount(const QString& path);
    static int faceCountInData(const QByteArray& data);

    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // A number unique to this face within the process; keys shaping caches.
    std::uint64_t id() const;

    QString familyName() const;     // typographic family (name ID 16, else ID 1)
    QString postScriptName() const; // name ID 6
    QString styleName() const;
    QString fullName() const;
    QString filePath() const; // empty for faces made from data
    int faceIndex() const;
    // Every family name in the name table (all languages), typographic ones first.
    QList<QString> allFamilyNames() const;

    std::uint32_t symbolicTraits() const; // FontTrait bits, style class in the top bits
    int weight() const;                   // OS/2 weight class
    double italicAngle() const;           // degrees from the post table, negative leans right
    double slant() const;                 // normalised: −italicAngle / 30

    // Metrics in font units.
    int unitsPerEm() const;
    int ascender() const;          // hhea ascender (positive)
    int descender() const;         // hhea descender (positive, below the baseline)
    int lineGap() const;           // hhea line gap
    int capHeight() const;         // OS/2, else the height of "H"
    int xHeight() const;           // OS/2, else the height of "x"
    int underlinePosition() const; // post table, negative below the baseline
    int underlineThickness() const;

    // How text in this face may be shaped word by word, cut after spaces, with the same
    // glyphs and positions as in one piece. Found on first use and kept.
    enum class WordShaping {
        // Only in one piece: the space glyph takes part in substitutions or in positionings
        // that look further than the next glyph, is a mark, or the face has older kerning or
        // morphing tables HarfBuzz would apply instead.
        Whole,
        // Each word on its own: the space glyph takes part in no lookup.
        Apart,
        // Each word with the character after it: the space glyph is only kerned against the
        // glyph after it (pair positionings that move the first glyph of a pair alone) or
        // replaced by the glyphs just before and after it, so a word's trailing space depends
        // on the next word's first character (spaceBefore).
        WithNextCharacter,
    };
    WordShaping wordShaping() const;
    // wordShaping() once the face has set kUnitsBeforeWords code units of text, counting
    // `units` more now; Whole before: a word shaped on its own costs more than in its paragraph
    // until words come again, and finding how the face shapes them costs too.
    static constexpr qint64 kUnitsBeforeWords = 65536;
    WordShaping wordShapingAfterSetting(qint64 units) const;
    // What a character's nominal glyph does to a space before it, in a face whose words shape
    // with the next character: nothing, whatever the glyph becomes; the glyph sets it and stays
    // itself; or it may become a glyph that sets it otherwise.
    enum class SpaceBefore { Untouched, SetByGlyph, Unknown };
    SpaceBefore spaceBefore(std::uint32_t glyph) const;

    // OpenType feature tags the face offers in GSUB or GPOS.
    const QList<QByteArray>& featureTags() const;
    bool hasFeature(const QByteArray& tag) const;

    // Nominal glyph for a code point, 0 when the face does not cover it. Answered from pages of
    // the character map kept by the face, for text set in it.
    std::uint32_t glyphForCodePoint(char32_t codePoint) const;
    // Whether the face maps a code point, read from the font without keeping pages (fallback
    // searches ask this of many faces that never set any text).
    bool covers(char32_t codePoint) const;
    // Horizontal advance of a glyph in font units.
    int glyphAdvance(std::uint32_t glyph) const;
    // A glyph's outline in font units, y growing downwards, origin on the baseline.
    QPainterPath glyphPathInUnits(std::uint32_t glyph) const;

    // The face's HarfBuzz font at scale = units per em (positions come out in font units),
    // immutable and shared, safe to shape with from any thread. Owned by the face.
    hb_font_t* hbFont() const;
    // The font to shape with: hbFont() with its glyph lookups answered from the kept pages of
    // the character map. Same positions as hbFont().
    hb_font_t* shapingFont() const;
    hb_face_t* hbFace() const;

    // A QRawFont of this very face at a pixel size (1 point = 1 pixel), without hinting, for
    // QPainter::drawGlyphRun. Made from the face's own bytes (a face of a collection is cut
    // out into a font of its own first). Each thread gets fonts of its own, kept for it: use the
    // font on the thread that asked for it.
    QRawFont rawFont(double pixelSize) const;

    // The description of this face (concrete), at the given size.
    FontDescriptor descriptor(double pointSize = 0) const;

    class Data;

private:
    const NominalGlyphMap& glyphMap() const;
    explicit FontFace(std::unique_ptr<Data> data);
    std::unique_ptr<Data> d_;
};

} // namespace platform
