/*
 * Exercises registering fonts at run time through one process-wide registry and checks the effect
 * through the matcher that lookups use. Tests build a small font in memory, hand it over as bytes
 * or as a file, look it up by PostScript name and by family, then unregister it and look again.
 * Because the registry is shared, a test that registers a face also takes it out, and counts are
 * compared with a value read beforehand. Fixtures use names of their own, so a lookup that
 * succeeds points at the face just registered.
 */
#include "platform/text/FontRegistry.h"

#include "platform/core/Paths.h"
#include "platform/text/Font.h"
#include "platform/text/FontMatcher.h"
#include "tests/text/FontTestFixtures.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace fontregistrytest {

using platform::FontDescriptor;
using platform::FontMatcher;
using platform::FontRegistry;

namespace {

// Asks the matcher, not the registry, so a true answer means that registration has reached the
// lookups.
bool found(const QString& postScriptName) {
    return FontMatcher::faceNamed(postScriptName) != nullptr;
}

bool familyFound(const QString& family) {
    return FontMatcher::matchingDescriptor(FontDescriptor::withFamily(family, 12)).has_value();
}

// Rewrites the file if it already exists: WriteOnly truncates, so no bytes of a longer earlier
// font stay behind. The QFile is closed on return, so the caller can register the path at once.
QString writeFile(const QString& name, const QByteArray& data) {
    const QString path = QDir(platform::Paths::temporary()).filePath(name);
    // QFile creates a missing file but not a missing folder, so the folder has to come first.
    platform::Paths::ensureDirectory(platform::Paths::temporary());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(data);
    return path;
}

} // namespace

TEST(FontRegistry, RegisteredDataIsFoundAndUnregisteredDataIsGone) {
    const fonttest::FixtureFont fixture;
    // The names must be unknown beforehand, or the hits below would prove nothing. Asking now also
    // means that a remembered miss would fail the checks after registration.
    ASSERT_FALSE(found(fixture.postScriptName));
    ASSERT_FALSE(familyFound(fixture.family));

    auto& registry = FontRegistry::shared();
    const quint64 before = registry.generation();
    const auto result = registry.registerData(fonttest::fixtureFontData(fixture));
    ASSERT_TRUE(result.ok());
    // Asserted, not just expected, because first() below needs a list that is not empty.
    ASSERT_EQ(result.faces.size(), 1);
    // Only growth is required, not a step of exactly one.
    EXPECT_GT(registry.generation(), before);

    EXPECT_TRUE(found(fixture.postScriptName));
    EXPECT_TRUE(familyFound(fixture.family));
    const auto font = platform::Font::withName(fixture.postScriptName, 17);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->familyName(), fixture.family);
    EXPECT_TRUE(FontMatcher::familyNames().contains(fixture.family));

    EXPECT_EQ(registry.unregisterFace(result.faces.first()), FontRegistry::Error::None);
    EXPECT_FALSE(found(fixture.postScriptName));
    EXPECT_FALSE(familyFound(fixture.family));
    EXPECT_FALSE(FontMatcher::familyNames().contains(fixture.family));
    // A font made while it was registered keeps working.
    EXPECT_GT(font->ascent(), 0);
    EXPECT_NE(font->glyphForCodePoint(U'A'), 0u);
    // The same face a second time is reported as an error, not quietly accepted.
    EXPECT_EQ(registry.unregisterFace(result.faces.first()), FontRegistry::Error::NotRegistered);
}

TEST(FontRegistry, RegisteredFileIsFoundAndUnregisteredFileIsGone) {
    fonttest::FixtureFont fixture;
    fixture.family = QStringLiteral("Zozuru File Sans");
    fixture.postScriptName = QStringLiteral("ZozuruFileSans");
    const QString path =
        writeFile(QStringLiteral("fixture.ttf"), fonttest::fixtureFontData(fixture));

    auto& registry = FontRegistry::shared();
    const auto result = registry.registerFile(path);
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(found(fixture.postScriptName));
    const auto match = FontMatcher::matchingDescriptor(FontDescriptor::withFamily(fixture.family));
    ASSERT_TRUE(match);
    // Compares the faces themselves rather than their names: matching must lead to the very face
    // that registration returned, not to another one loaded from the same file.
    EXPECT_EQ(FontMatcher::faceFor(*match), result.faces.first());

    EXPECT_EQ(registry.unregisterFile(path), FontRegistry::Error::None);
    EXPECT_FALSE(found(fixture.postScriptName));
    EXPECT_EQ(registry.unregisterFile(path), FontRegistry::Error::NotRegistered);
}

TEST(FontRegistry, AFileReplacedSinceItWasRegisteredIsReadAnew) {
    // A book unpacked again puts other fonts where the first unpacking had its own.
    struct Case {
        const char* name;
        bool removeFirst;
    };
    // Both ways of changing a file under an unchanged path: a new file in place of a removed one,
    // and the old file truncated and filled again.
    for (const Case& c : {Case{"replaced", true}, Case{"rewritten in place", false}}) {
        fonttest::FixtureFont first;
        first.family = QStringLiteral("Zozuru First");
        first.postScriptName = QStringLiteral("ZozuruFirst");
        const QString path =
            writeFile(QStringLiteral("book-face.ttf"), fonttest::fixtureFontData(first));
        auto& registry = FontRegistry::shared();
        auto result = registry.registerFile(path);
        ASSERT_TRUE(result.ok()) << c.name;
        EXPECT_EQ(result.faces.first()->postScriptName(), first.postScriptName);
        // The path has to be free again before the second font is registered from it.
        EXPECT_EQ(registry.unregisterFile(path), FontRegistry::Error::None);

        fonttest::FixtureFont second;
        // The family has 20 characters against 12 in the first font, which lets the two files
        // differ in size and not just in time.
        second.family = QStringLiteral("Zozuru Second Family");
        second.postScriptName = QStringLiteral("ZozuruSecondFamily");
        if (c.removeFirst) {
            QFile::remove(path);
        }
        writeFile(QStringLiteral("book-face.ttf"), fonttest::fixtureFontData(second));
        // Whatever the clock's grain, the file differs in size or time from the first.
        result = registry.registerFile(path);
        ASSERT_TRUE(result.ok()) << c.name;
        // A face remembered by path alone would still answer ZozuruFirst here.
        EXPECT_EQ(result.faces.first()->postScriptName(), second.postScriptName) << c.name;
        EXPECT_TRUE(found(second.postScriptName)) << c.name;
        EXPECT_FALSE(found(first.postScriptName)) << c.name;
        // Also clears the path for the next case, which starts by registering the first font there
        // again.
        EXPECT_EQ(registry.unregisterFile(path), FontRegistry::Error::None);
    }
}

TEST(FontRegistry, RegisteringACollectionRegistersEveryFace) {
    auto& registry = FontRegistry::shared();
    const auto before = registry.faces().size();
    const auto result = registry.registerFile(fonttest::kNotoSansCjkRegular);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.faces.size(), 10);
    EXPECT_EQ(registry.faces().size(), before + 10);
    // Installed and registered at once, the face is listed once.
    const auto faces = FontMatcher::availableFaces();
    // The name is optional in a descriptor, and a missing one compares unequal, so unnamed
    // descriptors are not counted.
    EXPECT_EQ(std::count_if(faces.cbegin(), faces.cend(),
                            [](const FontDescriptor& d) {
                                return d.postScriptName() ==
                                       QStringLiteral("NotoSansCJKsc-Regular");
                            }),
              1);
    // One call with the path removes all ten faces, which is why the count returns to its old
    // value.
    EXPECT_EQ(registry.unregisterFile(fonttest::kNotoSansCjkRegular), FontRegistry::Error::None);
    EXPECT_EQ(registry.faces().size(), before);
}

TEST(FontRegistry, RefusesWhatItCannotRegister) {
    auto& registry = FontRegistry::shared();
    const auto before = registry.faces().size();
    struct Case {
        const char* name;
        FontRegistry::Result result;
        FontRegistry::Error expected;
    };
    // This file exists and can be read, so it gets past the Unreadable check and fails for its
    // content.
    const QString junk = writeFile(QStringLiteral("junk.ttf"), QByteArray("no font in here"));
    // Every registration runs while this table is built; the loop below only compares the stored
    // results.
    const Case cases[] = {
        {"missing file", registry.registerFile(QStringLiteral("/nonexistent/x.ttf")),
         FontRegistry::Error::Unreadable},
        {"folder", registry.registerFile(platform::Paths::temporary()),
         FontRegistry::Error::Unreadable},
        {"junk file", registry.registerFile(junk), FontRegistry::Error::NotAFont},
        {"junk data", registry.registerData(QByteArray("junk")), FontRegistry::Error::NotAFont},
        {"empty data", registry.registerData(QByteArray()), FontRegistry::Error::NotAFont},
        {"null face", registry.registerFace(nullptr), FontRegistry::Error::NotAFont},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result.error, c.expected);
        EXPECT_TRUE(c.result.faces.isEmpty());
    }
    // Taken over all six attempts: none may leave a face behind.
    EXPECT_EQ(registry.faces().size(), before);
}

TEST(FontRegistry, RefusesASecondFaceWithTheSameName) {
    auto& registry = FontRegistry::shared();
    fonttest::FixtureFont fixture;
    fixture.postScriptName = QStringLiteral("ZozuruTwiceSans");
    const QByteArray data = fonttest::fixtureFontData(fixture);
    const auto first = registry.registerData(data);
    ASSERT_TRUE(first.ok());
    // Read after the first registration, so the check below notices both an added duplicate and
    // the loss of the original.
    const auto before = registry.faces().size();
    const auto second = registry.registerData(data);
    EXPECT_EQ(second.error, FontRegistry::Error::AlreadyRegistered);
    EXPECT_EQ(registry.faces().size(), before);
    registry.unregisterFace(first.faces.first());
}

TEST(FontRegistry, RegisteredFacesRankBeforeInstalledOnes) {
    // A book font that calls itself DejaVu Sans wins over the installed one.
    fonttest::FixtureFont fixture;
    fixture.family = QStringLiteral("DejaVu Sans");
    // The family is the installed font's but the PostScript name differs, so the name in the match
    // tells which of the two won.
    fixture.postScriptName = QStringLiteral("BookDejaVuSans");
    auto& registry = FontRegistry::shared();
    const auto result = registry.registerData(fonttest::fixtureFontData(fixture));
    ASSERT_TRUE(result.ok());
    const auto match =
        FontMatcher::matchingDescriptor(FontDescriptor::withFamily(QStringLiteral("DejaVu Sans")));
    ASSERT_TRUE(match);
    EXPECT_EQ(match->postScriptName().value_or(QString()), fixture.postScriptName);
    EXPECT_EQ(FontMatcher::faceFor(*match), result.faces.first());
    registry.unregisterFace(result.faces.first());
    // With the book font gone the same request reaches the installed face again, so the earlier
    // answer must not stick.
    EXPECT_EQ(
        FontMatcher::matchingDescriptor(FontDescriptor::withFamily(QStringLiteral("DejaVu Sans")))
            ->postScriptName()
            .value_or(QString()),
        QStringLiteral("DejaVuSans"));
}

TEST(FontRegistry, MatchesFollowRegistrationAtEverySize) {
    fonttest::FixtureFont fixture;
    fixture.family = QStringLiteral("Zozuru Sized Family");
    fixture.postScriptName = QStringLiteral("ZozuruSizedFamily");
    const QString path = writeFile(QStringLiteral("sized.ttf"), fonttest::fixtureFontData(fixture));
    // Captures the fixture by reference and varies only the size, so answers differ by size and
    // registration state alone.
    const auto matchAt = [&fixture](double size) {
        return FontMatcher::matchingDescriptor(FontDescriptor::withFamily(fixture.family, size));
    };
    // Asked for before the face is there, at one size and by name, then at other sizes once it
    // is registered: every answer is the face, each at its own size; once the face goes,
    // nothing again.
    EXPECT_FALSE(matchAt(12));
    EXPECT_FALSE(FontMatcher::faceNamed(fixture.postScriptName));
    auto& registry = FontRegistry::shared();
    ASSERT_TRUE(registry.registerFile(path).ok());
    ASSERT_TRUE(FontMatcher::faceNamed(fixture.postScriptName));
    EXPECT_EQ(FontMatcher::faceNamed(fixture.postScriptName)->postScriptName(),
              fixture.postScriptName);
    // 12 was asked for before registration and missed; 17 and 9.5 are new. A miss kept for one
    // size would fail only the first round.
    for (const double size : {12.0, 17.0, 9.5}) {
        const auto match = matchAt(size);
        ASSERT_TRUE(match) << size;
        EXPECT_EQ(match->postScriptName().value_or(QString()), fixture.postScriptName);
        // Exact comparison: the requested size comes back unrounded, as 9.5 shows.
        EXPECT_EQ(match->pointSize(), size);
    }
    EXPECT_EQ(registry.unregisterFile(path), FontRegistry::Error::None);
    EXPECT_FALSE(matchAt(12));
    // 17 matched while the face was registered, so this catches a kept hit, as 12 does above.
    EXPECT_FALSE(matchAt(17));
    EXPECT_FALSE(FontMatcher::faceNamed(fixture.postScriptName));
}

} // namespace fontregistrytest
