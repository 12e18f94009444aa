/*
 * Presents a shared face, whose measurements are in font units, as a font at one point size. The
 * static factories ask FontMatcher for a face and give nothing when it has none; the copying
 * methods leave the source font as it was. Metrics, advances and outlines are multiplied by
 * scale() on the way out, while shaping gets the face's unscaled HarfBuzz font. Without a face,
 * metrics are 0 and names are empty.
 */
#include "platform/text/Font.h"

#include "platform/text/FontMatcher.h"

#include <QtCore/QStringList>

namespace platform {

namespace {

std::vector<hb_feature_t> toHarfBuzz(const QList<QByteArray>& tags) {
    std::vector<hb_feature_t> features;
    features.reserve(std::size_t(tags.size()));
    for (const QByteArray& tag : tags) {
        hb_feature_t feature{};
        feature.tag = hb_tag_from_string(tag.constData(), int(tag.size()));
        feature.value = 1;
        feature.start = HB_FEATURE_GLOBAL_START;
        feature.end = HB_FEATURE_GLOBAL_END;
        features.push_back(feature);
    }
    return features;
}

} // namespace

// features_ is built from the member featureTags_, because the parameter has already been moved
// from. This holds only while the header declares featureTags_ before features_, as members
// initialise in declaration order.
Font::Font(std::shared_ptr<const FontFace> face, double pointSize, double shear,
           QList<QByteArray> featureTags)
    : face_(std::move(face))
    , pointSize_(pointSize)
    , shear_(shear)
    , featureTags_(std::move(featureTags))
    , features_(toHarfBuzz(featureTags_)) {}

std::optional<Font> Font::withName(const QString& postScriptName, double pointSize) {
    auto face = FontMatcher::faceNamed(postScriptName);
    if (!face) {
        return std::nullopt;
    }
    return Font(std::move(face), pointSize);
}

std::optional<Font> Font::withDescriptor(const FontDescriptor& descriptor, double pointSize) {
    const auto match = FontMatcher::matchingDescriptor(descriptor);
    if (!match) {
        return std::nullopt;
    }
    auto face = FontMatcher::faceFor(*match);
    if (!face) {
        return std::nullopt;
    }
    // A size of 0 or less counts as not given: 0 with a descriptor of 17 points makes a 17-point
    // font. When both are 0, the scaled metrics are 0 too.
    const double size = pointSize > 0 ? pointSize : descriptor.pointSize();
    return Font(std::move(face), size, 0, descriptor.features());
}

std::shared_ptr<const Font> Font::systemFont(double pointSize, bool bold) {
    auto face = FontMatcher::systemFace(bold);
    if (!face) {
        return nullptr;
    }
    return std::make_shared<const Font>(std::move(face), pointSize);
}

// At 16 points, a face of 1000 units per em gives 0.016, so an advance of 500 units becomes 8
// points.
double Font::scale() const {
    return face_ ? pointSize_ / face_->unitsPerEm() : 0;
}
int Font::unitsPerEm() const {
    return face_ ? face_->unitsPerEm() : 0;
}

Font Font::withSize(double pointSize) const {
    Font sized = *this;
    sized.pointSize_ = pointSize;
    return sized;
}

Font Font::withShear(double shear) const {
    Font sheared = *this;
    sheared.shear_ = shear;
    return sheared;
}

// Replaces the tags rather than adding to them. Going through the constructor rebuilds features_,
// which would otherwise still hold the old tags; the constructor takes no boldness, so that is
// copied afterwards.
Font Font::withFeatures(QList<QByteArray> featureTags) const {
    Font featured(face_, pointSize_, shear_, std::move(featureTags));
    featured.syntheticBold_ = syntheticBold_;
    return featured;
}

Font Font::withSyntheticBold() const {
    Font bold = *this;
    bold.syntheticBold_ = true;
    return bold;
}

double Font::syntheticBoldOffset() const {
    return syntheticBold_ ? pointSize_ * kSyntheticBoldStrength : 0;
}

// Maps x to x - shear * y. With y growing downwards, a point 8 above the baseline has y = -8, so a
// shear of 0.25 moves it 2 to the right; the baseline stays put.
QTransform Font::matrix() const {
    return QTransform(1, 0, -shear_, 1, 0, 0);
}

QString Font::familyName() const {
    return face_ ? face_->familyName() : QString();
}
QString Font::postScriptName() const {
    return face_ ? face_->postScriptName() : QString();
}
QString Font::styleName() const {
    return face_ ? face_->styleName() : QString();
}
QString Font::fullName() const {
    return face_ ? face_->fullName() : QString();
}
std::uint32_t Font::symbolicTraits() const {
    return face_ ? face_->symbolicTraits() : 0;
}
double Font::slant() const {
    return face_ ? face_->slant() : 0;
}

// The face knows only what it offers, so the tags switched on are added here. Shear and synthetic
// boldness have no field in a descriptor and are not carried.
FontDescriptor Font::descriptor() const {
    if (!face_) {
        return {};
    }
    FontDescriptor descriptor = face_->descriptor(pointSize_);
    descriptor.setFeatures(featureTags_);
    return descriptor;
}

double Font::ascent() const {
    return face_ ? face_->ascender() * scale() : 0;
}
// FontFace has already negated the font's own value: -200 in the file is held as 200.
double Font::descent() const {
    return face_ ? face_->descender() * scale() : 0;
}
double Font::leading() const {
    return face_ ? face_->lineGap() * scale() : 0;
}
double Font::capHeight() const {
    return face_ ? face_->capHeight() * scale() : 0;
}
double Font::xHeight() const {
    return face_ ? face_->xHeight() * scale() : 0;
}
double Font::underlinePosition() const {
    return face_ ? face_->underlinePosition() * scale() : 0;
}
double Font::underlineThickness() const {
    return face_ ? face_->underlineThickness() * scale() : 0;
}

bool Font::supportsFeature(const QByteArray& tag) const {
    return face_ && face_->hasFeature(tag);
}

std::uint32_t Font::glyphForCodePoint(char32_t codePoint) const {
    return face_ ? face_->glyphForCodePoint(codePoint) : 0;
}

double Font::advanceOfGlyph(std::uint32_t glyph) const {
    return face_ ? face_->glyphAdvance(glyph) * scale() : 0;
}

QPainterPath Font::glyphPath(std::uint32_t glyph) const {
    if (!face_) {
        return {};
    }
    const double s = scale();
    // FontFace flips y while building the outline, so both axes take the same positive scale here.
    return QTransform::fromScale(s, s).map(face_->glyphPathInUnits(glyph));
}

std::shared_ptr<const Font> Font::fallbackFor(char32_t codePoint) const {
    if (!face_) {
        return nullptr;
    }
    auto face = FontMatcher::fallbackFace(face_, codePoint);
    if (!face) {
        return nullptr;
    }
    auto fallback = std::make_shared<Font>(std::move(face), pointSize_, shear_, featureTags_);
    fallback->syntheticBold_ = syntheticBold_;
    return fallback;
}

hb_font_t* Font::hbFont() const {
    return face_ ? face_->hbFont() : nullptr;
}

hb_font_t* Font::shapingFont() const {
    return face_ ? face_->shapingFont() : nullptr;
}

QRawFont Font::rawFont() const {
    return face_ ? face_->rawFont(pointSize_) : QRawFont();
}

// Faces compare by pointer, so the same bytes loaded twice through FontFace::fromData give unequal
// fonts. Tag order matters too; features_ is left out because it follows from featureTags_.
bool Font::operator==(const Font& other) const {
    return face_ == other.face_ && pointSize_ == other.pointSize_ && shear_ == other.shear_ &&
           syntheticBold_ == other.syntheticBold_ && featureTags_ == other.featureTags_;
}

QString Font::description() const {
    if (!face_) {
        return QStringLiteral("<Font invalid>");
    }
    QString text = QStringLiteral("%1 %2pt").arg(face_->postScriptName()).arg(pointSize_);
    if (shear_ != 0) {
        text += QStringLiteral(" shear=%1").arg(shear_);
    }
    if (syntheticBold_) {
        text += QStringLiteral(" synthetic-bold");
    }
    if (!featureTags_.isEmpty()) {
        QStringList tags;
        for (const QByteArray& tag : featureTags_) {
            tags << QString::fromLatin1(tag);
        }
        text += QStringLiteral(" features=%1").arg(tags.join(QLatin1Char(',')));
    }
    return QStringLiteral("<Font %1>").arg(text);
}

} // namespace platform
