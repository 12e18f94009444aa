// Reader font rows (table fonts): seeding, lists, lookups, the user's fonts and deletion.

#include "tests/data/DataTestSupport.h"

#include "src/data/ReaderFont.h"

#include <gtest/gtest.h>

namespace rxdbmanagerfontstest {

using namespace datatest;

namespace {

// The fonts as "id|path|display name|family name".
QStringList describe(const RXDBManager::ReaderFonts& fonts) {
    QStringList out;
    for (const auto& font : fonts) {
        // The texts go in through one multi-argument arg() call, so a percent sequence inside a
        // path or name is not taken as a placeholder for the next text.
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(font->sid())
                   .arg(font->path(), font->name(), font->familyName());
    }
    return out;
}

// Reads the table directly instead of through the manager's lists, so rows flagged as deleted show
// up too. The fifth field is that flag, and ordering by id puts the fallback row -1 first.
QStringList storedRows() {
    QStringList out;
    manager().dbQueue()->inDatabase([&](KQDatabase& db) {
        KQResultSet rows = db.executeQuery(QStringLiteral(
            "SELECT id, file_path, display_name, family_name, deleted FROM fonts ORDER BY id"));
        while (rows.next()) {
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(rows.longLongIntForColumnIndex(0))
                       .arg(rows.stringForColumnIndex(1), rows.stringForColumnIndex(2),
                            rows.stringForColumnIndex(3))
                       .arg(rows.longLongIntForColumnIndex(4));
        }
    });
    return out;
}

// Sets neither an id nor a name: the id comes from saving, and the name shown later is derived
// from the path.
ReaderFont userFont(const QString& path, const QString& family) {
    ReaderFont font;
    font.setPath(path);
    font.setFamilyName(family);
    return font;
}

// Must stay in id order and in the five-field form of storedRows(), since whole lists are
// compared. The empty fourth field is the family name, which seeding does not fill.
const QStringList kSeeded = {
    QStringLiteral("-1|FZSS_GBK.ttf|方正仿宋||0"),
    QStringLiteral("1|fzlth_gb18030.ttf|方正兰亭黑||0"),
    QStringLiteral("2|FZKT_GB18030.TTF|方正楷体||0"),
    QStringLiteral("3|FZMWFont.ttf|方正喵呜黑||0"),
};

} // namespace

// A stored name wins over the path. Without one, only the last suffix is cut, so "a.b.otf" gives
// "a.b", and with no path either the name is empty.
TEST(ReaderFont, NameFallsBackToFileNameWithoutExtension) {
    const struct {
        QString stored;
        QString path;
        QString expected;
    } cases[] = {
        {QStringLiteral("方正楷体"), QStringLiteral("FZKT.TTF"), QStringLiteral("方正楷体")},
        {QString(), QStringLiteral("My Font.ttf"), QStringLiteral("My Font")},
        {QString(), QStringLiteral("a.b.otf"), QStringLiteral("a.b")},
        {QString(), QStringLiteral("plain"), QStringLiteral("plain")},
        {QString(), QString(), QString()},
    };
    for (const auto& c : cases) {
        ReaderFont font;
        font.setName(c.stored);
        font.setPath(c.path);
        EXPECT_EQ(font.name(), c.expected) << c.path.toStdString();
    }
    // Id 0 marks a font that has no row; the lookup tests below rely on it to recognise a missing
    // font.
    ReaderFont empty;
    EXPECT_EQ(empty.sid(), 0);
}

TEST(RXDBManagerFonts, SeedingAnEmptyTableLeavesFourFonts) {
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM fonts")));
    manager().initialDownloadableFonts();
    EXPECT_EQ(storedRows(), kSeeded);
    // Seeding again over a complete table must neither add nor change a row.
    manager().initialDownloadableFonts();
    EXPECT_EQ(storedRows(), kSeeded);
}

TEST(RXDBManagerFonts, SeedingKeepsThreePresentRowsAsTheyAre) {
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM fonts")));
    manager().initialDownloadableFonts();
    // Deleting only sets the flag, so row 2 still counts as present and the next seeding does not
    // bring it back. The list then holds -1, 1 and 3.
    ASSERT_TRUE(manager().deleteFont(2));
    manager().initialDownloadableFonts();
    EXPECT_EQ(number(QStringLiteral("SELECT deleted FROM fonts WHERE id=2")), 1);
    EXPECT_EQ(describe(manager().allLocalFonts()).size(), 3);
}

// With only two of the ids 1 to 3 present, seeding writes all three afresh: row 1 loses its old
// path, family name and deleted flag, row 3 is added, and so is -1.
TEST(RXDBManagerFonts, SeedingWithTwoRowsRewritesAllThree) {
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM fonts")));
    ASSERT_TRUE(exec(
        QStringLiteral("INSERT INTO fonts (id,file_path,display_name,family_name,deleted) VALUES "
                       "(1,'old1.ttf','Old','Family1',1),(2,'old2.ttf','Old','Family2',0)")));
    manager().initialDownloadableFonts();
    EXPECT_EQ(storedRows(), kSeeded);
}

TEST(RXDBManagerFonts, FontWithFontIDAnswersLiveRowsAndFallbacks) {
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM fonts")));
    // No row -1 yet: asking for it adds it.
    const auto fallback = manager().fontWithFontID(-1);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->sid(), -1);
    EXPECT_EQ(fallback->path(), QStringLiteral("FZSS_GBK.ttf"));
    EXPECT_EQ(fallback->name(), QStringLiteral("方正仿宋"));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM fonts WHERE id=-1 AND deleted=0")), 1);

    // An unknown id answers a non-null, blank font, so callers have to check the id and not the
    // pointer.
    const auto missing = manager().fontWithFontID(7);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->sid(), 0);
    EXPECT_TRUE(missing->path().isEmpty());
    EXPECT_TRUE(missing->name().isEmpty());

    manager().initialDownloadableFonts();
    const auto kaiti = manager().fontWithFontID(2);
    EXPECT_EQ(kaiti->sid(), 2);
    EXPECT_EQ(kaiti->path(), QStringLiteral("FZKT_GB18030.TTF"));
    EXPECT_EQ(kaiti->name(), QStringLiteral("方正楷体"));

    // A deleted -1 still answers the filled font, and its row stays deleted.
    ASSERT_TRUE(manager().deleteFont(-1));
    EXPECT_EQ(manager().fontWithFontID(-1)->path(), QStringLiteral("FZSS_GBK.ttf"));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM fonts WHERE id=-1")), 1);
    EXPECT_EQ(number(QStringLiteral("SELECT deleted FROM fonts WHERE id=-1")), 1);
}

TEST(RXDBManagerFonts, UserFontsGetIDsAboveTheSeededOnes) {
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM fonts")));
    manager().initialDownloadableFonts();
    ASSERT_TRUE(manager().saveFont(userFont(QStringLiteral("Mine.ttf"), QStringLiteral("Mine"))));
    ASSERT_TRUE(manager().saveFont(userFont(QStringLiteral("Yours.otf"), QString())));

    // The first free id after the seeded 3 is 4, then 5. The third field is the file name without
    // its extension, which is why "Yours" appears although no name or family was given.
    EXPECT_EQ(describe(manager().allUserUploadedFonts()),
              (QStringList{QStringLiteral("4|Mine.ttf|Mine|Mine"),
                           QStringLiteral("5|Yours.otf|Yours|")}));
    EXPECT_EQ(manager().allLocalFonts().size(), 6u);

    // Works on a copy of the looked-up font, so the new family name can only come back from the
    // second lookup if it was really stored.
    ReaderFont registered = *manager().fontWithFontID(5);
    registered.setFamilyName(QStringLiteral("Yours Regular"));
    ASSERT_TRUE(manager().saveFontFamilyName(registered));
    EXPECT_EQ(manager().fontWithFontID(5)->familyName(), QStringLiteral("Yours Regular"));
}

TEST(RXDBManagerFonts, DeletedFontsAreNeitherListedNorFound) {
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM fonts")));
    manager().initialDownloadableFonts();
    ASSERT_TRUE(manager().saveFont(userFont(QStringLiteral("Mine.ttf"), QStringLiteral("Mine"))));
    ASSERT_TRUE(manager().deleteFont(4));
    ASSERT_TRUE(manager().deleteFont(1));

    EXPECT_TRUE(manager().allUserUploadedFonts().empty());
    EXPECT_EQ(describe(manager().allLocalFonts()),
              (QStringList{QStringLiteral("-1|FZSS_GBK.ttf|方正仿宋|"),
                           QStringLiteral("2|FZKT_GB18030.TTF|方正楷体|"),
                           QStringLiteral("3|FZMWFont.ttf|方正喵呜黑|")}));
    // A deleted font looks the same as an unknown one, unlike -1, which keeps its fallback.
    EXPECT_EQ(manager().fontWithFontID(4)->sid(), 0);
    EXPECT_EQ(manager().fontWithFontID(1)->sid(), 0);
    // Four seeded rows plus the user's one: deletion hides rows but removes none.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM fonts")), 5);
}

TEST(RXDBManagerFonts, AFontSavedBeforeTheSeededRowsIsListedAboveThem) {
    const struct {
        const char* name;
        QString before; // statements run on the empty table first
        bool saveFirst; // a font is saved before the seeding
    } cases[] = {
        {"empty table", {}, true},
        {"only the fallback row",
         QStringLiteral("INSERT INTO fonts (id,file_path,display_name) "
                        "VALUES (-1,'FZSS_GBK.ttf','方正仿宋')"),
         true},
        {"stored at id 0 by an earlier version",
         QStringLiteral(
             "INSERT INTO fonts (id,file_path,display_name) VALUES "
             "(-1,'FZSS_GBK.ttf','方正仿宋');"
             "INSERT INTO fonts (id,file_path,family_name) VALUES (0,'Mine.ttf','Mine')"),
         false},
        {"stored at id 1 by an earlier version",
         QStringLiteral(
             "INSERT INTO fonts (id,file_path,family_name) VALUES (1,'Mine.ttf','Mine')"),
         false},
    };
    // Every case ends in the same state, with the user's font at id 4, whether it was saved before
    // seeding or already sat at 0 or 1. At id 1 it occupies a seeded font's place, so seeding has
    // to move it, not overwrite it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM fonts")));
        // Statements run one at a time, so none may contain a semicolon in its values. An empty
        // text yields no statements.
        for (const QString& statement : c.before.split(u';', Qt::SkipEmptyParts)) {
            ASSERT_TRUE(exec(statement));
        }
        if (c.saveFirst) {
            ASSERT_TRUE(
                manager().saveFont(userFont(QStringLiteral("Mine.ttf"), QStringLiteral("Mine"))));
        }
        manager().initialDownloadableFonts();
        EXPECT_EQ(describe(manager().allUserUploadedFonts()),
                  QStringList{QStringLiteral("4|Mine.ttf|Mine|Mine")});
        // The stored display name stays empty; the "Mine" in the list above is derived from the
        // path. Appending to the seeded rows works because 4 sorts last.
        EXPECT_EQ(storedRows(), kSeeded + QStringList{QStringLiteral("4|Mine.ttf||Mine|0")});
        // The next one follows it.
        ASSERT_TRUE(manager().saveFont(userFont(QStringLiteral("Yours.otf"), QString())));
        EXPECT_EQ(manager().allUserUploadedFonts().size(), 2u);
        EXPECT_EQ(manager().fontWithFontID(5)->path(), QStringLiteral("Yours.otf"));
    }
}

} // namespace rxdbmanagerfontstest
