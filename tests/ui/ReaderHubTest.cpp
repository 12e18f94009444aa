// The reader settings hub: the page palettes of the themes, the custom colours, the theme
// setter's notifications, the brightness fades and the reader fonts with the family map.

#include "src/app/ShellManagers.h"
#include "src/controller/bookshelf/read/ReaderManager.h"
#include "src/data/QVFileManager.h"
#include "src/data/RXDBManager.h"
#include "src/data/UserPinProvider.h"
#include "src/epub/ReaderFontFamilyName.h"
#include "src/reader-tools/ReaderThemeObj.h"
#include "tests/ui/ReaderThemeSupport.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "platform/text/Font.h"
#include "platform/text/FontRegistry.h"
#include "platform/views/Application.h"
#include "platform/views/Screen.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace readerhubtest {

namespace {

using Key = ReaderManager::ReaderColorKey;
constexpr qint64 kCustom = ReaderManager::kCustomTheme;

// Counts the posts of one notification while it lives.
class PostCounter {
public:
    // The observer captures `this`, so a counter has to stay where it was made; a copy would keep
    // its own number while the posts went on reaching the first one.
    explicit PostCounter(const char* name)
        : token_(platform::NotificationCenter::defaultCenter().addObserver(
              QString::fromLatin1(name), nullptr,
              [this](const platform::Notification&) { ++count_; })) {}
    int count() const { return count_; }

private:
    // Declared before the token on purpose of order: members are destroyed in reverse, so the
    // token goes first and the number the observer writes to is still there.
    int count_ = 0;
    std::shared_ptr<platform::NotificationCenter::ObserverToken> token_;
};

// ---- Themes and colours ----

TEST(ReaderThemeTableTest, KeysInThemesGiveThePagePaletteOrTheChromeTables) {
    ReaderManager hub;
    // The theme is passed with each question, so one hub serves all rows and its own theme stays
    // as it is. A page theme such as 18 answers page keys from its palette and other keys from the
    // day table; a number without a palette, such as 99, falls back to day values for all its
    // rows.
    const struct {
        qint64 key;
        qint64 theme;
        QRgb expected;
    } cases[] = {
        {Key::ReaderColorKeyFill, 18, 0xE5E5E5}, // not a page colour: the day table
        {Key::ReaderColorKeyBackground, 18, 0x08598C},
        {Key::ReaderColorKeyText, 18, 0xCEE7F7},
        {Key::ReaderColorKeySecondaryText, 18, 0x87B0CB},
        {Key::ReaderColorKeyText, 2, 0x4D4841},
        {Key::ReaderColorKeyBackground, 13, 0xFFFFFF},
        {Key::ReaderColorKeyText, 22, 0x23201E},      // texture one's text
        {Key::ReaderColorKeyBackground, 0, 0xF2F2F2}, // no theme yet: the day table
        {Key::ReaderColorKeyBackground, 1, 0xF2F2F2},
        {Key::ReaderColorKeyBackground, 4, 0x000000}, // night, also outside the reader
        {Key::ReaderColorKeyText, 4, 0x696969},
        {Key::ReaderColorKeyBackground, 99, 0xF2F2F2}, // a number without a palette
        {Key::ReaderColorKeyText, 99, 0x000000},
        {Key::ReaderColorKeySecondaryText, 12, 0x000000},
        {Key::ReaderColorKeySeparator, 99, 0xBFBFBF},
        {Key::ReaderColorKeyBackground, kCustom, 0xF2F2F2}, // custom without colours
        {Key::ReaderColorKeySecondaryText, kCustom, 0xA5A5A5},
    };
    for (const auto& c : cases) {
        // QColor::fromRgb ignores the alpha bits and makes the colour opaque, so six hex digits
        // are enough and 0x000000 is solid black.
        EXPECT_EQ(hub.colorWithKey(c.key, c.theme), QColor::fromRgb(c.expected))
            << "key " << c.key << " theme " << c.theme;
    }
    EXPECT_FALSE(hub.colorWithKey(9, 18).isValid()) << "a key outside the table has no colour";
    EXPECT_TRUE(hub.colorWithKey(Key::ReaderColorKeyBackground, 25).isValid())
        << "a texture theme's plain colour stands in for its picture";
    // A theme that is a plain colour has no pattern, so the null picture tells the caller to use
    // the colour.
    EXPECT_TRUE(ReaderManager::backgroundPatternInTheme(18).isNull());
}

TEST(ReaderThemeTableTest, NamesAndThemedPictureSuffixes) {
    EXPECT_EQ(ReaderManager::themeName(18), QStringLiteral("海军蓝"));
    EXPECT_EQ(ReaderManager::themeName(4), QStringLiteral("夜间"));
    EXPECT_EQ(ReaderManager::themeName(30), QStringLiteral("纹理九"));
    // No name is an empty optional, not an empty string. The list takes numbers on both sides of
    // the named ones: 5 and 12 lie between 4 and 18, and 31 comes just after 30.
    for (const qint64 unnamed : {qint64(0), qint64(5), qint64(12), qint64(31), kCustom}) {
        EXPECT_FALSE(ReaderManager::themeName(unnamed).has_value()) << unnamed;
    }
    ReaderManager hub;
    hub.setReaderTheme(ReaderManager::kNightTheme);
    EXPECT_EQ(hub.themeImgSubfix(), QStringLiteral("~Standard")) << "night only in the reader";
    // The night pictures need both conditions, the night theme and an open book; the theme alone
    // gave the standard suffix above.
    hub.setIsReadingEpub(true);
    EXPECT_EQ(hub.themeImgSubfix(), QStringLiteral("~Night"));
}

TEST(ReaderThemeTableTest, CustomColoursServeTheCustomThemeAndAreStored) {
    ReaderManager hub;
    // Created after the hub, so that nothing posted while the hub starts is counted. Of the three
    // calls below, the first red and the blue post, which makes 2.
    PostCounter changes(ReaderManager::kReaderThemeChangedNotification);
    hub.setCustomTextColor(QColor(Qt::red));
    hub.setCustomTextColor(QColor(Qt::red));
    hub.setCustomBGColor(QColor(Qt::blue));
    EXPECT_EQ(changes.count(), 2) << "an equal colour posts nothing";
    EXPECT_EQ(hub.readerTheme(), 1) << "the colours do not choose the theme";
    EXPECT_EQ(hub.colorWithKey(Key::ReaderColorKeyText, kCustom), QColor(Qt::red));
    // There is no separate custom colour for secondary text; once a text colour is set it serves
    // both keys.
    EXPECT_EQ(hub.colorWithKey(Key::ReaderColorKeySecondaryText, kCustom), QColor(Qt::red));
    EXPECT_EQ(hub.colorWithKey(Key::ReaderColorKeyBackground, kCustom), QColor(Qt::blue));
    const auto& defaults = platform::UserDefaults::standard();
    // The stored text reads as hue, saturation and brightness: red is 0, 1, 1 there, while as red,
    // green and blue it would be 1, 0, 0. Changing the order or the form would make colours that
    // are already stored come back wrong.
    EXPECT_EQ(defaults.stringForKey(QLatin1String(ReaderManager::kCustomTextColorKey)),
              QStringLiteral("{0.000000,1.000000,1.000000}"));
    hub.setReaderTheme(kCustom);
    // A second hub starts from what the first one stored, so this checks the whole way through the
    // settings and not just the values in memory.
    ReaderManager reloaded;
    EXPECT_EQ(reloaded.readerTheme(), kCustom) << "distinct custom colours keep the theme";
    // Comparing QColor objects also compares the colour model they are held in, so a blue rebuilt
    // from stored text could differ from Qt::blue. The rgb() values compare the colour alone.
    EXPECT_EQ(reloaded.colorWithKey(Key::ReaderColorKeyBackground, kCustom).rgb(),
              QColor(Qt::blue).rgb());
}

TEST(ReaderThemeTableTest, TheSetterPostsForTheCustomThemeEveryTime) {
    ReaderManager hub;
    PostCounter changes(ReaderManager::kReaderThemeChangedNotification);
    hub.setReaderTheme(kCustom);
    hub.setReaderTheme(kCustom);
    EXPECT_EQ(changes.count(), 2) << "its colours may have changed";
    hub.setReaderTheme(2);
    hub.setReaderTheme(2);
    // The two custom calls gave 2. Theme 2 adds one the first time and nothing when it is set
    // again, so the total is 3.
    EXPECT_EQ(changes.count(), 3);
    hub.setReaderTheme(ReaderManager::kNightTheme);
    EXPECT_EQ(hub.daylightTheme(), 2) << "night keeps the day theme to come back to";
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey(
                  QLatin1String(ReaderManager::kDaylightThemeKey)),
              2);
}

TEST(ReaderThemeTableTest, NeedUpdateOnlyAcrossNight) {
    // An update is needed when just one of the two themes is night, number 4: from 2 to 3 it is
    // not, from 2 to 4 it is. An old theme of 0, where none was chosen yet, needs one too although
    // neither side is night.
    const struct {
        qint64 current;
        qint64 old;
        bool expected;
    } cases[] = {
        {3, 2, false}, {4, 2, true}, {2, 4, true}, {2, 0, true}, {4, 4, false}, {2, 2, false},
    };
    for (const auto& c : cases) {
        ReaderManager hub;
        hub.setReaderTheme(c.current);
        EXPECT_EQ(hub.needUpdateUIWithOldTheme(c.old), c.expected) << c.old << " -> " << c.current;
    }
}

class ReaderSharedThemeTest : public readertheme::ReaderThemeTest {};

TEST_F(ReaderSharedThemeTest, RestoringDaylightAndPagePaletteBindings) {
    // The theme objects below are given no hub, so the themes have to be set on the shared one for
    // them to see.
    ReaderManager& reader = ReaderManager::sharedManager();
    reader.setReaderTheme(18);
    const ReaderThemeObj page(nullptr, {}, Key::ReaderColorKeyBackground, QString());
    const VNThemeObj chrome(nullptr, {}, Key::ReaderColorKeyBackground, QString());
    // One key, two answers under theme 18: the page object takes the colour from the theme's
    // palette, the other one stays with the day table of the controls around the page.
    EXPECT_EQ(page.color(), QColor::fromRgb(0x08598C));
    EXPECT_EQ(chrome.color(), QColor::fromRgb(0xF2F2F2));
    reader.setIsReadingEpub(true);
    reader.setReaderTheme(ReaderManager::kNightTheme);
    EXPECT_TRUE(ReaderManager::isInNightModeShared());
    // The day theme was noted when night was set, so the way back leads to 18 and not to a
    // default.
    ReaderManager::restoreDayLightMode();
    EXPECT_EQ(reader.readerTheme(), 18);
}

// ---- Brightness ----

class ReaderBrightnessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fades do nothing in the background, so the application has to be active before a
        // test starts one.
        platform::Application::shared().becomeActive();
        hub.setUseSystemBrightness(false);
        hub.settings().insert(QLatin1String(ReaderManager::kReaderScreenBrightnessKey), 0.8);
        // The saved system brightness is where a fade out ends, and the reader's 0.8 is where a
        // fade in ends. The 0.6 between them sets the number of steps the tests expect.
        hub.setSavedSystemBrightness(0.2);
        screen().setBrightness(0.2);
        // Connected only after the brightness was set to 0.2, so that `steps` begins at 0 and
        // counts the changes made by the test itself.
        QObject::connect(&screen(), &platform::Screen::brightnessChanged, &guard,
                         [this] { ++steps; });
    }
    void TearDown() override {
        QObject::disconnect(&screen(), nullptr, &guard, nullptr);
        // The screen and the application are shared by the whole process; a dimmed screen or a
        // background state left here would carry over into later tests.
        screen().setBrightness(1);
        platform::Application::shared().becomeActive();
    }
    static platform::Screen& screen() { return platform::Screen::mainScreen(); }
    // Runs every call due on the main loop's later turns.
    void runTurns() { testsupport::testClock().runDue(); }

    ReaderManager hub;
    // The context of the connection, since the fixture is no QObject. Disconnecting by it removes
    // this listener and leaves others on the screen alone.
    QObject guard;
    int steps = 0;
};

TEST_F(ReaderBrightnessTest, EachFadeTakesAboutSixtyTurns) {
    hub.adaptToReaderBrightness();
    EXPECT_EQ(steps, 1) << "one step now, the others on later turns";
    runTurns();
    EXPECT_DOUBLE_EQ(screen().brightness(), 0.8);
    // Going from 0.2 to 0.8 in about 60 changes means steps of about 0.01. The range leaves one
    // step on either side for rounding, while the end value is checked exactly.
    EXPECT_GE(steps, 59);
    EXPECT_LE(steps, 61);

    steps = 0;
    hub.restoreOutsideBrightness(true);
    runTurns();
    EXPECT_DOUBLE_EQ(screen().brightness(), 0.2);
    EXPECT_GE(steps, 59);
    EXPECT_LE(steps, 61);

    screen().setBrightness(0.8);
    // Putting the screen back to 0.8 is a change too, so the count is cleared after it and not
    // before.
    steps = 0;
    hub.restoreOutsideBrightness();
    EXPECT_DOUBLE_EQ(screen().brightness(), 0.2) << "not animated: at once";
    EXPECT_EQ(steps, 1);
}

TEST_F(ReaderBrightnessTest, AFadeOutCancelsTheFadeIn) {
    hub.adaptToReaderBrightness();
    hub.restoreOutsideBrightness(false);
    // The fade in has turns waiting at this point. They must not touch the screen any more, or it
    // would climb from 0.2 back towards 0.8.
    runTurns();
    EXPECT_DOUBLE_EQ(screen().brightness(), 0.2);
}

TEST_F(ReaderBrightnessTest, NothingInTheBackgroundOrWhileFollowingTheSystem) {
    platform::Application::shared().enterBackground();
    hub.adaptToReaderBrightness();
    // The turns are run although nothing should be waiting; otherwise a fade that was only
    // scheduled would go unseen.
    runTurns();
    EXPECT_EQ(steps, 0);
    // Active again, so that from here on following the system is the only thing that can hold the
    // fades back.
    platform::Application::shared().becomeActive();
    hub.setUseSystemBrightness(true);
    hub.adaptToReaderBrightness();
    hub.restoreOutsideBrightness(true);
    runTurns();
    EXPECT_EQ(steps, 0);
    EXPECT_DOUBLE_EQ(screen().brightness(), 0.2);
}

TEST_F(ReaderBrightnessTest, ATargetEqualToTheSavedBrightnessIsSetAtOnce) {
    // The screen itself still stands at 0.2. What decides is that the saved value equals the
    // reader's 0.8, so the brightness jumps there in one step, and running the turns adds no more.
    hub.setSavedSystemBrightness(0.8);
    hub.adaptToReaderBrightness();
    EXPECT_DOUBLE_EQ(screen().brightness(), 0.8);
    runTurns();
    EXPECT_EQ(steps, 1);
}

TEST(ReaderQueueTest, TheRenderQueueIsSerialAndKept) {
    ReaderManager hub;
    // With one operation at a time, render jobs cannot overlap. That holds only if each caller
    // gets the same queue, which is why the addresses are compared next.
    EXPECT_EQ(hub.queue().maxConcurrentOperationCount(), 1);
    EXPECT_EQ(&hub.queue(), &hub.queue());
}

// ---- Reading state ----

// A push banner that waits while a book is read.
class BannerManagers : public ShellManagers {
public:
    bool hasWaitingPushBanner() const override { return waiting; }
    void showPushBannerWithTime(double duration) override {
        shownWith.push_back(duration);
        // Showing the banner ends the wait, so a second showing would need a new banner.
        waiting = false;
    }
    bool waiting = true;
    std::vector<double> shownWith;
};

TEST(ReaderReadingStateTest, AWaitingPushBannerShowsAfterTheBookCloses) {
    const auto managers = std::make_shared<BannerManagers>();
    ShellManagers::install(managers);
    ReaderManager hub;
    // The hub is not reading yet, so this call changes nothing. The long advance after it would
    // bring out a banner scheduled by mistake.
    hub.setIsReading(false);
    testsupport::testClock().advance(1000);
    EXPECT_TRUE(managers->shownWith.empty()) << "no change, no banner";
    hub.setIsReading(true);
    hub.setIsReading(false);
    // The delay is tested on both sides of its end: at 299 there is no banner, at 300 there is
    // one. The 0.3 checked afterwards is the duration handed to the banner, not this delay.
    testsupport::testClock().advance(299);
    EXPECT_TRUE(managers->shownWith.empty());
    testsupport::testClock().advance(1);
    EXPECT_EQ(managers->shownWith, std::vector<double>{0.3});
    // The installed managers are shared state and would otherwise serve the tests that follow.
    ShellManagers::install(nullptr);
}

class SomeUser : public UserPinProvider {
public:
    qint64 currentUserID() const override { return 4711; }
};

TEST(ReaderReadingStateTest, TheUserIdIsZeroUntilAnAccountIsInstalled) {
    EXPECT_EQ(UserPinProvider::userID(), 0);
    UserPinProvider::install(std::make_shared<SomeUser>());
    EXPECT_EQ(UserPinProvider::userID(), 4711);
    // Taking the provider out brings the id back to 0, so no later test sees this account.
    UserPinProvider::install(nullptr);
    EXPECT_EQ(UserPinProvider::userID(), 0);
}

TEST(ReaderReadingStateTest, FontRegistryCodes) {
    // The numbers are those of Core Text's font manager errors, so they must not be renumbered.
    EXPECT_EQ(int(platform::FontRegistry::Error::AlreadyRegistered), 105);
    EXPECT_EQ(int(platform::FontRegistry::Error::NotRegistered), 201);
}

// ---- Fonts ----

// A font file the machine has, copied into the fonts folder under `name`; empty when none.
QString installFontFile(const QString& name) {
    const QStringList candidates = {
        QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
        QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"),
    };
    const QString folder = platform::Paths::applicationSupportRoot() + QLatin1Char('/') +
                           QLatin1String(QVFileManager::kFontsFolder);
    QDir().mkpath(folder);
    for (const QString& candidate : candidates) {
        // QFile::copy refuses to overwrite, so a name that is already in the fonts folder gives an
        // empty result. The set-up below relies on starting without its files there.
        if (QFile::exists(candidate) && QFile::copy(candidate, QDir(folder).filePath(name))) {
            return QDir(folder).filePath(name);
        }
    }
    return {};
}

ReaderFont fontRow(qint64 id) {
    // The result is used without a check, so the row has to exist; the set-up seeds the built-in
    // fonts before its first call.
    return *RXDBManager::sharedInstance().fontWithFontID(id);
}

// The seeded built-in fonts with -1 and 2 downloaded, and a user's font with its family.
class ReaderFontChoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        RXDBManager& db = RXDBManager::sharedInstance();
        db.initialDownloadableFonts();
        fontOne = fontRow(1);
        fontTwo = fontRow(2);
        // The first copy shows whether the machine has a usable font at all, and without one the
        // test is skipped. The later copies are asserted, since by then a font is known to exist.
        // Font 1 is read but not installed, which leaves it as the one not downloaded.
        if (installFontFile(fontRow(-1).path()).isEmpty()) {
            GTEST_SKIP() << "no TrueType font on this machine";
        }
        ASSERT_FALSE(installFontFile(fontTwo.path()).isEmpty());
        ReaderFont user;
        user.setPath(QStringLiteral("user-font.ttf"));
        user.setFamilyName(QStringLiteral("User Seven"));
        ASSERT_TRUE(db.saveFont(user));
        ASSERT_EQ(db.allUserUploadedFonts().size(), 1u);
        // Read back from the database because `user` was given no id, and the tests need that of
        // the saved row. The size check before it keeps front() from being called on an empty
        // list.
        userFont = *db.allUserUploadedFonts().front();
        ASSERT_FALSE(installFontFile(userFont.path()).isEmpty());
    }

    ReaderFont fontOne;
    ReaderFont fontTwo;
    ReaderFont userFont;
};

TEST_F(ReaderFontChoiceTest, TheSystemFontLetsTheDownloadedBuiltInFontsServeTheMap) {
    ReaderManager hub;
    hub.setFont(ReaderFont());
    // Font -1 gives bit 0 and font 2 gives bit 2, so 1 + 4 = 5; font 1 would add 2.
    EXPECT_EQ(hub.regedFonts(), 5) << "fonts -1 and 2 are downloaded, font 1 is not";
    EXPECT_EQ(hub.loadedFZFontNames(),
              (QStringList{QStringLiteral("FZSS_GBK"), QStringLiteral("FZKTK--GBK1-0")}));
    EXPECT_EQ(ReaderFontFamilyName(), platform::Font::systemFont(12)->familyName());

    // Created after the first choice, so it counts only the changes from here on.
    PostCounter styles(ReaderManager::kReadStyleChangedNotification);
    hub.setFont(userFont);
    EXPECT_EQ(hub.regedFonts(), 0);
    // With a chosen font file there is no list at all, which callers can tell from a list that is
    // empty.
    EXPECT_FALSE(hub.loadedFZFontNames().has_value());
    EXPECT_EQ(ReaderFontFamilyName(), QStringLiteral("User Seven"));
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey(
                  QLatin1String(ReaderManager::kFontFamilyKey)),
              QStringLiteral("User Seven"));
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey(
                  QLatin1String(ReaderManager::kReaderFontIdKey)),
              userFont.sid());
    hub.setFont(userFont);
    EXPECT_EQ(styles.count(), 1) << "choosing the chosen font posts nothing";

    // Another font file takes the place of the user font's registration.
    hub.setFont(fontTwo);
    // Choosing a font file takes back the registration of the one chosen before, so chosen files
    // do not pile up.
    EXPECT_FALSE(hub.fontHasRegistered(userFont.sid()));
    EXPECT_EQ(hub.regedFonts(), 0) << "a built-in font chosen as such serves no map";
    hub.setFont(ReaderFont());
    EXPECT_EQ(hub.regedFonts(), 5);
    EXPECT_TRUE(hub.fontHasRegistered(2)) << "the system font leaves the last file registered";
}

TEST_F(ReaderFontChoiceTest, AFileRegisteredAlreadyCountsAsRegistered) {
    const QString path = ReaderManager::fontFullPath(userFont);
    // Registered past the hub, so the hub does not know of it until loadFont meets the file and
    // takes it as its own.
    platform::FontRegistry::shared().registerFile(path);
    ReaderManager hub;
    EXPECT_TRUE(hub.loadFont(userFont));
    EXPECT_TRUE(hub.fontHasRegistered(userFont.sid()));
    hub.unloadFont(userFont);
    EXPECT_FALSE(hub.fontHasRegistered(userFont.sid()));
    // A second unload has to be harmless, since the registration is already gone.
    hub.unloadFont(userFont);
    EXPECT_FALSE(hub.fontHasRegistered(userFont.sid()))
        << "unloading what is not registered does nothing";
}

TEST_F(ReaderFontChoiceTest, ADownloadedBuiltInFontChangesTheStyleUnderTheSystemFont) {
    ReaderManager hub;
    hub.setFont(ReaderFont());
    const qint64 before = hub.readStyle();
    // The file arrives only after the system font was chosen, so the hub's map was built without
    // font 1 and has to be told of it.
    ASSERT_FALSE(installFontFile(fontOne.path()).isEmpty());
    PostCounter styles(ReaderManager::kReadStyleChangedNotification);
    hub.applyFZFontsChanges(fontOne);
    // Bit 1 joins the two bits already set: 5 + 2 = 7, and the list of names grows from two to
    // three.
    EXPECT_EQ(hub.regedFonts(), 7);
    EXPECT_NE(hub.readStyle(), before);
    EXPECT_EQ(styles.count(), 1);
    EXPECT_EQ(hub.loadedFZFontNames()->size(), 3);
    // The success message must not outlive the case.
    platform::ProgressHud::dismiss();
    testsupport::testClock().advance(1000);

    // Under a chosen font file nothing changes until the system font comes back.
    ReaderManager other;
    other.setFont(userFont);
    // The style is noted after the user font was chosen, so the comparison below shows only what
    // the built-in font's arrival does: the mask stays 0 and the style stays the same.
    const qint64 userStyle = other.readStyle();
    other.applyFZFontsChanges(fontOne);
    EXPECT_EQ(other.regedFonts(), 0);
    EXPECT_EQ(other.readStyle(), userStyle);
}

} // namespace

} // namespace readerhubtest
