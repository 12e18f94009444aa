#pragma once
// The layout engine's description of a font (family, PostScript name, size, traits, small
// capitals) and its matching into a platform font through a process-wide override table and
// cache. The table maps a family with bold and italic flags to a font name, a CSS family name
// to a real family, and the reader's chosen family (user default "kFontFmaily") replaces every
// family a book asks for. It is filled from the installed fonts (once, in the background), from
// a book's @font-face fonts and from the app's override list.
//
// Matching runs on one serial font queue (callers block until it is done); the notification
// "_KXCoreTextFontFallbackNotification" is posted from there, on the calling thread, so its
// observers must not match fonts themselves. The tables may be used from any thread.

#include "platform/text/Font.h"
#include "platform/text/FontDescriptor.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>

class KXCoreTextFontDescriptor {
public:
    static const QString kFontFallbackNotification;
    // User-info key of the fallback notification: the requested family.
    static const QString kFallbackFontKey;
    // The reader's chosen family, a user default.
    static const QString kChosenFamilyDefaultsKey;
    // The app-package list of override fonts: records of "OverrideFontName" and
    // comma-separated "FontFamilies".
    static const QString kOverridesResourceName;
    static const QString kOverridesResourceType;

    // An empty description: no family or name, size 12, no traits.
    KXCoreTextFontDescriptor();
    // `initWithFontAttributes:`.
    explicit KXCoreTextFontDescriptor(const std::optional<platform::FontDescriptor>& attributes);
    static KXCoreTextFontDescriptor
    fontDescriptorWithFontAttributes(const std::optional<platform::FontDescriptor>& attributes);
    // `initWithCTFontDescriptor:`: a descriptor of a real face (traits, size, family, name).
    static KXCoreTextFontDescriptor withCTFontDescriptor(const platform::FontDescriptor& face);
    // `initWithCTFont:` / `fontDescriptorForCTFont:`: the font's face, family and size; italic
    // when the font is drawn sheared, bold when it is drawn synthetically thickened.
    static KXCoreTextFontDescriptor fontDescriptorForCTFont(const platform::Font& font);

    // Null when unset.
    const QString& fontFamily() const { return fontFamily_; }
    void setFontFamily(const QString& family) { fontFamily_ = family; }
    const QString& fontName() const { return fontName_; }
    void setFontName(const QString& name) { fontName_ = name; }
    double pointSize() const { return pointSize_; }
    // Rounds to the nearest whole point (halves away from zero) in single precision.
    void setPointSize(double size);
    std::uint32_t stylisticTraits() const { return stylisticTraits_; }
    void setStylisticTraits(std::uint32_t traits) { stylisticTraits_ = traits; }
    std::uint32_t stylisticClass() const { return stylisticClass_; }
    // Also clears the family: the class then chooses the face.
    void setStylisticClass(std::uint32_t styleClass);
    // Traits and class together; setting splits the top four bits off into the class.
    std::uint32_t symbolicTraits() const { return stylisticTraits_ | stylisticClass_; }
    void setSymbolicTraits(std::uint32_t traits);
    bool smallCapsFeature() const { return smallCapsFeature_; }
    void setSmallCapsFeature(bool on) { smallCapsFeature_ = on; }

    bool italicTrait() const { return hasTrait(platform::FontTrait::Italic); }
    void setItalicTrait(bool on) { setTrait(platform::FontTrait::Italic, on); }
    bool boldTrait() const { return hasTrait(platform::FontTrait::Bold); }
    void setBoldTrait(bool on) { setTrait(platform::FontTrait::Bold, on); }
    bool expandedTrait() const { return hasTrait(platform::FontTrait::Expanded); }
    void setExpandedTrait(bool on) { setTrait(platform::FontTrait::Expanded, on); }
    bool condensedTrait() const { return hasTrait(platform::FontTrait::Condensed); }
    void setCondensedTrait(bool on) { setTrait(platform::FontTrait::Condensed, on); }
    bool monospaceTrait() const { return hasTrait(platform::FontTrait::Monospace); }
    void setMonospaceTrait(bool on) { setTrait(platform::FontTrait::Monospace, on); }
    bool verticalTrait() const { return hasTrait(platform::FontTrait::Vertical); }
    void setVerticalTrait(bool on) { setTrait(platform::FontTrait::Vertical, on); }
    bool UIoptimizedTrait() const { return hasTrait(platform::FontTrait::UIOptimized); }
    void setUIoptimizedTrait(bool on) { setTrait(platform::FontTrait::UIOptimized, on); }

    // The description as platform attributes; the family through its CSS-family entry.
    platform::FontDescriptor fontAttributes() const;
    // The same without the family and with this font name.
    platform::FontDescriptor fontAttributesWithOverrideFontName(const QString& name) const;
    // Nothing: no family or name, size 12, no traits. Otherwise the attributes present.
    void setFontAttributes(const std::optional<platform::FontDescriptor>& attributes);

    // The matched font, shared with the cache; null when nothing at all can be made. With
    // "kFontFmaily" set, this description's family becomes that family first.
    std::shared_ptr<const platform::Font> newMatchingFont();
    // True when a small-caps font is registered for the family and traits, or the matched font
    // has its own small capitals.
    bool supportsNativeSmallCaps();
    // Slanted: slant of at least 0.01 and the italic trait.
    static bool fontIsOblique(const platform::Font& font);

    // "font-family:'F';" when set, "font-size:Npx;", "font-style:italic;", "font-weight:bold;".
    QString cssStyleRepresentation() const;
    // Size (whole points), traits, font name and family; equal hashes mean equal descriptors.
    std::uint64_t hash() const;
    bool operator==(const KXCoreTextFontDescriptor& other) const { return hash() == other.hash(); }
    // The engine's copy: made from fontAttributes() (so the family goes through its CSS-family
    // entry), size in whole points, the class kept (clearing the family), small caps dropped.
    KXCoreTextFontDescriptor copy() const;
    // "FontName", "FontFamily", "BoldTrait", "ItalicTrait"; the size is not kept.
    QVariantMap encodeWithCoder() const;
    static KXCoreTextFontDescriptor initWithCoder(const QVariantMap& archive);
    QString description() const;

    // The override table.
    static void setOverrideFontName(const QString& fontName, const QString& family, bool bold,
                                    bool italic);
    static QString overrideFontNameforFontFamily(const QString& family, bool bold, bool italic);
    static void setOverrideFontFamilyName(const QString& familyName, const QString& cssFamilyName);
    static QString overrideFontFamilyNameForCSSFontFamilyName(const QString& cssFamilyName);
    // The font name the override table holds for the family's nearest other style (bold
    // upright, then the italic or regular weight, then regular); empty when it has none.
    static QString nearestStyleFontNameForFontFamily(const QString& family, bool bold, bool italic);
    static QString smallCapsFontNameforFontFamily(const QString& family, bool bold, bool italic);
    // Empties the matched-font cache.
    static void clearFontCache();
    // The table becomes the installed-font entries only; then, while "kFontFmaily" is absent,
    // each given override font takes the four override keys of every family the override
    // list (read again from the app package) assigns to it.
    static void resetFontNameMapWithNames(const std::optional<QStringList>& names);

    // The installed-font entries for `descriptors` (sorted by family, then name): per override
    // key not in `existing`, the shortest font name, the first in order among equals.
    static QHash<QString, QString>
    overrideEntriesForInstalledFonts(const QList<KXCoreTextFontDescriptor>& descriptors,
                                     const QHash<QString, QString>& existing);
    // Blocks until the installed fonts are in the table (they load in the background).
    static void waitForInstalledFonts();
    // The override key of a family with bold and italic flags, lower-cased.
    static QString overrideKey(const QString& family, bool bold, bool italic);

private:
    bool hasTrait(std::uint32_t bit) const { return (stylisticTraits_ & bit) != 0; }
    void setTrait(std::uint32_t bit, bool on);
    std::shared_ptr<const platform::Font> findOrMakeMatchingFont();
    // Takes the reader's chosen family, when there is one, as this descriptor's family; true
    // when there is one.
    bool adoptChosenFamily();

    QString fontFamily_;
    QString fontName_;
    double pointSize_ = 12;
    std::uint32_t stylisticTraits_ = 0;
    std::uint32_t stylisticClass_ = 0;
    bool smallCapsFeature_ = false;
};
