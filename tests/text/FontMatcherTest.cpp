/*
 * Checks how a request for a font is turned into an installed face. A descriptor goes through
 * matching, which may find nothing; a missing family goes through substitution, which looks for a
 * face of the same kind; and a character that a face lacks goes through fallback, which looks for
 * another face that covers it. The expectations name DejaVu and Noto CJK faces, so they depend on
 * the fonts installed, and some checks are skipped or left out where a face is missing. Fixture
 * fonts made in memory supply families and style classes with known values.
 */
#include "platform/text/FontMatcher.h"
#include "tests/support/TestEnvironment.h"

#include "platform/text/FontRegistry.h"
#include "tests/text/FontTestFixtures.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace fontmatchertest {

using platform::FontDescriptor;
using platform::FontMatcher;
namespace FontTrait = platform::FontTrait;

namespace {

// Class 8 shifted into the class field of the trait bits, the same number the fixture fonts take
// as their familyClass.
constexpr std::uint32_t kSansSerifClass = 8u << FontTrait::ClassShift;

} // namespace

TEST(FontMatcher, MatchesByFamilyTraitsAndMandatoryAttributes) {
    struct Case {
        const char* name;
        FontDescriptor descriptor;
        // The attributes that a match must satisfy, as bits. With 0 the family or name still has
        // to exist, but traits and features only affect the order.
        unsigned mandatory;
        const char* expected; // PostScript name, nullptr for no match
    };
    // Traits default to none, and the size of 12 is later expected to come back in the match.
    auto family = [](const char* name, std::uint32_t traits = 0) {
        return FontDescriptor::withFamily(QString::fromUtf8(name), 12, traits);
    };
    // Takes the descriptor by value, so it changes and returns a copy of its own.
    auto withFeature = [](FontDescriptor descriptor, QByteArray tag) {
        descriptor.setFeatures({tag});
        return descriptor;
    };
    // Several requests appear twice, once with the attribute mandatory and once only ranked. The
    // same missing trait or feature then gives no match in one row and the nearest face in the
    // other.
    const Case cases[] = {
        {"plain family", family("DejaVu Sans"), 0, "DejaVuSans"},
        {"family ignores case", family("dejavu sans"), 0, "DejaVuSans"},
        {"bold", family("DejaVu Sans", FontTrait::Bold), FontDescriptor::Traits, "DejaVuSans-Bold"},
        {"bold, not mandatory", family("DejaVu Sans", FontTrait::Bold), 0, "DejaVuSans-Bold"},
        {"monospace", family("DejaVu Sans Mono", FontTrait::Monospace), FontDescriptor::Traits,
         "DejaVuSansMono"},
        {"CJK bold", family("Noto Sans CJK SC", FontTrait::Bold), FontDescriptor::Traits,
         "NotoSansCJKsc-Bold"},
        // Noto Sans CJK has no italic: mandatory traits fail, ranking offers the upright face.
        {"italic missing, mandatory", family("Noto Sans CJK SC", FontTrait::Italic),
         FontDescriptor::Traits, nullptr},
        {"italic missing, ranked", family("Noto Sans CJK SC", FontTrait::Italic), 0,
         "NotoSansCJKsc-Regular"},
        {"bold italic missing, mandatory",
         family("Noto Sans CJK SC", FontTrait::Bold | FontTrait::Italic), FontDescriptor::Traits,
         nullptr},
        // fontconfig would substitute; a family that is not installed matches nothing.
        {"unknown family", family("No Such Family"), 0, nullptr},
        {"unknown family, mandatory", family("No Such Family", FontTrait::Bold),
         FontDescriptor::Traits, nullptr},
        {"style class, mandatory", family("DejaVu Sans", kSansSerifClass), FontDescriptor::Traits,
         nullptr},
        {"style class, ranked", family("DejaVu Sans", kSansSerifClass), 0, "DejaVuSans"},
        {"by PostScript name", FontDescriptor::withName("DejaVuSans-Bold"), 0, "DejaVuSans-Bold"},
        {"by full name", FontDescriptor::withName("DejaVu Sans Bold"), 0, "DejaVuSans-Bold"},
        {"unknown name", FontDescriptor::withName("NoSuchFont-Bold"), 0, nullptr},
        {"feature, mandatory", withFeature(family("DejaVu Sans"), "smcp"), FontDescriptor::Features,
         nullptr},
        {"feature, ranked", withFeature(family("DejaVu Sans"), "smcp"), 0, "DejaVuSans"},
        {"feature offered", withFeature(family("DejaVu Sans"), "liga"), FontDescriptor::Features,
         "DejaVuSans"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto match = FontMatcher::matchingDescriptor(c.descriptor, c.mandatory);
        if (!c.expected) {
            // The message is built only when the expectation fails, that is when there is a match,
            // so dereferencing it here is valid.
            EXPECT_FALSE(match) << match->description().toStdString();
            continue;
        }
        ASSERT_TRUE(match);
        EXPECT_TRUE(match->isConcrete());
        EXPECT_EQ(match->postScriptName().value_or(QString()), QString::fromUtf8(c.expected));
        // Size and features are carried over from the request. In the ranked feature row the match
        // still lists "smcp", although the face does not offer it.
        EXPECT_EQ(match->pointSize(), c.descriptor.pointSize());
        EXPECT_EQ(match->features(), c.descriptor.features());
    }
}

TEST(FontMatcher, StyleClassBindsWhenMandatory) {
    fonttest::FixtureFont fixture;
    fixture.family = QStringLiteral("Zozuru Class Sans");
    fixture.postScriptName = QStringLiteral("ZozuruClassSans");
    fixture.familyClass = 8;
    auto& registry = platform::FontRegistry::shared();
    // The registry belongs to the whole process; once the bytes are registered, the matcher finds
    // the fixture by family just like an installed font.
    ASSERT_TRUE(registry.registerData(fonttest::fixtureFontData(fixture)).ok());
    const auto match = FontMatcher::matchingDescriptor(
        FontDescriptor::withFamily(fixture.family, 12, kSansSerifClass), FontDescriptor::Traits);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->postScriptName().value_or(QString()), fixture.postScriptName);
    // Same family, but class 1 is asked for while the face has class 8. As traits are mandatory,
    // the family alone is not enough.
    EXPECT_FALSE(FontMatcher::matchingDescriptor(
        FontDescriptor::withFamily(fixture.family, 12, 1u << FontTrait::ClassShift),
        FontDescriptor::Traits));
}

TEST(FontMatcher, RanksTheClosestFaceFirst) {
    // No attributes are mandatory here, so the regular face stays in the list and only comes after
    // the bold one.
    const auto all = FontMatcher::matchingDescriptors(
        FontDescriptor::withFamily(QStringLiteral("Noto Sans CJK SC"), 12, FontTrait::Bold));
    // Guards the two element accesses below, which would otherwise read past the end of a shorter
    // list.
    ASSERT_GE(all.size(), 2);
    EXPECT_EQ(all[0].postScriptName().value_or(QString()), QStringLiteral("NotoSansCJKsc-Bold"));
    EXPECT_EQ(all[1].postScriptName().value_or(QString()), QStringLiteral("NotoSansCJKsc-Regular"));
}

TEST(FontMatcher, ListsInstalledFacesAndFamilies) {
    const auto faces = FontMatcher::availableFaces();
    // A descriptor's PostScript name is optional; one without a name compares unequal to any
    // string and is passed over.
    auto has = [&](const QString& name) {
        return std::any_of(faces.cbegin(), faces.cend(),
                           [&](const FontDescriptor& d) { return d.postScriptName() == name; });
    };
    for (const char* name : {"DejaVuSans", "DejaVuSans-Bold", "DejaVuSansMono", "DejaVuSerif",
                             "NotoSansCJKsc-Regular", "NotoSansCJKsc-Bold"}) {
        EXPECT_TRUE(has(QString::fromUtf8(name))) << name;
    }
    for (const auto& face : faces) {
        EXPECT_TRUE(face.isConcrete());
        // Each listed descriptor must be enough to open its face, so a caller can list first and
        // load later.
        EXPECT_TRUE(FontMatcher::faceFor(face));
    }
    const auto families = FontMatcher::familyNames();
    EXPECT_TRUE(std::is_sorted(families.cbegin(), families.cend()));
    // Regular and bold faces share a family, which must still be named only once.
    EXPECT_EQ(families.count(QStringLiteral("DejaVu Sans")), 1);
    EXPECT_EQ(families.count(QStringLiteral("Noto Sans CJK SC")), 1);
}

TEST(FontMatcher, FindsFacesByNameAndDescriptor) {
    // The name is given in lower case throughout: lookup by PostScript name ignores case.
    const auto face = FontMatcher::faceNamed(QStringLiteral("notosanscjksc-regular"));
    ASSERT_TRUE(face);
    EXPECT_EQ(face->faceIndex(), fonttest::kNotoSansCjkScIndex);
    EXPECT_FALSE(FontMatcher::faceNamed(QString()));
    // A descriptor with just a family does not say which of its faces is meant. faceFor opens a
    // given face and does no matching, so it returns null.
    EXPECT_FALSE(FontMatcher::faceFor(FontDescriptor::withFamily(QStringLiteral("DejaVu Sans"))));
    // The way from a face to its descriptor and back must end at the same object, not at a second
    // copy.
    EXPECT_EQ(FontMatcher::faceFor(face->descriptor()), face);
}

TEST(FontMatcher, SystemFaceIsNotoSansCjkSc) {
    EXPECT_EQ(FontMatcher::systemFontFamily(), QStringLiteral("Noto Sans CJK SC"));
    ASSERT_TRUE(FontMatcher::systemFace());
    EXPECT_EQ(FontMatcher::systemFace()->postScriptName(), QStringLiteral("NotoSansCJKsc-Regular"));
    EXPECT_EQ(FontMatcher::systemFace(true)->postScriptName(),
              QStringLiteral("NotoSansCJKsc-Bold"));
}

TEST(FontMatcher, FallbackPrefersSimplifiedChineseForHan) {
    const auto base = platform::FontFace::fromFile(fonttest::kDejaVuSans);
    struct Case {
        char32_t codePoint;
        const char* family; // nullptr: nothing covers it
    };
    // The base covers "A", so the answer stays in its own family. The Han letter and the
    // full-width punctuation go to the SC face, and U+FFFF is in no face at all.
    const Case cases[] = {
        {U'A', "DejaVu Sans"},       {U'中', "Noto Sans CJK SC"}, {U'，', "Noto Sans CJK SC"},
        {U'。', "Noto Sans CJK SC"}, {0xFFFF, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.codePoint));
        const auto face = FontMatcher::fallbackFace(base, c.codePoint);
        if (!c.family) {
            EXPECT_FALSE(face);
            continue;
        }
        ASSERT_TRUE(face);
        EXPECT_EQ(face->familyName(), QString::fromUtf8(c.family));
        EXPECT_TRUE(face->covers(c.codePoint));
    }
    const auto font = FontMatcher::fallbackFont(platform::Font(base, 11), U'中');
    ASSERT_TRUE(font);
    // Fallback on a font rather than a face keeps the size, so mixed text stays even.
    EXPECT_EQ(font->pointSize(), 11);
}

TEST(FontMatcher, HanFallbackFollowsTheSerifOrSansKindOfTheFace) {
    // A Mincho or serif family without Han letters (a book's "MS Mincho" that comes to a Latin
    // serif stand-in) takes its Han letters from the serif CJK face, a sans one from the sans.
    struct Case {
        const char* family;
        // 0 stands for no class, and then the family name decides. Any other class in the table
        // overrules the name.
        std::uint8_t familyClass;
        const char* fallbackFamily;
    };
    // Rows with class 0 show the rule for names: "Mincho", "Serif" and 明朝 lead to the serif face,
    // while "Sans" and "Gothic" lead to the sans one, even beside "Serif". A name that says
    // nothing gets the sans face.
    const Case cases[] = {
        {"Zozuru Mincho", 0, "Noto Serif CJK"},
        {"Zozuru Serif Text", 0, "Noto Serif CJK"},
        {"ＭＳ 明朝", 0, "Noto Serif CJK"},
        {"Zozuru Book", 1, "Noto Serif CJK"}, // old-style serifs by class
        {"Zozuru Slab", 5, "Noto Serif CJK"}, // slab serifs by class
        {"Zozuru Fixture Sans", 0, "Noto Sans CJK"},
        {"Zozuru Plain", 0, "Noto Sans CJK"},
        {"Zozuru Serif Sans", 8, "Noto Sans CJK"}, // the class wins over the name
        // The same family of the other kind sorts its fallbacks apart from the one before.
        {"Zozuru Serif Sans", 1, "Noto Serif CJK"},
        {"Zozuru Gothic Serif", 0, "Noto Sans CJK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        fonttest::FixtureFont fixture;
        fixture.family = QString::fromUtf8(c.family);
        // This name is the same in each row, so only the family and its class can make the results
        // differ.
        fixture.postScriptName = QStringLiteral("ZozuruKind-Regular");
        fixture.familyClass = c.familyClass;
        const auto base = platform::FontFace::fromData(fonttest::fixtureFontData(fixture));
        ASSERT_TRUE(base);
        // One Han letter and one hiragana: both must follow the kind of the base face.
        for (const char32_t han : {U'漢', U'あ'}) {
            const auto face = FontMatcher::fallbackFace(base, han);
            ASSERT_TRUE(face);
            // Only the start of the name is compared, so any regional variant of the right kind
            // will do.
            EXPECT_TRUE(face->familyName().startsWith(QString::fromUtf8(c.fallbackFamily)))
                << face->familyName().toStdString();
        }
    }
    // An installed serif face without Han letters does the same.
    const auto serif = FontMatcher::substituteFace(QStringLiteral("serif"));
    ASSERT_TRUE(serif);
    // A serif face that has the letter itself needs no fallback, and there would be nothing to
    // check.
    if (!serif->covers(U'漢')) {
        const auto face = FontMatcher::fallbackFace(serif, U'漢');
        ASSERT_TRUE(face);
        EXPECT_TRUE(face->familyName().startsWith(QStringLiteral("Noto Serif CJK")))
            << face->familyName().toStdString();
    }
}

TEST(FontMatcher, MinchoFamiliesThatAreNotInstalledComeToTheSerifCjkFace) {
    const struct {
        const char* family;
        const char* expected;
    } cases[] = {
        {"ヒラギノ明朝 ProN W3", "Noto Serif CJK"},
        {"ＭＳ Ｐ明朝", "Noto Serif CJK"},
        {"MS Mincho", "Noto Serif CJK"},
        {"ヒラギノ角ゴシック ProN W3", "Noto Sans CJK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        const auto face = FontMatcher::substituteFace(QString::fromUtf8(c.family));
        ASSERT_TRUE(face);
        EXPECT_TRUE(face->familyName().startsWith(QString::fromUtf8(c.expected)))
            << face->familyName().toStdString();
    }
}

TEST(FontMatcher, LatinFaceDrawsBulletsNarrowerThanTheSystemFace) {
    const auto system = platform::FontMatcher::systemFace();
    const auto latin = platform::FontMatcher::latinFace();
    if (!system || !latin) {
        ZOZURU_SKIP_WITHOUT_FONT("no faces on this machine");
    }
    // Asking twice must give the same object.
    EXPECT_EQ(platform::FontMatcher::latinFace(), latin);
    for (const char32_t c : {U'A', U'\u2022'}) {
        EXPECT_TRUE(latin->covers(c)) << std::uint32_t(c);
    }
    // Advances are in font units, and faces may have 1000 or 2048 units to the em, so they are
    // divided by the em before comparing: 1024 of 2048 is 0.5, narrower than 600 of 1000. The cast
    // keeps the division from dropping the fraction.
    const auto advance = [](const platform::FontFace& face, char32_t c) {
        return double(face.glyphAdvance(face.glyphForCodePoint(c))) / face.unitsPerEm();
    };
    // If the system face lacked the bullet, its advance would be that of glyph 0 and the
    // comparison would mean nothing.
    if (system->covers(U'\u2022')) {
        EXPECT_LT(advance(*latin, U'\u2022'), advance(*system, U'\u2022'));
    }
    EXPECT_FALSE(latin->symbolicTraits() & platform::FontTrait::Bold);
    // A bold face is optional here, but if one is returned it must really be bold.
    if (const auto bold = platform::FontMatcher::latinFace(true)) {
        EXPECT_TRUE(bold->symbolicTraits() & platform::FontTrait::Bold);
    }
}

TEST(FontMatcher, ListedFactsAgreeWithTheOpenedFaces) {
    // The installed faces are listed from fontconfig's cache without opening them; what matching
    // reads from the list must be what the face itself says.
    const auto faces = FontMatcher::availableFaces();
    // With an empty list the loop below would check nothing and still pass.
    ASSERT_FALSE(faces.isEmpty());
    // Only weight and slant are compared; the monospace bit and the style class are left out of
    // the check.
    constexpr std::uint32_t kStyleBits = FontTrait::Bold | FontTrait::Italic;
    for (const auto& listed : faces) {
        SCOPED_TRACE(listed.postScriptName().value_or(QString()).toStdString());
        const auto face = FontMatcher::faceFor(listed);
        ASSERT_TRUE(face);
        EXPECT_EQ(listed.postScriptName().value_or(QString()), face->postScriptName());
        // A listed face without traits counts as neither bold nor italic.
        EXPECT_EQ(listed.symbolicTraits().value_or(0) & kStyleBits,
                  face->symbolicTraits() & kStyleBits)
            << face->styleName().toStdString() << " " << face->weight();
        // A font can carry several family names, and the list may show any of them, so it is
        // enough that the opened face knows the listed one.
        EXPECT_TRUE(face->allFamilyNames().contains(listed.familyName().value_or(QString())));
    }
}

TEST(FontMatcher, FallbackReachesAnyInstalledFaceOfTheScript) {
    const auto base = platform::FontFace::fromFile(fonttest::kDejaVuSans);
    ASSERT_TRUE(base);
    // Devanagari, Thai, Bengali and Tamil letters: none is in DejaVu Sans.
    for (const char32_t letter : {U'\u0915', U'\u0E01', U'\u0995', U'\u0B95'}) {
        SCOPED_TRACE(std::uint32_t(letter));
        const auto face = FontMatcher::fallbackFace(base, letter);
        // The lines below dereference the face, so a machine without a font for the script must
        // not get that far.
        if (!face) {
            ZOZURU_SKIP_WITHOUT_FONT("no installed face covers the script (fonts-noto-core)");
        }
        EXPECT_TRUE(face->covers(letter));
        EXPECT_NE(face, base);
    }
    // The face found for a script serves its other letters.
    const auto ka = FontMatcher::fallbackFace(base, U'\u0915');
    // The next letter of the same script must give the very same face, so that a word is not drawn
    // with two fonts.
    EXPECT_EQ(FontMatcher::fallbackFace(base, U'\u0916'), ka);
}

TEST(FontMatcher, FallbackDoesNotDependOnWhatWasAskedBefore) {
    // Chapters laid out side by side ask in any order: the face a code point falls back to must
    // be the same whichever letters of its script were asked for first. Two copies of one face
    // have the same fallback order but chains of their own.
    struct Case {
        const char* base;
        // Asked of the first copy only, before both copies are asked for the second code point.
        // Any trace that it leaves in the result is what the test looks for.
        char32_t askedFirst;
        char32_t then;
    };
    const Case cases[] = {
        {"serif", 0x1D400, 0x2267},             // mathematical bold A, then greater-than over equal
        {"serif", 0x1F600, 0x2267},             // a face, then the same sign
        {"sans-serif", 0x1D400, 0x2713},        // then a check mark
        {"Noto Serif CJK JP", 0x1D400, 0x22C5}, // then a dot operator
        {"Noto Serif CJK JP", 0x1D400, 0x2252},
        {"serif", 0x0915, 0x0916}, // Devanagari ka, then kha
        {"serif", 0x4E2D, 0x3042}, // a Han letter, then hiragana
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " " + std::to_string(c.askedFirst) + " " +
                     std::to_string(c.then));
        // Turns the family into a face installed here, whose file can then be read.
        const auto installed = FontMatcher::substituteFace(QString::fromUtf8(c.base));
        ASSERT_TRUE(installed);
        QFile file(installed->filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Loading from bytes gives a new face each time, where loading from the path would give
        // the shared one. The index is passed on because the file may be a collection.
        const auto first = platform::FontFace::fromData(bytes, installed->faceIndex());
        const auto fresh = platform::FontFace::fromData(bytes, installed->faceIndex());
        ASSERT_TRUE(first && fresh);
        // Different ids are the precondition of the test: with a shared id, the second copy could
        // be answered from what the first had already looked up.
        ASSERT_NE(first->id(), fresh->id());
        // The result is dropped on purpose; the call matters for what it may leave in the chain
        // kept for this face.
        FontMatcher::fallbackFace(first, c.askedFirst);
        const auto afterOther = FontMatcher::fallbackFace(first, c.then);
        const auto alone = FontMatcher::fallbackFace(fresh, c.then);
        // Both finding nothing counts as agreement, so the test also holds on a machine where no
        // face covers the sign.
        ASSERT_EQ(bool(afterOther), bool(alone));
        if (alone) {
            // Name and path together identify the face: one file can hold several, and one name
            // can be installed in more than one place.
            EXPECT_EQ(afterOther->postScriptName().toStdString(),
                      alone->postScriptName().toStdString());
            EXPECT_EQ(afterOther->filePath().toStdString(), alone->filePath().toStdString());
        }
    }
}

TEST(FontMatcher, SubstitutesFacesOfTheSameKindForMissingFamilies) {
    // Returns an empty string when there is no substitute, so callers can test the name without
    // handling a null face.
    const auto latinKind = [](const QString& family) {
        const auto face = FontMatcher::substituteFace(family);
        return face ? face->familyName() : QString();
    };
    for (const char* family : {"Times New Roman", "Helvetica", "Georgia", "serif", "sans-serif",
                               "monospace", "No Such Family"}) {
        SCOPED_TRACE(family);
        const QString substitute = latinKind(QString::fromUtf8(family));
        // Even a family that does not exist gets a substitute, whereas matchingDescriptor finds
        // nothing for it.
        ASSERT_FALSE(substitute.isEmpty());
        // Latin text never lands on the system's CJK face.
        EXPECT_FALSE(substitute.contains(QStringLiteral("CJK"))) << substitute.toStdString();
    }
    // The answers are kept by weight and slant too: a bold or italic face asked for after the
    // regular one is bold or italic.
    const auto regular = FontMatcher::substituteFace(QStringLiteral("serif"));
    const auto bold = FontMatcher::substituteFace(QStringLiteral("serif"), true);
    const auto italic = FontMatcher::substituteFace(QStringLiteral("serif"), false, true);
    ASSERT_TRUE(regular && bold && italic);
    // Asked again after bold and italic, the plain request must still give the first face. An
    // answer kept by family alone could have been replaced by then.
    EXPECT_EQ(FontMatcher::substituteFace(QStringLiteral("serif")), regular);
    EXPECT_FALSE(regular->symbolicTraits() & FontTrait::Bold);
    EXPECT_TRUE(bold->symbolicTraits() & FontTrait::Bold);
    EXPECT_TRUE(italic->symbolicTraits() & FontTrait::Italic);
    const auto mono = FontMatcher::substituteFace(QStringLiteral("monospace"));
    ASSERT_TRUE(mono);
    EXPECT_TRUE(mono->symbolicTraits() & FontTrait::Monospace);
    // Metric-compatible faces where Debian has them (fonts-liberation2, fonts-croscore).
    if (FontMatcher::familyNames().contains(QStringLiteral("Liberation Serif"))) {
        // Either family of a pair is accepted, since it depends on the machine which one is
        // chosen.
        const QStringList timesLike{QStringLiteral("Liberation Serif"), QStringLiteral("Tinos")};
        const QStringList arialLike{QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")};
        EXPECT_TRUE(timesLike.contains(latinKind(QStringLiteral("Times New Roman"))));
        EXPECT_TRUE(arialLike.contains(latinKind(QStringLiteral("Arial"))));
    } else {
        ZOZURU_SKIP_WITHOUT_FONT("metric-compatible faces are missing (fonts-liberation2)");
    }
    // A family named in Chinese asks for a Chinese face.
    const auto song = FontMatcher::substituteFace(QStringLiteral("宋体"));
    ASSERT_TRUE(song);
    EXPECT_TRUE(song->covers(U'中'));
}

} // namespace fontmatchertest
