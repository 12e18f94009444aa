// The reader's font files registered with the process, and the stored font chosen at start.

#include "src/controller/bookshelf/read/ReaderManager.h"
#include "src/data/QVFileManager.h"

#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace readerfontstest {

namespace {

constexpr char kFontIdKey[] = "reader font id";
// Settings are found by the exact text of their key, so this spelling has to stay as the hub uses
// it. With any other spelling the stale family stored below would not be the value the hub
// removes.
constexpr char kFamilyKey[] = "kFontFmaily";

// A font file the machine has (any TrueType face does), copied into the fonts folder under
// `name`; empty when there is none.
QString installFontFile(const QString& name) {
    const QStringList candidates = {
        QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
        QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"),
    };
    const QString folder = platform::Paths::applicationSupportRoot() + QLatin1Char('/') +
                           QLatin1String(QVFileManager::kFontsFolder);
    // QFile::copy does not create missing folders, so the folder has to exist before the first
    // copy.
    QDir().mkpath(folder);
    for (const QString& candidate : candidates) {
        // QFile::copy never overwrites: if `name` is already in the folder, both candidates fail
        // and the result is empty, as if the machine had no font. Callers need a new name for each
        // file.
        if (QFile::exists(candidate) && QFile::copy(candidate, QDir(folder).filePath(name))) {
            return QDir(folder).filePath(name);
        }
    }
    return {};
}

ReaderFont fontWith(qint64 id, const QString& path, const QString& family = {}) {
    ReaderFont font;
    font.setSid(id);
    font.setPath(path);
    font.setFamilyName(family);
    return font;
}

TEST(ReaderFontsTest, RegisteringAnswersPerKindOfFont) {
    ReaderManager hub;
    // A default font has id 0. There is nothing to register, and that counts as success.
    EXPECT_TRUE(hub.loadFont(ReaderFont())) << "the system font has no file";
    EXPECT_FALSE(hub.loadFont(fontWith(1, QStringLiteral("FZLTH.ttf"))))
        << "a built-in font not downloaded yet";
    EXPECT_FALSE(hub.fontHasRegistered(1));
    // A load that fails must leave the mask of registered built-in fonts untouched.
    EXPECT_EQ(hub.regedFonts(), 0);
    EXPECT_FALSE(hub.loadFont(fontWith(7, QStringLiteral("missing.ttf"))))
        << "a user font whose file the font system cannot read";
}

TEST(ReaderFontsTest, ABuiltInFontSetsItsBitAndRegisteringAgainCounts) {
    const QString path = installFontFile(QStringLiteral("reader-font-2.ttf"));
    if (path.isEmpty()) {
        GTEST_SKIP() << "no TrueType font on this machine";
    }
    ReaderManager hub;
    const ReaderFont font = fontWith(2, QStringLiteral("reader-font-2.ttf"));
    EXPECT_TRUE(ReaderManager::fontHasDownloaded(font));
    EXPECT_EQ(ReaderManager::fontFullPath(font), path);
    EXPECT_TRUE(hub.loadFont(font));
    EXPECT_TRUE(hub.fontHasRegistered(2));
    // The mask has one bit for each built-in font, at the position of its id: font 2 gives 1 << 2
    // = 4.
    EXPECT_EQ(hub.regedFonts(), 1 << 2);
    // A second hub finds the file registered by the process already.
    ReaderManager other;
    // The mask belongs to the hub but the registration belongs to the process. The file being
    // registered already therefore counts as success, and this hub still sets its own bit.
    EXPECT_TRUE(other.loadFont(font));
    EXPECT_EQ(other.regedFonts(), 1 << 2);
    // Font -1 takes bit 0; a user font takes none.
    const QString minusOne = installFontFile(QStringLiteral("reader-font-m1.ttf"));
    ASSERT_FALSE(minusOne.isEmpty());
    EXPECT_TRUE(hub.loadFont(fontWith(-1, QStringLiteral("reader-font-m1.ttf"))));
    // Shifting by -1 is undefined in C++, so font -1 needs a place of its own. Bit 0 is free
    // because id 0 is the system font, which has no file; together that makes 4 | 1 = 5.
    EXPECT_EQ(hub.regedFonts(), (1 << 2) | 1);
}

TEST(ReaderFontsTest, LoadFontsFallsBackToTheSystemFontAndRunsOnce) {
    const struct {
        const char* name;
        qint64 storedId;
    } cases[] = {{"no font row", 42}, {"built-in font not downloaded", 2}, {"system font", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& defaults = platform::UserDefaults::standard();
        // Both values are written again for each row, before its hub exists, because the row
        // before ended with id 5 stored and the family removed.
        defaults.setInteger(c.storedId, QLatin1String(kFontIdKey));
        defaults.setString(QStringLiteral("Stale Family"), QLatin1String(kFamilyKey));
        ReaderManager hub;
        hub.loadFonts();
        EXPECT_EQ(hub.font().sid(), 0);
        // The fallback is written back as well, so a stored id that cannot be used does not come
        // up again at the next start.
        EXPECT_EQ(defaults.integerForKey(QLatin1String(kFontIdKey)), 0);
        // An invalid value means that the key is gone, which is not the same as an empty family
        // name being stored.
        EXPECT_FALSE(defaults.objectForKey(QLatin1String(kFamilyKey)).isValid())
            << "the system font has no family of its own";
        // The body runs once per hub.
        defaults.setInteger(5, QLatin1String(kFontIdKey));
        hub.loadFonts();
        EXPECT_EQ(hub.font().sid(), 0);
    }
}

TEST(ReaderFontsTest, IsReadingIsAPlainFlag) {
    ReaderManager hub;
    EXPECT_FALSE(hub.isReading());
    hub.setIsReading(true);
    // Set twice and cleared once: the flag does not count its callers, so a single false ends
    // reading.
    hub.setIsReading(true);
    EXPECT_TRUE(hub.isReading());
    hub.setIsReading(false);
    EXPECT_FALSE(hub.isReading());
}

} // namespace

} // namespace readerfontstest
