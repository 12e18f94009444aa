// The reader font record: its files, whether it counts as downloaded, and the download size
// of a set of fonts.

#include "src/data/ReaderFont.h"
#include "src/data/QVFileManager.h"

#include "platform/core/Paths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace readerfonttest {

namespace {

ReaderFont fontWith(qint64 id, const QString& path = QString()) {
    ReaderFont font;
    font.setSid(id);
    font.setPath(path);
    return font;
}

QString storageFolder(const char* folder) {
    return platform::Paths::applicationSupportRoot() + QLatin1Char('/') + QLatin1String(folder);
}

} // namespace

// The totals fix the size of each built-in font: {3, 9} gives 5.41 for id 3, so id 1 is 14.78 -
// 5.41 = 9.37, id 2 is 27.31 - 9.37 = 17.94 and id -1 is 37.86 - 27.31 = 10.55. Ids 0, 4, 9 and 17
// add nothing, and an empty set still gives a formatted zero.
TEST(ReaderFontRecord, FontsSizeAddsTheBuiltInSizesOnly) {
    const struct {
        std::vector<qint64> ids;
        const char* expected;
    } cases[] = {
        {{1, 3}, "14.78MB"},        {{2, 1}, "27.31MB"}, {{2, 1, -1}, "37.86MB"},
        {{1, 2, 3, -1}, "43.27MB"}, {{}, "0.00MB"},      {{0, 4, 17}, "0.00MB"},
        {{3, 9}, "5.41MB"},
    };
    for (const auto& c : cases) {
        std::vector<ReaderFont> fonts;
        for (const qint64 id : c.ids) {
            fonts.push_back(fontWith(id));
        }
        EXPECT_EQ(ReaderFont::fontsSize(fonts), QLatin1String(c.expected)) << c.expected;
    }
}

TEST(ReaderFontRecord, FilesLieInTheFontsAndTemporaryFolders) {
    const ReaderFont font = fontWith(2, QStringLiteral("FZKT_GB18030.TTF"));
    EXPECT_EQ(font.fullPath(),
              QDir(storageFolder(QVFileManager::kFontsFolder)).filePath("FZKT_GB18030.TTF"));
    EXPECT_EQ(font.downloadTempPath(),
              QDir(storageFolder(QVFileManager::kFontTempFolder)).filePath("FZKT_GB18030.TTF"));
    // A font without a file never names the folder itself.
    EXPECT_TRUE(fontWith(1).fullPath().isEmpty());
    EXPECT_TRUE(fontWith(1).downloadTempPath().isEmpty());
}

TEST(ReaderFontRecord, DownloadedMeansAFileOnlyForBuiltInFonts) {
    // QFile creates a file but not its folders, so the fonts folder has to exist before the open
    // below. The file stays empty: being there is enough to count as downloaded.
    ASSERT_TRUE(QDir().mkpath(storageFolder(QVFileManager::kFontsFolder)));
    const ReaderFont present = fontWith(-1, QStringLiteral("FZSS_GBK.ttf"));
    QFile file(present.fullPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // Id 0 counts as downloaded without a file, and so do the user fonts 4 and 12, even when the
    // path names a file that is not there. Ids 1 and 3 depend on the disk and have nothing on it.
    const struct {
        ReaderFont font;
        bool downloaded;
        bool user;
    } cases[] = {
        {fontWith(0), true, false},
        {fontWith(1, QStringLiteral("fzlth_gb18030.ttf")), false, false},
        {fontWith(3), false, false},
        {present, true, false},
        {fontWith(4, QStringLiteral("missing.ttf")), true, true},
        {fontWith(12), true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.font.hasDownloaded(), c.downloaded) << c.font.sid();
        EXPECT_EQ(c.font.isUserFont(), c.user) << c.font.sid();
        // Downloadable does not mean still to be downloaded: id -1 has its file and is
        // downloadable all the same. User fonts and id 0 are the ones excluded.
        EXPECT_EQ(c.font.isDownloadable(), !c.user && c.font.sid() != 0) << c.font.sid();
    }
}

// First the path and name differ while the id is equal, then the path is equal while the id
// differs, so neither outcome can come from the path.
TEST(ReaderFontRecord, FontsAreEqualByIdAlone) {
    ReaderFont a = fontWith(5, QStringLiteral("a.ttf"));
    ReaderFont b = fontWith(5, QStringLiteral("b.ttf"));
    b.setName(QStringLiteral("B"));
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == fontWith(6, QStringLiteral("a.ttf")));
}

} // namespace readerfonttest
