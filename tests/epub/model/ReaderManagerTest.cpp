/*
 * Exercises the reader's settings hub: the hash built from layout settings, the first-start and
 * stored values, the factors and insets derived from them, and what the setters store and post. A
 * test stores values or swaps the device profile, builds a manager, then checks it through its
 * getters, the user defaults or the settings file. Those stores, the notification center and the
 * device profile belong to the process and not to a manager, so first-start expectations hold only
 * while nothing has been stored. A locally built manager is separate from the shared one, which
 * the static brightness call reads.
 */
#include "src/controller/bookshelf/read/ReaderManager.h"

#include "tests/support/TestEnvironment.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"
#include "src/epub/layout/KXCSSStylesheet.h"
#include "src/util/QEBConstants.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace readermanagertest {

namespace {

QString key(const char* name) {
    return QString::fromLatin1(name);
}

platform::UserDefaults& defaults() {
    return platform::UserDefaults::standard();
}

// Counts the posts of one notification name while it lives.
class PostCounter {
public:
    explicit PostCounter(const char* name)
        : token_(platform::NotificationCenter::defaultCenter().addObserver(
              key(name), nullptr, [this](const platform::Notification&) { ++count; })) {}
    // Declared before the token, so it is already 0 when the observer is registered.
    int count = 0;

private:
    // The observer writes through the captured `this`. A copy would share the token, but posts
    // would still be counted in the original, so use a counter where it was built.
    std::shared_ptr<platform::NotificationCenter::ObserverToken> token_;
};

// The hash of the example phone: device type 2, system 9, every level 0, font size type 1,
// portrait, no built-in font registered, the system font.
TEST(ReaderManager, ReadStyleHashOfTheExample) {
    // The first two bytes are device type and system. From byte 8 on comes the font id plus 2, low
    // byte first, so the system font with id 0 gives 2, 0, 0.
    const std::uint8_t bytes[11] = {2, 9, 8, 3, 3, 2, 1, 1, 2, 0, 0};
    EXPECT_EQ(ReaderManager::bkdrHash(bytes), 801348725u);
}

TEST(ReaderManager, ReadStyleHashStopsAtZeroAndAddsHighBytesAsNegative) {
    // The arrays differ only in the 7 behind the zero at byte 8. Equal hashes show that nothing
    // after the first zero byte is read.
    const std::uint8_t stops[11] = {2, 9, 8, 3, 3, 2, 1, 1, 0, 7, 0};
    const std::uint8_t shorter[11] = {2, 9, 8, 3, 3, 2, 1, 1, 0, 0, 0};
    EXPECT_EQ(ReaderManager::bkdrHash(stops), ReaderManager::bkdrHash(shorter));
    // Read as a signed byte, 200 is -56, which wraps to 4294967240 in 32 unsigned bits. Hashing
    // unsigned bytes would give 200 here and change the hash of every input with a byte above 127.
    const std::uint8_t high[11] = {200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ReaderManager::bkdrHash(high), static_cast<std::uint32_t>(200 - 256));
    const std::uint8_t none[11] = {};
    EXPECT_EQ(ReaderManager::bkdrHash(none), 0u);
}

// The phone profile is device type 2 on system 12: the instance hashes those bytes.
TEST(ReaderManager, ReadStyleOfTheDefaultPhone) {
    // The expected bytes start with this 2, so another profile stops the test here instead of
    // showing up as a puzzling hash mismatch.
    ASSERT_EQ(QEBConstants::deviceType(), 2);
    ReaderManager manager;
    const std::uint8_t bytes[11] = {2, 12, 8, 3, 3, 2, 1, 1, 2, 0, 0};
    EXPECT_EQ(manager.readStyle(), static_cast<qint64>(ReaderManager::bkdrHash(bytes)));
    // The same number on every call and for every instance.
    EXPECT_EQ(manager.readStyle(), ReaderManager().readStyle());
}

// The changes pile up on one manager: each case is compared with the style left by the case before
// it, not with the first-start style. Each value must therefore differ from the current one, or a
// layout case would see no change.
TEST(ReaderManager, ReadStyleFollowsLayoutSettingsOnly) {
    ReaderManager manager;
    const struct {
        const char* label;
        std::function<void()> change;
        bool changesStyle;
    } cases[] = {
        {"font size", [&] { manager.setFontSizeType(3); }, true},
        {"line height", [&] { manager.setLineHeightLv(-1); }, true},
        {"paragraph margin", [&] { manager.setParaMarginLv(2); }, true},
        {"text block", [&] { manager.setTextBlockType(1); }, true},
        {"font",
         [&] {
             ReaderFont font;
             // Id 12 puts 14 in byte 8, where the system font had 2.
             font.setSid(12);
             manager.setFont(font);
         },
         true},
        {"built-in font registered", [&] { manager.setRegedFonts(1); }, true},
        {"landscape",
         [&] {
             // Changing a copy of the current profile keeps the device type and system as they
             // were. The landscape profile stays in force for the remaining cases, whose `before`
             // value already includes it.
             auto profile = platform::DeviceProfile::current();
             profile.setOrientation(platform::DeviceProfile::Orientation::LandscapeLeft);
             platform::DeviceProfile::setCurrent(profile);
         },
         true},
        {"turn-page mode", [&] { manager.setTpAnimationType(2); }, false},
        {"text type", [&] { manager.setIsSimplifiedMode(false); }, false},
        {"brightness", [&] { manager.setUseSystemBrightness(false); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const qint64 before = manager.readStyle();
        c.change();
        EXPECT_EQ(manager.readStyle() != before, c.changesStyle);
        // The style is an unsigned 32-bit hash held in a qint64. A hash with its top bit set must
        // stay positive, so the value lies between 0 and 4294967295.
        EXPECT_GE(manager.readStyle(), 0);
        EXPECT_LE(manager.readStyle(), 4294967295LL);
    }
}

TEST(ReaderManager, ReadStyleOfLargeFontIds) {
    ReaderManager manager;
    // Only the font changes between calls, so bytes 0 to 7 remain those of the phone in each
    // expected array.
    const auto withFont = [&](qint64 id) {
        ReaderFont font;
        font.setSid(id);
        manager.setFont(font);
        return manager.readStyle();
    };
    // Bytes 0..7 of the phone: the hash where byte 8 is 0 (font id 254).
    const std::uint8_t head[11] = {2, 12, 8, 3, 3, 2, 1, 1, 0, 0, 0};
    // 254 + 2 is 256, or 0x100: the low byte is 0, so the hash ends there and never reaches the 1
    // in byte 9.
    EXPECT_EQ(withFont(254), static_cast<qint64>(ReaderManager::bkdrHash(head)));
    // Font id 300: 302 = 0x12e brings in byte 9.
    const std::uint8_t wide[11] = {2, 12, 8, 3, 3, 2, 1, 1, 0x2e, 0x01, 0};
    EXPECT_EQ(withFont(300), static_cast<qint64>(ReaderManager::bkdrHash(wide)));
    // Font -1 (a built-in one): id + 2 = 1.
    const std::uint8_t builtIn[11] = {2, 12, 8, 3, 3, 2, 1, 1, 1, 0, 0};
    EXPECT_EQ(withFont(-1), static_cast<qint64>(ReaderManager::bkdrHash(builtIn)));
}

TEST(ReaderManager, FirstStartOnPhone) {
    ReaderManager manager;
    EXPECT_EQ(manager.fontSizeType(), 1);
    EXPECT_DOUBLE_EQ(manager.textScale(), 1.33);
    EXPECT_TRUE(manager.useSystemBrightness());
    // The switch's default is not just held by the manager: by now it has been written to the user
    // defaults as well.
    EXPECT_TRUE(defaults().objectForKey(key(ReaderManager::kSystemBrightSwitchStateKey)).isValid());
    EXPECT_TRUE(manager.isSimplifiedMode());
    EXPECT_EQ(manager.tpAnimationType(), 1);
    EXPECT_EQ(manager.readerTheme(), 1);
    EXPECT_EQ(manager.daylightTheme(), 1);
    EXPECT_EQ(manager.font().sid(), 0);
}

TEST(ReaderManager, FirstStartOnTablet) {
    // Set before the manager is built, because the first-start font size type depends on the
    // device: 0 on a tablet, 1 on a phone. The scale then comes from the tablet's own table.
    const platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
    ReaderManager manager;
    EXPECT_EQ(manager.fontSizeType(), 0);
    EXPECT_DOUBLE_EQ(manager.textScale(), 1.6);
}

TEST(ReaderManager, StoredValuesAreRead) {
    defaults().setInteger(0, key(ReaderManager::kFontSizeTypeKey)); // a stored 0 counts
    defaults().setInteger(-2, key(ReaderManager::kLineHeightLvKey));
    defaults().setInteger(2, key(ReaderManager::kParaMarginLvKey));
    defaults().setInteger(-1, key(ReaderManager::kTextBlockTypeKey));
    defaults().setBool(false, key(ReaderManager::kTextFontTypeKey));
    defaults().setInteger(0, key(ReaderManager::kTpAnimationTypeKey));
    defaults().setBool(false, key(ReaderManager::kSystemBrightSwitchStateKey));
    defaults().setInteger(33, key(ReaderManager::kReaderFontIdKey));
    // Built only after the values are stored, since a new manager takes its starting values from
    // the user defaults.
    ReaderManager manager;
    EXPECT_EQ(manager.fontSizeType(), 0);
    // Type 0 on a phone is the third entry of the scale table, 1.17. Treating the stored 0 as
    // absent would give type 1 and 1.33.
    EXPECT_DOUBLE_EQ(manager.textScale(), 1.17);
    EXPECT_EQ(manager.lineHeightLv(), -2);
    EXPECT_DOUBLE_EQ(manager.lineHeightScale(), 0.6);
    EXPECT_EQ(manager.paraMarginLv(), 2);
    EXPECT_DOUBLE_EQ(manager.paraMarginScale(), 1.4);
    EXPECT_EQ(manager.textBlockType(), -1);
    EXPECT_FALSE(manager.isSimplifiedMode());
    EXPECT_EQ(manager.tpAnimationType(), 0);
    EXPECT_FALSE(manager.useSystemBrightness());
    EXPECT_EQ(manager.font().sid(), 33);
}

// A stored theme of zero or below resets both themes to 1. Theme 4 is the night theme and leaves
// the day theme alone, while day theme 3 pulls the day theme along with it. The custom theme
// stands only with two usable, differing colours; otherwise both themes become 1, even if a valid
// day theme was stored.
TEST(ReaderManager, ThemeReconciliation) {
    const struct {
        const char* label;
        qint64 stored;
        qint64 storedDay;
        QString background;
        QString text;
        qint64 theme;
        qint64 day;
    } cases[] = {
        {"zero", 0, 0, {}, {}, 1, 1},
        {"negative", -3, 2, {}, {}, 1, 1},
        {"night keeps the day theme", 4, 2, {}, {}, 4, 2},
        {"day theme follows", 3, 2, {}, {}, 3, 3},
        {"custom without colours", ReaderManager::kCustomTheme, 3, {}, {}, 1, 1},
        {"custom with equal colours", ReaderManager::kCustomTheme, 3,
         QStringLiteral("{0.5,0.5,0.5}"), QStringLiteral("{0.5, 0.5, 0.5}"), 1, 1},
        {"custom with colours", ReaderManager::kCustomTheme, 3, QStringLiteral("{0.1,0.2,0.9}"),
         QStringLiteral("{0,0,0.1}"), ReaderManager::kCustomTheme, ReaderManager::kCustomTheme},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // All four keys are written for each case, so no colour or theme of the previous case can
        // affect the next manager.
        defaults().setInteger(c.stored, key(ReaderManager::kReaderThemeKey));
        defaults().setInteger(c.storedDay, key(ReaderManager::kDaylightThemeKey));
        defaults().setString(c.background, key(ReaderManager::kCustomBGColorKey));
        defaults().setString(c.text, key(ReaderManager::kCustomTextColorKey));
        ReaderManager manager;
        EXPECT_EQ(manager.readerTheme(), c.theme);
        EXPECT_EQ(manager.daylightTheme(), c.day);
        // Reconciliation never writes back.
        EXPECT_EQ(defaults().integerForKey(key(ReaderManager::kReaderThemeKey)), c.stored);
    }
}

TEST(ReaderManager, ColorFromHSBString) {
    const auto color = ReaderManager::colorFromHSBString(QStringLiteral("{0.5,1.000000,0.25}"));
    ASSERT_TRUE(color.has_value());
    // QColor keeps its components as scaled integers, so the values read back are rounded and need
    // a tolerance.
    EXPECT_NEAR(color->hsvHueF(), 0.5, 1e-3);
    EXPECT_NEAR(color->hsvSaturationF(), 1.0, 1e-3);
    EXPECT_NEAR(color->valueF(), 0.25, 1e-3);
    // An empty string, too few components and components that are not numbers each give no colour,
    // rather than a default one.
    EXPECT_FALSE(ReaderManager::colorFromHSBString(QString()).has_value());
    EXPECT_FALSE(ReaderManager::colorFromHSBString(QStringLiteral("{1,2}")).has_value());
    EXPECT_FALSE(ReaderManager::colorFromHSBString(QStringLiteral("{a,b,c}")).has_value());
}

TEST(ReaderManager, TextScaleTables) {
    // The tables start at type -2, hence the index type + 2: type -2 reads entry 0 and type 7
    // reads entry 9, the last one.
    const double phone[] = {0.83, 1.0, 1.17, 1.33, 1.53, 1.71, 1.98, 2.16, 2.34, 2.5};
    const double pad[] = {1.16, 1.4, 1.6, 1.66, 1.84, 2.1, 2.3, 2.5, 2.75, 3.0};
    ReaderManager manager;
    for (int type = -2; type <= 7; ++type) {
        SCOPED_TRACE(type);
        manager.setFontSizeType(type);
        EXPECT_DOUBLE_EQ(manager.textScale(), phone[type + 2]);
        // The override ends with the loop body, so the next round's first check sees the phone
        // again. The same manager answers for both devices, which shows that the scale is looked
        // up on each call and not kept from construction.
        const platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
        EXPECT_DOUBLE_EQ(manager.textScale(), pad[type + 2]);
    }
    // A type outside -2 to 7 is not clamped to the nearest end of the table. It gets the scale of
    // the device's first-start type: 1.33 on a phone, 1.6 on a tablet.
    for (const qint64 outside : {-3LL, 8LL, 1000LL, -1000LL}) {
        manager.setFontSizeType(outside);
        EXPECT_DOUBLE_EQ(manager.textScale(), 1.33);
        const platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
        EXPECT_DOUBLE_EQ(manager.textScale(), 1.6);
    }
}

// Within -2 to 2 the factor is 1 + 0.2 * level, so level -2 gives 0.6 and level 2 gives 1.4. Any
// level tried outside that range gives the neutral 1.0, not the nearest end.
TEST(ReaderManager, SpacingFactors) {
    const struct {
        qint64 level;
        double factor;
    } cases[] = {{-2, 0.6}, {-1, 0.8}, {0, 1.0},  {1, 1.2},
                 {2, 1.4},  {3, 1.0},  {-3, 1.0}, {99, 1.0}};
    ReaderManager manager;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        manager.setLineHeightLv(c.level);
        manager.setParaMarginLv(c.level);
        EXPECT_DOUBLE_EQ(manager.lineHeightScale(), c.factor);
        EXPECT_DOUBLE_EQ(manager.paraMarginScale(), c.factor);
    }
}

// The side inset is 24 on a phone and 72 on a tablet, times 0.6 for block type 1 and 1.4 for -1:
// 24 * 0.6 = 14.4 and 72 * 1.4 = 100.8. So a higher type means narrower margins. Type 2 is treated
// like 0, and top and bottom depend on the device alone.
TEST(ReaderManager, PageInsets) {
    const struct {
        qint64 textBlock;
        double phoneSide;
        double padSide;
    } cases[] = {{1, 14.4, 43.2}, {0, 24, 72}, {-1, 33.6, 100.8}, {2, 24, 72}};
    ReaderManager manager;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.textBlock);
        manager.setTextBlockType(c.textBlock);
        const auto phone = manager.pageInsets();
        EXPECT_DOUBLE_EQ(phone.top, 54);
        EXPECT_DOUBLE_EQ(phone.bottom, 34);
        EXPECT_NEAR(phone.left, c.phoneSide, 1e-9);
        EXPECT_NEAR(phone.right, c.phoneSide, 1e-9);
        const platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
        const auto pad = manager.pageInsets();
        EXPECT_DOUBLE_EQ(pad.top, 78);
        EXPECT_DOUBLE_EQ(pad.bottom, 58);
        EXPECT_NEAR(pad.left, c.padSide, 1e-9);
        EXPECT_NEAR(pad.right, c.padSide, 1e-9);
    }
}

TEST(ReaderManager, LayoutSettersStoreAndPostOnlyOnChange) {
    ReaderManager manager;
    const struct {
        const char* label;
        const char* defaultsKey;
        std::function<void(qint64)> set;
    } cases[] = {
        {"font size", ReaderManager::kFontSizeTypeKey,
         [&](qint64 v) { manager.setFontSizeType(v); }},
        {"line height", ReaderManager::kLineHeightLvKey,
         [&](qint64 v) { manager.setLineHeightLv(v); }},
        {"paragraph", ReaderManager::kParaMarginLvKey,
         [&](qint64 v) { manager.setParaMarginLv(v); }},
        {"block", ReaderManager::kTextBlockTypeKey, [&](qint64 v) { manager.setTextBlockType(v); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new counter for each case starts at 0, so posts caused by the previous setter are not
        // included.
        PostCounter posts(ReaderManager::kReadStyleChangedNotification);
        // -1 differs from the first-start value of all four settings, so the first call is a real
        // change and the second is a repeat.
        c.set(-1);
        EXPECT_EQ(posts.count, 1);
        EXPECT_EQ(defaults().integerForKey(key(c.defaultsKey)), -1);
        c.set(-1);
        EXPECT_EQ(posts.count, 1);
    }
    // A new hub reads the stored value, so setting it again posts nothing.
    ReaderManager fresh;
    // Created after `fresh`, so it counts only what the setter posts.
    PostCounter posts(ReaderManager::kReadStyleChangedNotification);
    fresh.setFontSizeType(-1);
    EXPECT_EQ(posts.count, 0);
}

TEST(ReaderManager, OtherSettersPostTheirOwnNotifications) {
    ReaderManager manager;
    PostCounter style(ReaderManager::kReadStyleChangedNotification);
    PostCounter turn(ReaderManager::kTurnPageAnimationStyleChangedNotification);
    PostCounter text(ReaderManager::kTextTypeChangedNotification);
    // 1 is already the mode at first start, so this call must stay silent, and only the move to 3
    // posts.
    manager.setTpAnimationType(1);
    EXPECT_EQ(turn.count, 0);
    manager.setTpAnimationType(3);
    EXPECT_EQ(turn.count, 1);
    EXPECT_EQ(defaults().integerForKey(key(ReaderManager::kTpAnimationTypeKey)), 3);
    manager.setIsSimplifiedMode(false);
    manager.setIsSimplifiedMode(false);
    EXPECT_EQ(text.count, 1);
    EXPECT_FALSE(defaults().boolForKey(key(ReaderManager::kTextFontTypeKey)));
    // These settings are not part of the read style hash, so changing them must not announce a new
    // read style.
    EXPECT_EQ(style.count, 0);
}

TEST(ReaderManager, SettingsFileRoundTrip) {
    {
        ReaderManager manager;
        EXPECT_TRUE(manager.settings().isEmpty());
        // This changes only the manager's map in memory. saveSettings puts it in the file, from
        // which the second manager gets it.
        manager.settings().insert(key(ReaderManager::kDirectionLockedKey), true);
        manager.saveSettings();
    }
    EXPECT_TRUE(QFile::exists(ReaderManager::settingsFilePath()));
    ReaderManager again;
    EXPECT_TRUE(again.settings().value(key(ReaderManager::kDirectionLockedKey)).toBool());
}

TEST(ReaderManager, UnreadableSettingsFileGivesEmptySettings) {
    // QFile does not create missing folders, so without this the open below could fail.
    platform::Paths::ensureDirectory(platform::Paths::applicationSupportRoot());
    QFile file(ReaderManager::settingsFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("garbage");
    // Closing flushes the bytes to disk before the manager reads the file.
    file.close();
    ReaderManager manager;
    EXPECT_TRUE(manager.settings().isEmpty());
}

TEST(ReaderManager, StyleSheetsFromThePackage) {
    QTemporaryDir bundle;
    ASSERT_TRUE(bundle.isValid());
    // A failed ASSERT_TRUE leaves only this lambda, not the test. The file is flushed and closed
    // when `file` goes out of scope.
    const auto write = [&](const char* name, const QByteArray& css) {
        QFile file(bundle.path() + u'/' + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(css);
    };
    write("main.css", "p { text-indent: 2em; }");
    write("main~iphone.css", "h1 { color: red; }");
    write("external.css", "p { margin: 0; }");
    // Points the lookup of packaged files at the temporary folder, and must come before the first
    // sheet is requested.
    qputenv("ZOZURU_BUNDLE", QFile::encodeName(bundle.path()));
    ReaderManager manager;
    const auto main = manager.cssStyleSheet();
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->styles().contains(QStringLiteral("p")));
    EXPECT_EQ(manager.cssStyleSheet(), main); // kept
    // Holding the first sheet keeps it alive, so the second one cannot turn up at the same address
    // and look identical.
    const auto phone = manager.cssStyleSheetForIPhone();
    EXPECT_TRUE(phone->styles().contains(QStringLiteral("h1")));
    EXPECT_NE(manager.cssStyleSheetForIPhone(), phone); // made anew
    EXPECT_TRUE(manager.externalCSSStyleSheet()->styles().contains(QStringLiteral("p")));
    // A missing file gives an empty sheet.
    EXPECT_TRUE(manager.externalCSSStyleSheetForIPhone()->styles().isEmpty());
}

TEST(ReaderManager, DirectionLockAndBrightnessLiveInTheSettingsFile) {
    EXPECT_FALSE(ReaderManager::isDirectionLocked());
    EXPECT_EQ(ReaderManager::lockedDirection(), 0u);
    ReaderManager::setDirectionLocked(true);
    ReaderManager::setLockedDirection(4);
    // Reading the file directly shows that the static setters save at once, with no call to
    // saveSettings.
    const QVariantMap stored =
        platform::PropertyList::readFile(ReaderManager::settingsFilePath()).toMap();
    EXPECT_TRUE(stored.value(key(ReaderManager::kDirectionLockedKey)).toBool());
    EXPECT_EQ(stored.value(key(ReaderManager::kLockedDirectionKey)).toULongLong(), 4u);
    EXPECT_TRUE(ReaderManager::isDirectionLocked());
    EXPECT_EQ(ReaderManager::lockedDirection(), 4u);

    EXPECT_DOUBLE_EQ(ReaderManager::currentBrightness(), 1.0); // the screen's
    // Inserted without saving: currentBrightness reads the shared manager's map in memory, and
    // falls back to the screen's value only while this key is absent.
    ReaderManager::sharedManager().settings().insert(key(ReaderManager::kReaderScreenBrightnessKey),
                                                     0.25);
    EXPECT_DOUBLE_EQ(ReaderManager::currentBrightness(), 0.25);
}

TEST(ReaderManager, SharedManagerIsOneInstance) {
    EXPECT_EQ(&ReaderManager::sharedManager(), &ReaderManager::sharedManager());
    EXPECT_EQ(ReaderManager::isSimplifiedModeShared(),
              ReaderManager::sharedManager().isSimplifiedMode());
}

} // namespace

} // namespace readermanagertest
