#pragma once
// A font: one face at one point size, with an optional synthetic oblique shear and OpenType
// features to switch on. A cheap, copyable value; fonts are equal when they describe the same
// face, size, shear and features. Every const member is safe to call from several threads.

#include "platform/text/FontDescriptor.h"
#include "platform/text/FontFace.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QPainterPath>
#include <QtGui/QRawFont>
#include <QtGui/QTransform>

#include <hb.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class Font {
public:
    // The shear a synthetic oblique face gets (x moves by 0.25 of the height above the baseline).
    static constexpr double kSyntheticObliqueShear = 0.25;
    // How far a synthetic bold face's glyphs are thickened sideways, in ems: what a bold
    // weight adds to a regular one's stems, drawn without changing any advance.
    static constexpr double kSyntheticBoldStrength = 1.0 / 24;

    // An invalid font (no face); isValid() is false and every metric is 0.
    Font() = default;
    Font(std::shared_ptr<const FontFace> face, double pointSize, double shear = 0,
         QList<QByteArray> featureTags = {});

    // The face with that PostScript name (registered faces first, then installed ones; a full
    // name is accepted too); nothing when no such face exists.
    static std::optional<Font> withName(const QString& postScriptName, double pointSize);
    // The best face for the descriptor (see FontMatcher); nothing when none matches.
    static std::optional<Font> withDescriptor(const FontDescriptor& descriptor,
                                              double pointSize = 0);
    // The system font (Noto Sans CJK SC), regular or bold; without it, fontconfig's sans-serif
    // face for Chinese. Null only when no face can be loaded at all.
    static std::shared_ptr<const Font> systemFont(double pointSize, bool bold = false);

    bool isValid() const { return face_ != nullptr; }
    const std::shared_ptr<const FontFace>& face() const { return face_; }

    double pointSize() const { return pointSize_; }
    // Points per font unit: pointSize / unitsPerEm.
    double scale() const;
    int unitsPerEm() const;

    Font withSize(double pointSize) const;
    Font withShear(double shear) const;
    Font withSyntheticOblique() const { return withShear(kSyntheticObliqueShear); }
    // A copy drawn thicker, for bold text in a family that has no bold face: the same glyphs
    // and advances, each drawn again shifted right by up to syntheticBoldOffset().
    Font withSyntheticBold() const;
    bool isSyntheticBold() const { return syntheticBold_; }
    // The sideways shift of the last extra drawing, in points; 0 for a font that is not.
    double syntheticBoldOffset() const;
    // A copy that switches these OpenType feature tags on ("smcp" for small capitals).
    Font withFeatures(QList<QByteArray> featureTags) const;

    double shear() const { return shear_; }
    // The matrix glyphs are drawn with around their origin, in y-down coordinates: identity,
    // or a shear that leans the glyphs right by `shear` of their height.
    QTransform matrix() const;
    bool hasIdentityMatrix() const { return shear_ == 0; }
    // OpenType features to switch on when shaping with this font, as tags and as HarfBuzz
    // features (value 1 over the whole buffer) ready for hb_shape.
    const QList<QByteArray>& featureTags() const { return featureTags_; }
    const std::vector<hb_feature_t>& features() const { return features_; }

    QString familyName() const;
    QString postScriptName() const;
    QString styleName() const;
    QString fullName() const;
    std::uint32_t symbolicTraits() const;
    bool isBold() const { return (symbolicTraits() & FontTrait::Bold) != 0; }
    bool isItalic() const { return (symbolicTraits() & FontTrait::Italic) != 0; }
    // Normalised slant of the face (0 upright, 1 = 30 degrees right); synthetic shear excluded.
    double slant() const;
    // A description of this font: concrete face, size and features.
    FontDescriptor descriptor() const;

    // Metrics in points at this size (ascent and descent positive).
    double ascent() const;
    double descent() const;
    double leading() const;
    double capHeight() const;
    double xHeight() const;
    double underlinePosition() const;
    double underlineThickness() const;

    bool supportsFeature(const QByteArray& tag) const;
    // Nominal glyph for a code point (0 when the face lacks it) and its advance in points.
    std::uint32_t glyphForCodePoint(char32_t codePoint) const;
    double advanceOfGlyph(std::uint32_t glyph) const;
    // A glyph's outline in points, y growing downwards, origin on the baseline, without the
    // shear (apply matrix() to lean it).
    QPainterPath glyphPath(std::uint32_t glyph) const;

    // A font of the same size, shear, synthetic boldness and features whose face covers
    // `codePoint`: see
    // FontMatcher::fallbackFace. Null when no installed face covers it. A font that covers the
    // code point itself answers a copy of itself.
    std::shared_ptr<const Font> fallbackFor(char32_t codePoint) const;

    // HarfBuzz font of the face at unit scale (positions in font units; multiply by scale()).
    // Immutable; shaping with it from several threads at once is safe.
    hb_font_t* hbFont() const;
    // The face's font for shaping: hbFont() with its character map lookups kept in memory.
    hb_font_t* shapingFont() const;
    // QRawFont of the same face at this size, for QPainter::drawGlyphRun (no shear applied).
    QRawFont rawFont() const;

    bool operator==(const Font& other) const;
    bool operator!=(const Font& other) const { return !(*this == other); }
    // "PostScriptName 17pt" plus shear, synthetic boldness and features, for logs.
    QString description() const;

private:
    std::shared_ptr<const FontFace> face_;
    double pointSize_ = 0;
    double shear_ = 0;
    bool syntheticBold_ = false;
    QList<QByteArray> featureTags_;
    std::vector<hb_feature_t> features_;
};

} // namespace platform
