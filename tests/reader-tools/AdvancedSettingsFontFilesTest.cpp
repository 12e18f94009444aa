// Font files the reader takes in: the family name read from a file, and fonts received over
// Wi-Fi into the fonts folder.

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/text/FontFace.h"
#include "platform/text/FontMatcher.h"
#include "platform/text/FontRegistry.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace advancedsettingsfontfilestest {

namespace {

// An installed font file that fontconfig finds, copied into `dir` under `name`; empty when
// the machine has none.
QString copyInstalledFont(const QDir& dir, const QString& name) {
    // A face can be found and still have no file path. Both cases end in an empty string, on which
    // the tests skip instead of failing.
    const auto face = platform::FontMatcher::latinFace();
    if (!face || face->filePath().isEmpty()) {
        return {};
    }
    const QString copy = dir.filePath(name);
    // QFile::copy does not overwrite, so `name` must be new in `dir`. A failed copy gives the same
    // empty answer as a machine without fonts.
    return QFile::copy(face->filePath(), copy) ? copy : QString();
}

// Returns the path of the new file, or an empty string if it cannot be opened. The QFile closes
// when the function returns, so the bytes are written out before a caller reads the path.
QString writeFile(const QDir& dir, const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly)) {
        return {};
    }
    file.write(bytes);
    return file.fileName();
}

TEST(FontFamilyName, IsReadFromAFontFileAndTheFontIsUnregisteredAgain) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = copyInstalledFont(QDir(dir.path()), QStringLiteral("copy.ttf"));
    if (path.isEmpty()) {
        ZOZURU_SKIP_WITHOUT_FONT("no font file found through fontconfig");
    }
    // The expected name comes from loading the same copy directly, so the test holds for whichever
    // font the machine offers.
    const auto face = platform::FontFace::fromFile(path);
    ASSERT_TRUE(face);
    auto& registry = platform::FontRegistry::shared();
    // Counted after the direct load above, so that a difference later can only come from
    // parseFontFamilyName.
    const int registeredBefore = int(registry.faces().size());

    const std::optional<QString> family = ReaderManager::parseFontFamilyName(path);
    ASSERT_TRUE(family.has_value());
    EXPECT_EQ(*family, face->familyName());
    EXPECT_EQ(int(registry.faces().size()), registeredBefore) << "registered only for a moment";
}

// Here the file is in the registry before the name is read. The call must still give the name, and
// it must not remove a registration it did not make, so the count stays equal.
TEST(FontFamilyName, AFontRegisteredAlreadyStillAnswersAndStaysRegistered) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = copyInstalledFont(QDir(dir.path()), QStringLiteral("kept.ttf"));
    if (path.isEmpty()) {
        ZOZURU_SKIP_WITHOUT_FONT("no font file found through fontconfig");
    }
    auto& registry = platform::FontRegistry::shared();
    ASSERT_TRUE(registry.registerFile(path).ok());
    const int registered = int(registry.faces().size());

    const std::optional<QString> family = ReaderManager::parseFontFamilyName(path);
    ASSERT_TRUE(family.has_value());
    EXPECT_EQ(*family, platform::FontFace::fromFile(path)->familyName());
    EXPECT_EQ(int(registry.faces().size()), registered) << "the earlier registration stays";
    // The registry is shared and the file disappears with `dir`, so the test takes back its own
    // registration.
    registry.unregisterFile(path);
}

TEST(FontFamilyName, NoneForWhatIsNoFont) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir folder(dir.path());
    // Four of the paths end in .ttf, so the ending alone cannot decide. The missing file and the
    // folder check that a path which cannot be read as a file gives no name either.
    const struct {
        const char* what;
        QString path;
    } cases[] = {
        {"a text file", writeFile(folder, QStringLiteral("notes.ttf"), "just some words\n")},
        {"an empty file", writeFile(folder, QStringLiteral("empty.ttf"), QByteArray())},
        {"a truncated header",
         writeFile(folder, QStringLiteral("cut.ttf"), QByteArray::fromHex("0001000000"))},
        {"a missing file", folder.filePath(QStringLiteral("missing.ttf"))},
        {"a folder", dir.path()},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ReaderManager::parseFontFamilyName(c.path).has_value()) << c.what;
    }
}

} // namespace

} // namespace advancedsettingsfontfilestest
