/*
 * Checks how a font descriptor stores, compares, copies and archives its fields, and how it turns
 * them into a font. Matching first applies a family chosen in the user defaults or an entry of the
 * override table, then looks among the installed faces, and ends at a system or fixed-pitch
 * fallback that is announced by a notification. The override table, the cache of matched fonts and
 * the user defaults are shared state, so several tests wait for the installed fonts or reset the
 * table before they look at it. A descriptor can itself be changed by newMatchingFont.
 */
#include "epub/layout/KXCoreTextFontDescriptor.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"
#include "platform/text/Font.h"
#include "platform/text/FontMatcher.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace kxcoretextfontdescriptortest {

namespace {

// Goes through the setters, so the size is rounded as setPointSize does it. The default of 14
// differs from the 12 of a new descriptor.
KXCoreTextFontDescriptor withFamily(const QString& family, double size = 14, bool bold = false,
                                    bool italic = false) {
    KXCoreTextFontDescriptor descriptor;
    descriptor.setFontFamily(family);
    descriptor.setPointSize(size);
    descriptor.setBoldTrait(bold);
    descriptor.setItalicTrait(italic);
    return descriptor;
}

// The size is fixed at 12, so a comparison with withFamily(family, 12) differs in the font name
// alone.
KXCoreTextFontDescriptor withName(const QString& name, const QString& family, bool bold = false,
                                  bool italic = false) {
    KXCoreTextFontDescriptor descriptor = withFamily(family, 12, bold, italic);
    descriptor.setFontName(name);
    return descriptor;
}

TEST(KXCoreTextFontDescriptor, StartsEmptyAtTwelvePoints) {
    const KXCoreTextFontDescriptor empty;
    // Checks for null and not merely empty: a family or name that was never set is a null string.
    EXPECT_TRUE(empty.fontFamily().isNull());
    EXPECT_TRUE(empty.fontName().isNull());
    EXPECT_EQ(empty.pointSize(), 12);
    EXPECT_EQ(empty.symbolicTraits(), 0u);
    // Only the size is written. The family, style and weight parts are left out while they have no
    // value or their trait is off.
    EXPECT_EQ(empty.cssStyleRepresentation(), QStringLiteral("font-size:12px;"));
}

TEST(KXCoreTextFontDescriptor, SizesRoundToWholePointsAndKeyTheHash) {
    const struct {
        // Halves round away from zero: 12.5 gives 13 and -2.5 gives -3, where rounding to even
        // would give 12 and -2. Negative sizes and zero are stored without being clamped.
        double size;
        double stored;
    } sizes[] = {{12.4, 12}, {12.6, 13}, {12.5, 13}, {-2.5, -3}, {0.49, 0}};
    for (const auto& c : sizes) {
        KXCoreTextFontDescriptor descriptor;
        descriptor.setPointSize(c.size);
        EXPECT_EQ(descriptor.pointSize(), c.stored) << c.size;
    }
    // After rounding these are 12 and 13, so the hashes differ. In the next check 12.4 and 12.2
    // both become 12, and the descriptors are equal.
    EXPECT_NE(withFamily(QStringLiteral("A"), 12.4).hash(),
              withFamily(QStringLiteral("A"), 12.6).hash());
    EXPECT_EQ(withFamily(QStringLiteral("A"), 12.4), withFamily(QStringLiteral("A"), 12.2));
    // Sizes taken from attributes are kept as they are; the hash truncates them.
    platform::FontDescriptor a = platform::FontDescriptor::withFamily(QStringLiteral("A"), 12.2);
    // A descriptor built from platform attributes does not pass through setPointSize, so 12.7
    // stays 12.7 instead of becoming 13.
    platform::FontDescriptor b = platform::FontDescriptor::withFamily(QStringLiteral("A"), 12.7);
    const KXCoreTextFontDescriptor fromA(a);
    const KXCoreTextFontDescriptor fromB(b);
    EXPECT_FLOAT_EQ(float(fromB.pointSize()), 12.7f);
    // Equal although the stored sizes are 12.2 and 12.7, because truncation makes both 12. Set
    // through setPointSize the same numbers would be 12 and 13, and the two would differ.
    EXPECT_EQ(fromA, fromB);
    // Family, traits and font name each count in the comparison; these three checks change one of
    // them at a time.
    EXPECT_NE(withFamily(QStringLiteral("A")), withFamily(QStringLiteral("B")));
    EXPECT_NE(withFamily(QStringLiteral("A")), withFamily(QStringLiteral("A"), 14, true));
    EXPECT_NE(withName(QStringLiteral("N"), QStringLiteral("A")),
              withFamily(QStringLiteral("A"), 12));
}

TEST(KXCoreTextFontDescriptor, TraitsAndClass) {
    KXCoreTextFontDescriptor descriptor = withFamily(QStringLiteral("A"));
    // One number carries two fields. The low bits 0x403 are monospace 0x400, bold 0x2 and italic
    // 0x1, and the top bits 0x80000000 are the stylistic class.
    descriptor.setSymbolicTraits(0x80000403u);
    EXPECT_EQ(descriptor.stylisticTraits(), 0x403u);
    EXPECT_EQ(descriptor.stylisticClass(), 0x80000000u);
    EXPECT_TRUE(descriptor.boldTrait());
    EXPECT_TRUE(descriptor.italicTrait());
    EXPECT_TRUE(descriptor.monospaceTrait());
    descriptor.setMonospaceTrait(false);
    // Clearing monospace takes 0x400 out of 0x80000403 and leaves 0x80000003, so the class and the
    // other traits are untouched.
    EXPECT_EQ(descriptor.symbolicTraits(), 0x80000003u);
    EXPECT_EQ(descriptor.fontFamily(), QStringLiteral("A"));
    // Setting the class through its own setter drops the family, whereas setSymbolicTraits above,
    // which carried a class too, kept it. Code that needs both has to mind this difference.
    descriptor.setStylisticClass(0x20000000u);
    EXPECT_TRUE(descriptor.fontFamily().isNull());
    // Pairs each setter with its bit. The values are spelled out as numbers so that a change of a
    // constant cannot slip through unnoticed.
    const struct {
        void (KXCoreTextFontDescriptor::*set)(bool);
        std::uint32_t bit;
    } bits[] = {
        {&KXCoreTextFontDescriptor::setItalicTrait, 0x1},
        {&KXCoreTextFontDescriptor::setBoldTrait, 0x2},
        {&KXCoreTextFontDescriptor::setExpandedTrait, 0x20},
        {&KXCoreTextFontDescriptor::setCondensedTrait, 0x40},
        {&KXCoreTextFontDescriptor::setMonospaceTrait, 0x400},
        {&KXCoreTextFontDescriptor::setVerticalTrait, 0x800},
        {&KXCoreTextFontDescriptor::setUIoptimizedTrait, 0x1000},
    };
    for (const auto& c : bits) {
        // A new descriptor for each setter, so the comparison shows that the expected bit is set
        // and that no other bit is.
        KXCoreTextFontDescriptor one;
        (one.*c.set)(true);
        EXPECT_EQ(one.stylisticTraits(), c.bit);
    }
}

TEST(KXCoreTextFontDescriptor, CopiesFollowTheEngine) {
    // The family is already gone once the class is set, so the copy has none either. The class,
    // the bold trait and the size do carry over.
    KXCoreTextFontDescriptor classed = withFamily(QStringLiteral("A"), 15, true);
    classed.setStylisticClass(0x80000000u);
    const KXCoreTextFontDescriptor classedCopy = classed.copy();
    EXPECT_TRUE(classedCopy.fontFamily().isNull());
    EXPECT_EQ(classedCopy.stylisticClass(), 0x80000000u);
    EXPECT_TRUE(classedCopy.boldTrait());
    EXPECT_EQ(classedCopy.pointSize(), 15);

    KXCoreTextFontDescriptor smallCaps = withFamily(QStringLiteral("A"));
    smallCaps.setSmallCapsFeature(true);
    // Small capitals reach the font attributes as the OpenType feature smcp.
    EXPECT_EQ(smallCaps.fontAttributes().features(), QList<QByteArray>{QByteArrayLiteral("smcp")});
    // copy() drops the small-capitals feature. A caller that wants it on the copy has to set it
    // again.
    EXPECT_FALSE(smallCaps.copy().smallCapsFeature());

    // The real family comes first and the CSS name second; both are plain strings, so swapping
    // them would compile.
    KXCoreTextFontDescriptor::setOverrideFontFamilyName(QStringLiteral("Real Family"),
                                                        QStringLiteral("CssName"));
    const KXCoreTextFontDescriptor css = withFamily(QStringLiteral("CssName"));
    EXPECT_EQ(css.fontAttributes().familyName(), QStringLiteral("Real Family"));
    // copy() stores the resolved family, so the copy no longer depends on the CSS name or on later
    // changes to its entry.
    EXPECT_EQ(css.copy().fontFamily(), QStringLiteral("Real Family"));
    // With a font name given, the family is left out of the attributes, so that the PostScript
    // name alone decides the match.
    const platform::FontDescriptor named =
        css.fontAttributesWithOverrideFontName(QStringLiteral("Some-Name"));
    EXPECT_FALSE(named.familyName());
    EXPECT_EQ(named.postScriptName(), QStringLiteral("Some-Name"));
}

TEST(KXCoreTextFontDescriptor, CssAndArchive) {
    const KXCoreTextFontDescriptor descriptor =
        withName(QStringLiteral("Font-BoldItalic"), QStringLiteral("Font"), true, true);
    // The PostScript name does not appear in the CSS; family, size, style and weight do, in this
    // fixed order.
    EXPECT_EQ(
        descriptor.cssStyleRepresentation(),
        QStringLiteral("font-family:'Font';font-size:12px;font-style:italic;font-weight:bold;"));
    // The archive has to bring back the font name as well, which the CSS form above leaves out.
    const KXCoreTextFontDescriptor restored =
        KXCoreTextFontDescriptor::initWithCoder(descriptor.encodeWithCoder());
    EXPECT_EQ(restored.fontName(), descriptor.fontName());
    EXPECT_EQ(restored.fontFamily(), descriptor.fontFamily());
    EXPECT_TRUE(restored.boldTrait());
    EXPECT_TRUE(restored.italicTrait());
}

TEST(KXCoreTextFontDescriptor, OverrideTableKeys) {
    // Stored as "My Face" and found as "MY FACE", since the key uses the family in lower case. The
    // style is part of the key too, so the regular style of the same family finds nothing.
    KXCoreTextFontDescriptor::setOverrideFontName(QStringLiteral("X-Bold"),
                                                  QStringLiteral("My Face"), true, false);
    EXPECT_EQ(KXCoreTextFontDescriptor::overrideFontNameforFontFamily(QStringLiteral("MY FACE"),
                                                                      true, false),
              QStringLiteral("X-Bold"));
    EXPECT_TRUE(KXCoreTextFontDescriptor::overrideFontNameforFontFamily(QStringLiteral("My Face"),
                                                                        false, false)
                    .isEmpty());
    // The key is the lower-cased family followed by a digit for bold and one for italic. A percent
    // escape is not decoded, merely lower-cased along with the rest: A%2B becomes a%2b.
    EXPECT_EQ(KXCoreTextFontDescriptor::overrideKey(QStringLiteral("A%2B"), true, true),
              QStringLiteral("a%2b-1-1-override"));
    KXCoreTextFontDescriptor::setOverrideFontFamilyName(QStringLiteral("Real"),
                                                        QStringLiteral("Css"));
    EXPECT_EQ(
        KXCoreTextFontDescriptor::overrideFontFamilyNameForCSSFontFamilyName(QStringLiteral("Css")),
        QStringLiteral("Real"));
    // Unlike the font names above, CSS family names are looked up with their case, so "css" does
    // not find the entry for "Css".
    EXPECT_TRUE(
        KXCoreTextFontDescriptor::overrideFontFamilyNameForCSSFontFamilyName(QStringLiteral("css"))
            .isEmpty());
    // Small-capitals names are looked up apart from the override names: "My Face" has a bold
    // override and still gives nothing here.
    EXPECT_TRUE(KXCoreTextFontDescriptor::smallCapsFontNameforFontFamily(QStringLiteral("My Face"),
                                                                         false, false)
                    .isEmpty());

    // An entry read before is read again once the table changes, on this thread and others;
    // copies follow it, and a name the table lacks is kept as it is.
    KXCoreTextFontDescriptor::setOverrideFontFamilyName(QStringLiteral("Other"),
                                                        QStringLiteral("Css"));
    EXPECT_EQ(
        KXCoreTextFontDescriptor::overrideFontFamilyNameForCSSFontFamilyName(QStringLiteral("Css")),
        QStringLiteral("Other"));
    EXPECT_EQ(withFamily(QStringLiteral("Css")).copy().fontFamily(), QStringLiteral("Other"));
    EXPECT_EQ(withFamily(QStringLiteral("Unlisted")).copy().fontFamily(),
              QStringLiteral("Unlisted"));
    QString seenElsewhere;
    // A new thread has read nothing from the table yet, so it must see the latest value. The join
    // comes before the check, which means seenElsewhere is fully written when it is read.
    std::thread([&seenElsewhere] {
        seenElsewhere = KXCoreTextFontDescriptor::overrideFontFamilyNameForCSSFontFamilyName(
            QStringLiteral("Css"));
    }).join();
    EXPECT_EQ(seenElsewhere, QStringLiteral("Other"));
}

TEST(KXCoreTextFontDescriptor, InstalledFontsGiveTheShortestNamePerStyle) {
    // The input is ordered by family and then by name. Fam has two upright fonts, X and X-Regular,
    // and the shorter X wins. Y-It and Z-It share a style and are equally long, so the earlier one
    // is kept.
    const QList<KXCoreTextFontDescriptor> sorted = {
        withName(QStringLiteral("X"), QStringLiteral("Fam")),
        withName(QStringLiteral("X-Bold"), QStringLiteral("Fam"), true),
        withName(QStringLiteral("X-Regular"), QStringLiteral("Fam")),
        withName(QStringLiteral("Y-It"), QStringLiteral("Other"), false, true),
        withName(QStringLiteral("Z-It"), QStringLiteral("Other"), false, true),
        withName(QStringLiteral("Taken"), QStringLiteral("Set")),
    };
    // A style that already has an entry is left out of the result, so adding the result to the
    // table cannot replace "Mine" by "Taken".
    const QHash<QString, QString> existing = {
        {QStringLiteral("set-0-0-override"), QStringLiteral("Mine")}};
    const QHash<QString, QString> entries =
        KXCoreTextFontDescriptor::overrideEntriesForInstalledFonts(sorted, existing);
    EXPECT_EQ(entries.value(QStringLiteral("fam-0-0-override")), QStringLiteral("X"));
    EXPECT_EQ(entries.value(QStringLiteral("fam-1-0-override")), QStringLiteral("X-Bold"));
    EXPECT_EQ(entries.value(QStringLiteral("other-0-1-override")), QStringLiteral("Y-It"));
    EXPECT_FALSE(entries.contains(QStringLiteral("set-0-0-override")));
}

TEST(KXCoreTextFontDescriptor, InstalledFontsAndResets) {
    // The entries for installed fonts must be complete before they are read, so the lookups below
    // wait for them.
    KXCoreTextFontDescriptor::waitForInstalledFonts();
    EXPECT_EQ(KXCoreTextFontDescriptor::overrideFontNameforFontFamily(QStringLiteral("DejaVu Sans"),
                                                                      false, false),
              QStringLiteral("DejaVuSans"));
    EXPECT_EQ(KXCoreTextFontDescriptor::overrideFontNameforFontFamily(
                  QStringLiteral("DejaVu Serif"), true, true),
              QStringLiteral("DejaVuSerif-BoldItalic"));
    // Fills the table with one entry that covers an installed font and one for a CSS family, so
    // that the reset has something to undo in both places.
    KXCoreTextFontDescriptor::setOverrideFontName(QStringLiteral("Mine"),
                                                  QStringLiteral("DejaVu Sans"), false, false);
    KXCoreTextFontDescriptor::setOverrideFontFamilyName(QStringLiteral("Real"),
                                                        QStringLiteral("Css"));
    // setString takes the value first and the key second.
    platform::UserDefaults::standard().setString(
        QStringLiteral("DejaVu Serif"), KXCoreTextFontDescriptor::kChosenFamilyDefaultsKey);
    KXCoreTextFontDescriptor::resetFontNameMapWithNames(QStringList{QStringLiteral("Any")});
    // After the reset the installed font's name is back in place of "Mine", and the CSS family
    // entry is gone with nothing to replace it.
    EXPECT_EQ(KXCoreTextFontDescriptor::overrideFontNameforFontFamily(QStringLiteral("DejaVu Sans"),
                                                                      false, false),
              QStringLiteral("DejaVuSans"));
    EXPECT_TRUE(
        KXCoreTextFontDescriptor::overrideFontFamilyNameForCSSFontFamilyName(QStringLiteral("Css"))
            .isEmpty());
}

TEST(KXCoreTextFontDescriptor, ResetAppliesTheOverrideListWithoutAChosenFamily) {
    // The app package here carries an override list of its own.
    QTemporaryDir bundle;
    ASSERT_TRUE(bundle.isValid());
    // A record names one font and, in a single comma-separated string, the families it stands in
    // for.
    const QVariantList records = {
        QVariantMap{{QStringLiteral("OverrideFontName"), QStringLiteral("DejaVuSerif")},
                    {QStringLiteral("FontFamilies"), QStringLiteral("Georgia, Palatino")}}};
    ASSERT_TRUE(platform::PropertyList::writeFile(
        records, QDir(bundle.path()).filePath(QStringLiteral("KXCoreTextFontOverrides.plist"))));
    // The app package is found through this variable, so it has to be set before the reset below,
    // which applies the list stored there.
    qputenv("ZOZURU_BUNDLE", bundle.path().toUtf8());
    KXCoreTextFontDescriptor::waitForInstalledFonts();

    // The names passed in include the override font itself. One record then gives an entry for all
    // four combinations of bold and italic, and the lookup in lower case finds them.
    KXCoreTextFontDescriptor::resetFontNameMapWithNames(QStringList{QStringLiteral("DejaVuSerif")});
    for (const bool bold : {false, true}) {
        for (const bool italic : {false, true}) {
            EXPECT_EQ(KXCoreTextFontDescriptor::overrideFontNameforFontFamily(
                          QStringLiteral("palatino"), bold, italic),
                      QStringLiteral("DejaVuSerif"));
        }
    }
    // A listed override font is used by name even for bold text.
    KXCoreTextFontDescriptor bold = withFamily(QStringLiteral("Georgia"), 20, true);
    const auto font = bold.newMatchingFont();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->postScriptName(), QStringLiteral("DejaVuSerif"));

    // The package and its list are still in place, but without names the reset leaves Georgia with
    // no entry.
    KXCoreTextFontDescriptor::resetFontNameMapWithNames(std::nullopt);
    EXPECT_TRUE(KXCoreTextFontDescriptor::overrideFontNameforFontFamily(QStringLiteral("Georgia"),
                                                                        false, false)
                    .isEmpty());
}

TEST(KXCoreTextFontDescriptor, MatchesInstalledFamilies) {
    KXCoreTextFontDescriptor::waitForInstalledFonts();
    // Each row gives the request and the font expected for it. A shear of 0 means that the face is
    // used as drawn, and any other value is the slant added to an upright face.
    const struct {
        QString family;
        bool bold;
        bool italic;
        QString postScriptName;
        double shear;
    } cases[] = {
        {QStringLiteral("DejaVu Serif"), false, false, QStringLiteral("DejaVuSerif"), 0},
        {QStringLiteral("DejaVu Serif"), true, false, QStringLiteral("DejaVuSerif-Bold"), 0},
        {QStringLiteral("DejaVu Serif"), false, true, QStringLiteral("DejaVuSerif-Italic"), 0},
        // No italic face: the upright one, sheared.
        {QStringLiteral("Noto Sans CJK SC"), false, true, QStringLiteral("NotoSansCJKsc-Regular"),
         0.25},
        // No bold face: the traits-bound match fails, the free one finds the regular face.
        {QStringLiteral("DejaVu Math TeX Gyre"), true, false,
         QStringLiteral("DejaVuMathTeXGyre-Regular"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family.toStdString());
        KXCoreTextFontDescriptor descriptor = withFamily(c.family, 17, c.bold, c.italic);
        const auto font = descriptor.newMatchingFont();
        ASSERT_TRUE(font);
        EXPECT_EQ(font->postScriptName(), c.postScriptName);
        EXPECT_DOUBLE_EQ(font->pointSize(), 17);
        EXPECT_DOUBLE_EQ(font->shear(), c.shear);
        // The same font object has to come back the second time, which shows that the match was
        // kept and not made again.
        EXPECT_EQ(descriptor.newMatchingFont(), font);
    }
}

TEST(KXCoreTextFontDescriptor, MissingFamilyFallsBackWithANotification) {
    QStringList requested;
    // The observer writes to requested by reference. The list is declared before the token and is
    // therefore destroyed after it.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        KXCoreTextFontDescriptor::kFontFallbackNotification, nullptr,
        [&requested](const platform::Notification& notification) {
            // The notification carries the family that was asked for, not the one used in its
            // place.
            requested.append(
                notification.userInfo.value(KXCoreTextFontDescriptor::kFallbackFontKey).toString());
        });
    KXCoreTextFontDescriptor descriptor = withFamily(QStringLiteral("No Such Family Zq"), 15, true);
    const auto font = descriptor.newMatchingFont();
    ASSERT_TRUE(font);
    EXPECT_EQ(requested, QStringList{QStringLiteral("No Such Family Zq")});
    // The fallback keeps the requested weight and size: a bold request for 15 points ends at the
    // bold system face in 15 points.
    EXPECT_EQ(font->face(), platform::FontMatcher::systemFace(true));
    EXPECT_DOUBLE_EQ(font->pointSize(), 15);
    // Cached: asked again, no second notification.
    EXPECT_EQ(descriptor.newMatchingFont(), font);
    EXPECT_EQ(requested.size(), 1);
    // Once the cache is empty the same request goes through the fallback again, so the count rises
    // from 1 to 2.
    KXCoreTextFontDescriptor::clearFontCache();
    descriptor.newMatchingFont();
    EXPECT_EQ(requested.size(), 2);
}

TEST(KXCoreTextFontDescriptor, AMissingMonospacedFamilyStillGivesFixedPitch) {
    // pre and code ask for "Courier", which is not installed here.
    for (const bool bold : {false, true}) {
        SCOPED_TRACE(bold);
        KXCoreTextFontDescriptor descriptor = withFamily(QStringLiteral("Courier"), 13, bold);
        // This trait is what steers the fallback to a fixed-pitch face. Without it, the last part
        // of the test ends at the system face for the same family.
        descriptor.setMonospaceTrait(true);
        const auto font = descriptor.newMatchingFont();
        ASSERT_TRUE(font);
        // Tests a single bit, so other traits, such as bold in the second round, do not matter
        // here.
        EXPECT_TRUE(font->symbolicTraits() & platform::FontTrait::Monospace)
            << font->postScriptName().toStdString();
        EXPECT_EQ(font->isBold(), bold);
        EXPECT_DOUBLE_EQ(font->pointSize(), 13);
    }
    // Without the trait the same family falls back to the system font.
    const auto plain = withFamily(QStringLiteral("Courier"), 13).newMatchingFont();
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->face(), platform::FontMatcher::systemFace(false));
}

TEST(KXCoreTextFontDescriptor, ChosenFamilyReplacesEveryFamily) {
    KXCoreTextFontDescriptor::waitForInstalledFonts();
    // Set before any matching, since newMatchingFont looks at this choice when it picks the
    // family.
    platform::UserDefaults::standard().setString(
        QStringLiteral("DejaVu Serif"), KXCoreTextFontDescriptor::kChosenFamilyDefaultsKey);
    for (const bool bold : {false, true}) {
        // Asks by font name and by family, and the chosen family has to win over both while the
        // bold trait is kept.
        KXCoreTextFontDescriptor descriptor =
            withName(QStringLiteral("Whatever-Regular"), QStringLiteral("Georgia"), bold);
        const auto font = descriptor.newMatchingFont();
        ASSERT_TRUE(font);
        EXPECT_EQ(font->familyName(), QStringLiteral("DejaVu Serif"));
        EXPECT_EQ(font->isBold(), bold);
        // The call rewrites the descriptor: the family becomes the chosen one and the font name is
        // cleared, so "Whatever-Regular" no longer plays a part.
        EXPECT_EQ(descriptor.fontFamily(), QStringLiteral("DejaVu Serif"));
        EXPECT_TRUE(descriptor.fontName().isNull());
        // Asked again in its rewritten form, the descriptor still gives the same font.
        EXPECT_EQ(descriptor.newMatchingFont(), font);
    }
}

TEST(KXCoreTextFontDescriptor, DescriptorsOfFonts) {
    const auto font = platform::Font::withName(QStringLiteral("DejaVuSans-Bold"), 13);
    ASSERT_TRUE(font);
    const KXCoreTextFontDescriptor upright =
        KXCoreTextFontDescriptor::fontDescriptorForCTFont(*font);
    EXPECT_EQ(upright.fontFamily(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(upright.fontName(), QStringLiteral("DejaVuSans-Bold"));
    EXPECT_TRUE(upright.boldTrait());
    EXPECT_FALSE(upright.italicTrait());
    EXPECT_FALSE(KXCoreTextFontDescriptor::fontIsOblique(*font));
    // The face is upright, so the italic trait reported here comes from the added shear alone.
    const KXCoreTextFontDescriptor sheared =
        KXCoreTextFontDescriptor::fontDescriptorForCTFont(font->withSyntheticOblique());
    EXPECT_TRUE(sheared.italicTrait());
    // The other way to be oblique: an italic face that needs no shear.
    const auto oblique = platform::Font::withName(QStringLiteral("DejaVuSerif-Italic"), 13);
    ASSERT_TRUE(oblique);
    EXPECT_TRUE(KXCoreTextFontDescriptor::fontIsOblique(*oblique));
}

} // namespace

// The small-capitals variant of a description is a font of its own: asked for after the plain
// one, it still comes with the small-capitals feature (the memo of matched fonts keys it apart).
TEST(KXCoreTextFontDescriptor, SmallCapitalsAreMatchedApartFromThePlainFont) {
    KXCoreTextFontDescriptor plain = withFamily(QStringLiteral("serif"), 15);
    const auto plainFont = plain.newMatchingFont();
    ASSERT_NE(plainFont, nullptr);
    EXPECT_TRUE(plainFont->features().empty());
    // Copied by the copy constructor after the plain font was matched, so the two descriptions
    // differ in the feature set on the next line and in nothing else.
    KXCoreTextFontDescriptor smallCaps = plain;
    smallCaps.setSmallCapsFeature(true);
    // The matched fonts are kept by this hash. If the feature were not part of it, the second
    // request would get the plain font back from the cache.
    EXPECT_NE(smallCaps.hash(), plain.hash());
    const auto smallCapsFont = smallCaps.newMatchingFont();
    ASSERT_NE(smallCapsFont, nullptr);
    // Stops the test unless there is exactly one feature, because front() on an empty list is
    // undefined.
    ASSERT_EQ(smallCapsFont->features().size(), 1u);
    // HB_TAG packs the four letters into one 32-bit number, the first letter highest, so smcp is
    // 0x736D6370.
    EXPECT_EQ(smallCapsFont->features().front().tag, HB_TAG('s', 'm', 'c', 'p'));
}

} // namespace kxcoretextfontdescriptortest
