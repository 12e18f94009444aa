// The reader-settings statistic: the eleven codes the hub's settings give, the custom theme's
// colours and the registered fonts in "desc", and the upload that sends a statistic only when
// it differs from the last one sent for that reader, keeping a copy per reader in memory and
// in "readerSettingsStatistic.plist".

#include "tests/stats/usagelogs/UsageLogsTestSupport.h"

#include "src/controller/bookshelf/read/ReaderManager.h"
#include "src/data/QVFileManager.h"
#include "src/stats/ReaderManager+SettingsStatistic.h"

#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

namespace settingsstatistictest {

namespace {

using usagelogstest::latin;
using usagelogstest::UsageLogsTest;
using Statistic = ReaderManagerSettingsStatistic;

// Puts a ReaderManager into known settings, lets ReaderManagerSettingsStatistic turn them into a
// map and checks its codes. The entries have the keys "1" to "11", and an entry is either a plain
// value or a map with "val" and "desc"; valueOf and descOf spare the tests that difference. The
// upload tests then send the map to the store server: leave starts an upload and waits for it, and
// the server's logs and the property list file show whether one went out. Copies of sent
// statistics belong to the statistic object, so a second object over the same hub plays the part
// of a restart.
QString valueOf(const QVariantMap& statistic, const char* key) {
    const QVariant value = statistic.value(latin(key));
    return value.typeId() == QMetaType::QVariantMap ? value.toMap().value(latin("val")).toString()
                                                    : value.toString();
}

// A plain value or a missing key converts to an empty map, so "no description" reads as an empty
// string.
QString descOf(const QVariantMap& statistic, const char* key) {
    return statistic.value(latin(key)).toMap().value(latin("desc")).toString();
}

// A font file of the machine copied into the fonts folder under `name`; empty without one.
QString installFontFile(const QString& name) {
    // The tests hand loadFont the bare file name, so the copy has to lie in this folder to be
    // found.
    const QString folder =
        platform::Paths::applicationSupportRoot() + u'/' + latin(QVFileManager::kFontsFolder);
    // QFile::copy does not create folders, so the whole path must exist first.
    QDir().mkpath(folder);
    for (const char* candidate : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                  "/usr/share/fonts/truetype/liberation2/"
                                  "LiberationSans-Regular.ttf"}) {
        // Each call needs a file name of its own: QFile::copy does not overwrite, and a name
        // already taken ends in the empty result that callers read as "no font".
        if (QFile::exists(latin(candidate)) &&
            QFile::copy(latin(candidate), QDir(folder).filePath(name))) {
            return QDir(folder).filePath(name);
        }
    }
    return {};
}

// The id decides the code under which the statistic lists the font; the path names the file in the
// fonts folder.
ReaderFont builtInFont(qint64 id, const QString& path) {
    ReaderFont font;
    font.setSid(id);
    font.setPath(path);
    return font;
}

// The tables mix known values with unknown ones to fix the fallbacks: themes 4, 12, 31 and 0 get
// 1001 like theme 1, and turn modes 7 and -1 get 3002 like mode 1.
TEST(SettingsStatisticCodes, EachSettingHasItsCode) {
    const struct {
        qint64 theme;
        const char* code;
    } themes[] = {{1, "1001"},  {2, "1002"},  {3, "1003"},  {13, "1004"},
                  {14, "1005"}, {29, "1020"}, {30, "1021"}, {4, "1001"},
                  {12, "1001"}, {31, "1001"}, {0, "1001"},  {ReaderManager::kCustomTheme, "-1"}};
    for (const auto& c : themes) {
        EXPECT_EQ(Statistic::themeCode(c.theme), latin(c.code)) << c.theme;
    }
    // An unknown font is not counted as a known one, as an unknown theme is: 4 and 42 get -2,
    // which none of the known fonts has.
    const struct {
        qint64 font;
        const char* code;
    } fonts[] = {{-1, "2002"}, {1, "2003"}, {2, "2004"}, {3, "2005"},
                 {0, "2001"},  {4, "-2"},   {42, "-2"}};
    for (const auto& c : fonts) {
        EXPECT_EQ(Statistic::fontCode(c.font), latin(c.code)) << c.font;
    }
    const struct {
        qint64 mode;
        const char* code;
    } turns[] = {{0, "3001"}, {1, "3002"}, {2, "3003"}, {3, "3004"}, {7, "3002"}, {-1, "3002"}};
    for (const auto& c : turns) {
        EXPECT_EQ(Statistic::turnPageCode(c.mode), latin(c.code)) << c.mode;
    }
    // Each component as at least two upper-case hexadecimal characters, padded with a space.
    EXPECT_EQ(Statistic::colorText(Qt::white), latin("FFFFFF"));
    EXPECT_EQ(Statistic::colorText(Qt::black), latin(" 0 0 0"));
    // Red 10 gives " A", green 171 is 10 * 16 + 11 and gives "AB", blue 5 gives " 5"; joined they
    // are " AAB 5".
    EXPECT_EQ(Statistic::colorText(QColor(10, 171, 5)), latin(" AAB 5"));
}

// The level codes are a base plus the setting: 4003 plus the font size, so -2, 0 and 7 give 4001,
// 4003 and 4010, and likewise 6003 for line height, 7003 for paragraph margin and 8002 for the
// text block. Night and system brightness have the lower code when on, but simplified mode has the
// higher one, 11002.
TEST(SettingsStatisticCodes, TheHubsSettingsMakeTheStatistic) {
    const struct {
        qint64 fontSize, lineHeight, paraMargin, textBlock;
        bool night, systemBrightness, simplified;
        const char *size, *line, *margin, *block, *nightCode, *brightness, *text;
    } cases[] = {
        {-2, -2, -2, -1, true, true, true, "4001", "6001", "7001", "8001", "5001", "10001",
         "11002"},
        {7, 2, 2, 1, false, false, false, "4010", "6005", "7005", "8003", "5002", "10002", "11001"},
        {0, 0, 0, 0, false, true, true, "4003", "6003", "7003", "8002", "5002", "10001", "11002"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        ReaderManager hub;
        hub.setFontSizeType(c.fontSize);
        hub.setLineHeightLv(c.lineHeight);
        hub.setParaMarginLv(c.paraMargin);
        hub.setTextBlockType(c.textBlock);
        // The day theme has to be set before night, because entry "1" reports the theme that was
        // active when night began.
        hub.setReaderTheme(2);
        if (c.night) {
            hub.setReaderTheme(ReaderManager::kNightTheme);
        }
        hub.setUseSystemBrightness(c.systemBrightness);
        hub.setIsSimplifiedMode(c.simplified);
        hub.setTpAnimationType(0);
        const QVariantMap statistic = Statistic(hub).buildStatistic();
        // The checks by key would not notice an extra entry, so the number of entries is fixed
        // too.
        EXPECT_EQ(statistic.size(), 11);
        EXPECT_EQ(valueOf(statistic, "3"), latin("3001"));
        EXPECT_EQ(valueOf(statistic, "4"), latin(c.size));
        EXPECT_EQ(valueOf(statistic, "5"), latin(c.nightCode));
        EXPECT_EQ(valueOf(statistic, "6"), latin(c.line));
        EXPECT_EQ(valueOf(statistic, "7"), latin(c.margin));
        EXPECT_EQ(valueOf(statistic, "8"), latin(c.block));
        // The test does not set what entry "9" reports, so only its form is checked: one digit, a
        // point and six decimals, as in 0.500000.
        EXPECT_TRUE(
            QRegularExpression(latin("^\\d\\.\\d{6}$")).match(valueOf(statistic, "9")).hasMatch())
            << valueOf(statistic, "9").toStdString();
        EXPECT_EQ(valueOf(statistic, "10"), latin(c.brightness));
        EXPECT_EQ(valueOf(statistic, "11"), latin(c.text));
        // Night keeps the day theme it came from: 2 in both cases.
        EXPECT_EQ(valueOf(statistic, "1"), latin("1002"));
        EXPECT_EQ(descOf(statistic, "1"), QString());
    }
}

TEST(SettingsStatisticCodes, TheCustomThemeNamesItsColours) {
    ReaderManager hub;
    hub.setCustomBGColor(Qt::white);
    hub.setCustomTextColor(Qt::black);
    hub.setReaderTheme(ReaderManager::kCustomTheme);
    const QVariantMap statistic = Statistic(hub).buildStatistic();
    EXPECT_EQ(valueOf(statistic, "1"), latin("-1"));
    // Background first, then text, joined by a semicolon. The blank after the semicolon is the
    // padding of black's first component, not part of the separator.
    EXPECT_EQ(descOf(statistic, "1"), latin("FFFFFF; 0 0 0"));
}

TEST(SettingsStatisticCodes, TheSystemFontListsTheRegisteredDownloadableFonts) {
    ReaderManager hub;
    // Has to come before the loadFont calls, while no font is registered.
    EXPECT_EQ(descOf(Statistic(hub).buildStatistic(), "2"), QString()) << "none registered";
    const QString one = installFontFile(latin("statistic-font-1.ttf"));
    const QString three = installFontFile(latin("statistic-font-3.ttf"));
    const QString minusOne = installFontFile(latin("statistic-font-m1.ttf"));
    if (one.isEmpty() || three.isEmpty() || minusOne.isEmpty()) {
        GTEST_SKIP() << "no TrueType font on this machine";
    }
    // Fonts 1 and 3: font 3 is never listed.
    ASSERT_TRUE(hub.loadFont(builtInFont(1, latin("statistic-font-1.ttf"))));
    // The load itself succeeds, so font 3 missing from the description is a rule of the statistic
    // and not a failed load.
    ASSERT_TRUE(hub.loadFont(builtInFont(3, latin("statistic-font-3.ttf"))));
    QVariantMap statistic = Statistic(hub).buildStatistic();
    EXPECT_EQ(valueOf(statistic, "2"), latin("2001"));
    EXPECT_EQ(descOf(statistic, "2"), latin("2003"));
    ASSERT_TRUE(hub.loadFont(builtInFont(-1, latin("statistic-font-m1.ttf"))));
    // Font -1 was loaded last but is listed first, so the list does not follow the order of
    // loading.
    EXPECT_EQ(descOf(Statistic(hub).buildStatistic(), "2"), latin("2002;2003"));
}

// Each test signs in under reader names of its own, so a copy kept for another test's reader
// cannot make an upload look unchanged.
class SettingsUploadTest : public UsageLogsTest {
protected:
    // Leaves the reader: starts an upload and waits until it settled.
    bool leave(Statistic& statistic) {
        statistic.uploadSettingsStatistic();
        // Waiting for the uploads in flight, and not for a log on the server, also ends when there
        // was nothing to send.
        return testsupport::waitUntil([&] { return statistic.uploadsInFlight() == 0; }, 15000);
    }
    // Counts and empties, so each check sees only what went out since the one before.
    static int sent() { return int(take("/usage-logs", "logs").size()); }
    // Goes to the file itself, so it shows what a new process would find and not what the
    // statistic holds in memory.
    static QVariantMap storedFile() {
        return platform::PropertyList::readFile(Statistic::settingsStatisticInfoSavedPath())
            .toMap();
    }
};

TEST_F(SettingsUploadTest, AStatisticIsSentOncePerChangeAndReader) {
    ReaderManager hub;
    Statistic statistic(hub);
    signIn(latin("settingsfirst"));
    ASSERT_TRUE(leave(statistic));
    const QVariantList first = take("/usage-logs", "logs");
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first.first().toMap().value(latin("settings")).toMap(), statistic.buildStatistic());
    EXPECT_EQ(first.first().toMap().value(latin("user")).toString(), latin("settingsfirst"));
    ASSERT_TRUE(leave(statistic));
    EXPECT_EQ(sent(), 0) << "unchanged since it was sent";

    // Must differ from the size the hub starts with, or the statistic stays the same and nothing
    // is sent.
    hub.setFontSizeType(3);
    ASSERT_TRUE(leave(statistic));
    EXPECT_EQ(sent(), 1) << "changed";

    // A second account with the same settings has sent nothing yet: it is sent.
    signIn(latin("settingssecond"));
    ASSERT_TRUE(leave(statistic));
    EXPECT_EQ(sent(), 1);
    EXPECT_EQ(storedFile().keys(), (QStringList{latin("settingsfirst"), latin("settingssecond")}));
    EXPECT_EQ(storedFile().value(latin("settingssecond")).toMap(), statistic.buildStatistic());

    // A new process reads the copies from the file and sends nothing unchanged.
    Statistic restarted(hub);
    // The second reader is still signed in here and the first follows, so the single count below
    // covers both stored copies. The first reader's copy is the one with font size 3, replaced
    // when the change was sent.
    ASSERT_TRUE(leave(restarted));
    signIn(latin("settingsfirst"));
    ASSERT_TRUE(leave(restarted));
    EXPECT_EQ(sent(), 0);
}

TEST_F(SettingsUploadTest, AFailedSendKeepsTheCopiesSoTheNextLeaveSendsAgain) {
    ReaderManager hub;
    Statistic statistic(hub);
    signIn(latin("settingsfails"));
    ASSERT_TRUE(server().queueFault({{latin("function"), latin("userSettingStatistics")},
                                     {latin("kind"), latin("code")},
                                     {latin("code"), latin("5")}}));
    ASSERT_TRUE(leave(statistic));
    EXPECT_EQ(sent(), 0);
    // A copy kept before the server accepted the statistic would make the next leave see no
    // change, and the statistic would never arrive.
    EXPECT_FALSE(statistic.settingsStatisticInfo(latin("settingsfails")).has_value());
    EXPECT_FALSE(storedFile().contains(latin("settingsfails")));
    ASSERT_TRUE(leave(statistic));
    EXPECT_EQ(sent(), 1);
    EXPECT_EQ(statistic.settingsStatisticInfo(latin("settingsfails")), statistic.buildStatistic());
}

TEST_F(SettingsUploadTest, AVisitorSendsNothing) {
    ReaderManager hub;
    Statistic statistic(hub);
    signIn(QString());
    ASSERT_TRUE(leave(statistic));
    // Looks at the request log and not at the kept logs, so even a call that the server refused
    // would show.
    EXPECT_TRUE(calls("userSettingStatistics").isEmpty());
}

TEST_F(SettingsUploadTest, AnUnreadableFileCountsAsNoCopy) {
    // Opening a file for writing creates the file but not its folder.
    QDir().mkpath(platform::Paths::applicationSupportRoot());
    QFile file(Statistic::settingsStatisticInfoSavedPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<plist><dict><key>broken");
    // Closing writes out the buffer, so the broken text is on disk before the statistic reads it.
    file.close();
    ReaderManager hub;
    Statistic statistic(hub);
    signIn(latin("settingsbroken"));
    ASSERT_TRUE(leave(statistic));
    EXPECT_EQ(sent(), 1);
    EXPECT_TRUE(storedFile().contains(latin("settingsbroken"))) << "written anew";
}

} // namespace

} // namespace settingsstatistictest
