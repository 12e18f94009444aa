/*
 * Loads the reading preferences, writes each change back, and works out the layout numbers and
 * style sheets that pages are built from. The constructor fills the fields from the user defaults
 * and the settings file, correcting theme combinations that cannot be shown. Layout setters share
 * one path: update the atomic field, write the default, then post the notification. The derived
 * values are computed from those fields on every call, so a listener that asks again gets the new
 * result. Rotation lock and reader brightness live in the settings map instead, which reaches the
 * disk through saveSettings().
 */
#include "controller/bookshelf/read/ReaderManager.h"

#include "epub/layout/KXCSSStylesheet.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"
#include "platform/views/Screen.h"
#include "util/QEBConstants.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <array>

namespace {

QString key(const char* name) {
    return QString::fromLatin1(name);
}

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

// The integer value of a version text, as "9.3.5" gives 9.
std::int8_t versionMajor(const QString& version) {
    static const QRegularExpression leadingInteger(QStringLiteral("^\\s*([+-]?\\d+)"));
    const auto match = leadingInteger.match(version);
    // A text without a leading number counts as version 0.
    const qint64 value = match.hasMatch() ? match.captured(1).toLongLong() : 0;
    // Keeps the low eight bits and reads them as signed, so 17 stays 17 while 200 would become
    // -56.
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(value & 0xff));
}

// Indexed by the font size type plus 2, so the tables cover types -2 to 7. The phone default, type
// 1, is entry 3 with 1.33; the pad default, type 0, is entry 2 with 1.6.
constexpr std::array<double, 10> kPhoneTextScales = {0.83, 1.0,  1.17, 1.33, 1.53,
                                                     1.71, 1.98, 2.16, 2.34, 2.5};
constexpr std::array<double, 10> kPadTextScales = {1.16, 1.4, 1.6, 1.66, 1.84,
                                                   2.1,  2.3, 2.5, 2.75, 3.0};
// The fallbacks equal the scales of the default types, so an out-of-range type looks like the
// default size.
constexpr double kPhoneFallbackTextScale = 1.33;
constexpr double kPadFallbackTextScale = 1.6;
constexpr std::array<double, 5> kLevelScales = {0.6, 0.8, 1.0, 1.2, 1.4};

constexpr double kPhoneTopInset = 54;
constexpr double kPadTopInset = 78;
constexpr double kPhoneBottomInset = 34;
constexpr double kPadBottomInset = 58;
constexpr double kPhoneSideInset = 24;
constexpr double kPadSideInset = 72;
// A wide text block means narrow margins. These factors touch the side insets alone: 24 points on
// a phone become 14.4 or 33.6, and 72 on a pad become 43.2 or 100.8.
constexpr double kWideBlockFactor = 0.6;
constexpr double kNarrowBlockFactor = 1.4;

void postReadStyleChanged() {
    platform::NotificationCenter::defaultCenter().post(
        key(ReaderManager::kReadStyleChangedNotification));
}

} // namespace

ReaderManager& ReaderManager::sharedManager() {
    static ReaderManager manager;
    return manager;
}

QString ReaderManager::settingsFilePath() {
    return platform::Paths::applicationSupportRoot() + u'/' + key(kSettingsFileName);
}

ReaderManager::ReaderManager() {
    auto& defaults = platform::UserDefaults::standard();

    // 1. The settings file, or an empty dictionary.
    if (QFileInfo::exists(settingsFilePath())) {
        // Contents that are not a dictionary also end up as an empty map, because toMap() returns
        // one for any variant it cannot convert.
        settings_ = platform::PropertyList::readFile(settingsFilePath()).toMap();
    }

    // 2. A stored 0 counts; only an absent key takes the idiom's default.
    const QVariant storedSize = defaults.objectForKey(key(kFontSizeTypeKey));
    fontSizeType_ =
        storedSize.isValid() ? defaults.integerForKey(key(kFontSizeTypeKey)) : (isPad() ? 0 : 1);

    // 3.
    lineHeightLv_ = defaults.integerForKey(key(kLineHeightLvKey));
    paraMarginLv_ = defaults.integerForKey(key(kParaMarginLvKey));
    textBlockType_ = defaults.integerForKey(key(kTextBlockTypeKey));

    // 4.
    deviceType_ = static_cast<std::int8_t>(QEBConstants::deviceType());
    osVersion_ = versionMajor(platform::DeviceProfile::current().systemVersion());

    // 5.
    readerTheme_ = std::max<qint64>(defaults.integerForKey(key(kReaderThemeKey)), 1);
    // Both theme numbers are raised to at least 1, because 0 means "no theme yet" to
    // needUpdateUIWithOldTheme().
    daylightTheme_ = std::max<qint64>(defaults.integerForKey(key(kDaylightThemeKey)), 1);

    // 6.
    cusBgColor_ = colorFromHSBString(defaults.stringForKey(key(kCustomBGColorKey)));
    cusTextColor_ = colorFromHSBString(defaults.stringForKey(key(kCustomTextColorKey)));

    // 7. In memory only: a custom theme without distinct colours falls back to theme 1.
    if (readerTheme_ == kCustomTheme && cusBgColor_ == cusTextColor_) {
        // Two missing colours compare equal as well, so this also catches a custom theme whose
        // colours were never stored. One missing colour beside a present one counts as distinct.
        readerTheme_ = 1;
        daylightTheme_ = 1;
    } else if (readerTheme_ != kNightTheme) {
        // The theme on screen wins over a differing stored day theme. For the night theme the
        // stored day theme is kept, as it is the one to return to.
        daylightTheme_ = readerTheme_;
    }

    // 8.
    isSimplifiedMode_ = defaults.objectForKey(key(kTextFontTypeKey)).isValid()
                            ? defaults.boolForKey(key(kTextFontTypeKey))
                            : true;

    // 9.
    tpAnimationType_ = defaults.objectForKey(key(kTpAnimationTypeKey)).isValid()
                           ? defaults.integerForKey(key(kTpAnimationTypeKey))
                           : 1;

    // 10.
    if (!defaults.objectForKey(key(kSystemBrightSwitchStateKey)).isValid()) {
        // The default is written out, not just assumed, so the read below finds a stored value.
        defaults.setBool(true, key(kSystemBrightSwitchStateKey));
        defaults.synchronize();
    }
    useSystemBrightness_ = defaults.boolForKey(key(kSystemBrightSwitchStateKey));

    const qint64 fontId = defaults.integerForKey(key(kReaderFontIdKey));
    // Only the id is set here; no font file is registered until loadFonts() runs. fontId_ repeats
    // the id as an atomic, so readStyle() can use it without taking fontMutex_.
    font_.setSid(fontId);
    fontId_ = fontId;
}

ReaderManager::~ReaderManager() = default;

void ReaderManager::saveSettings() {
    // The folder must exist before the file can be written into it.
    platform::Paths::ensureDirectory(platform::Paths::applicationSupportRoot());
    platform::PropertyList::writeFile(settings_, settingsFilePath());
}

// The pattern only splits the text into three parts; the number check follows in the loop.
// "{0.5,x,1}" therefore matches the pattern but still gives no colour.
std::optional<QColor> ReaderManager::colorFromHSBString(const QString& text) {
    static const QRegularExpression triple(
        QStringLiteral("^\\s*\\{\\s*([^,}]+)\\s*,\\s*([^,}]+)\\s*,\\s*([^,}]+)\\s*\\}\\s*$"));
    const auto match = triple.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    std::array<double, 3> hsb{};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        hsb[i] = match.captured(i + 1).trimmed().toDouble(&ok);
        if (!ok) {
            return std::nullopt;
        }
        // fromHsvF() accepts 0 to 1 only, so stray values are pulled to the nearest end:
        // "{1.2,0.5,-1}" is read as 1, 0.5 and 0.
        hsb[i] = std::clamp(hsb[i], 0.0, 1.0);
    }
    return QColor::fromHsvF(static_cast<float>(hsb[0]), static_cast<float>(hsb[1]),
                            static_cast<float>(hsb[2]));
}

// ---- Layout settings ----

void ReaderManager::storeLayoutLevel(std::atomic<qint64>& field, qint64 value, const char* name) {
    // An unchanged value must not post, since the notification tells listeners that the layout is
    // out of date.
    if (field == value) {
        return;
    }
    // Set before the notification goes out, so a listener calling readStyle() or textScale()
    // already gets the new result.
    field = value;
    auto& defaults = platform::UserDefaults::standard();
    defaults.setInteger(value, key(name));
    defaults.synchronize();
    postReadStyleChanged();
}

void ReaderManager::setFontSizeType(qint64 fontSizeType) {
    storeLayoutLevel(fontSizeType_, fontSizeType, kFontSizeTypeKey);
}

void ReaderManager::setLineHeightLv(qint64 lineHeightLv) {
    storeLayoutLevel(lineHeightLv_, lineHeightLv, kLineHeightLvKey);
}

void ReaderManager::setParaMarginLv(qint64 paraMarginLv) {
    storeLayoutLevel(paraMarginLv_, paraMarginLv, kParaMarginLvKey);
}

void ReaderManager::setTextBlockType(qint64 textBlockType) {
    storeLayoutLevel(textBlockType_, textBlockType, kTextBlockTypeKey);
}

ReaderFont ReaderManager::font() const {
    // The font is copied under the lock, so the caller owns a complete value that a later change
    // of font cannot alter.
    const std::lock_guard lock(fontMutex_);
    return font_;
}

// ---- Other settings ----

void ReaderManager::setTpAnimationType(qint64 tpAnimationType) {
    if (tpAnimationType_ == tpAnimationType) {
        return;
    }
    tpAnimationType_ = tpAnimationType;
    auto& defaults = platform::UserDefaults::standard();
    defaults.setInteger(tpAnimationType, key(kTpAnimationTypeKey));
    defaults.synchronize();
    // Page turning is not part of readStyle(), so this has its own notification and existing
    // paginations keep their key.
    platform::NotificationCenter::defaultCenter().post(
        key(kTurnPageAnimationStyleChangedNotification));
}

void ReaderManager::setIsSimplifiedMode(bool isSimplifiedMode) {
    if (isSimplifiedMode_ == isSimplifiedMode) {
        return;
    }
    isSimplifiedMode_ = isSimplifiedMode;
    auto& defaults = platform::UserDefaults::standard();
    defaults.setBool(isSimplifiedMode, key(kTextFontTypeKey));
    defaults.synchronize();
    platform::NotificationCenter::defaultCenter().post(key(kTextTypeChangedNotification));
}

bool ReaderManager::isSimplifiedModeShared() {
    return sharedManager().isSimplifiedMode();
}

void ReaderManager::setUseSystemBrightness(bool useSystemBrightness) {
    // Unlike the setters above, this one writes even an unchanged value and posts nothing.
    useSystemBrightness_ = useSystemBrightness;
    auto& defaults = platform::UserDefaults::standard();
    defaults.setBool(useSystemBrightness, key(kSystemBrightSwitchStateKey));
    defaults.synchronize();
}

double ReaderManager::currentBrightness() {
    return sharedManager().readerBrightness();
}

double ReaderManager::readerBrightness() const {
    const QVariant stored = settings_.value(key(kReaderScreenBrightnessKey));
    // Only an absent entry falls back to the screen; a stored brightness of 0 is used as it is.
    return stored.isValid() ? stored.toDouble() : platform::Screen::mainScreen().brightness();
}

bool ReaderManager::isDirectionLocked() {
    // An entry that was never stored reads as unlocked, and in lockedDirection() as 0.
    return sharedManager().settings().value(key(kDirectionLockedKey)).toBool();
}

void ReaderManager::setDirectionLocked(bool locked) {
    ReaderManager& hub = sharedManager();
    hub.settings().insert(key(kDirectionLockedKey), locked);
    hub.saveSettings();
}

quint64 ReaderManager::lockedDirection() {
    return sharedManager().settings().value(key(kLockedDirectionKey)).toULongLong();
}

void ReaderManager::setLockedDirection(quint64 direction) {
    ReaderManager& hub = sharedManager();
    hub.settings().insert(key(kLockedDirectionKey), direction);
    hub.saveSettings();
}

// ---- Derived values ----

std::uint32_t ReaderManager::bkdrHash(const std::uint8_t (&bytes)[11]) {
    constexpr std::uint32_t kSeed = 13131;
    std::uint32_t h = 0;
    for (const std::uint8_t byte : bytes) {
        // A 0 byte ends the input like the end of a C string. The bytes 1, 2, 0 give 1, then 1 *
        // 13131 + 2 = 13133, and whatever follows the 0 has no effect.
        if (byte == 0) {
            break;
        }
        // The byte counts as signed: 128..255 add a negative number.
        const auto value = static_cast<std::int32_t>(static_cast<std::int8_t>(byte));
        // The addition is done unsigned, so wrapping is well defined; byte 255 counts as -1 and
        // adds 0xFFFFFFFF.
        h = h * kSeed + static_cast<std::uint32_t>(value);
    }
    return h;
}

// The order of the bytes and the added offsets are part of the key: changing either gives every
// stored pagination a different name. The offsets keep ordinary values away from 0, which would
// end the hash early; level -2 becomes 1, text block -1 becomes 1 and font size type -2 becomes 5.
qint64 ReaderManager::readStyle() const {
    const auto low = [](qint64 value) { return static_cast<std::uint8_t>(value & 0xff); };
    const bool landscape = platform::DeviceProfile::current().isLandscape();
    // The font id takes two bytes, low one first. Id 0 gives 2 and 0, so the hash ends after the
    // low byte; id 300 gives 302, stored as 46 and 1.
    const auto fontValue = static_cast<std::int32_t>(fontId_.load()) + 2;
    const std::uint8_t bytes[11] = {
        low(deviceType_),
        low(osVersion_),
        low(fontSizeType_ + 7),
        low(lineHeightLv_ + 3),
        low(paraMarginLv_ + 3),
        low(textBlockType_ + 2),
        static_cast<std::uint8_t>(landscape ? 2 : 1),
        low(regedFonts_ + 1),
        low(fontValue),
        low(fontValue >> 8),
        0,
    };
    // Widened from an unsigned 32-bit number, so the key is never negative.
    return static_cast<qint64>(bkdrHash(bytes));
}

double ReaderManager::textScale() const {
    // The unsigned cast lets one comparison check both ends: type -3 gives -1, which turns into a
    // huge index and takes the fallback.
    const auto index = static_cast<std::uint64_t>(fontSizeType_ + 2);
    const bool pad = isPad();
    if (index < kPhoneTextScales.size()) {
        return pad ? kPadTextScales[index] : kPhoneTextScales[index];
    }
    return pad ? kPadFallbackTextScale : kPhoneFallbackTextScale;
}

double ReaderManager::levelScale(qint64 level) {
    // Same unsigned index check as in textScale(): level -2 picks entry 0, while -3 and 3 both
    // fall outside and give 1.0.
    const auto index = static_cast<std::uint64_t>(level + 2);
    return index < kLevelScales.size() ? kLevelScales[index] : 1.0;
}

double ReaderManager::lineHeightScale() const {
    return levelScale(lineHeightLv_);
}

double ReaderManager::paraMarginScale() const {
    return levelScale(paraMarginLv_);
}

platform::EdgeInsets ReaderManager::pageInsets() const {
    const bool pad = isPad();
    double factor = 1.0;
    // Any type other than 1 and -1 keeps the medium margins.
    if (textBlockType_ == 1) {
        factor = kWideBlockFactor;
    } else if (textBlockType_ == -1) {
        factor = kNarrowBlockFactor;
    }
    const double side = (pad ? kPadSideInset : kPhoneSideInset) * factor;
    return {pad ? kPadTopInset : kPhoneTopInset, side, pad ? kPadBottomInset : kPhoneBottomInset,
            side};
}

// ---- Style sheets ----

std::shared_ptr<KXCSSStylesheet> ReaderManager::loadStyleSheet(const char* name) {
    const QString path = platform::Paths::bundleResource(key(name) + u'.' + key(kStyleSheetType));
    QString css;
    if (!path.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            css = QString::fromUtf8(file.readAll());
        }
    }
    // A missing or unreadable file leaves the text empty, so callers get an empty sheet and never
    // a null pointer.
    return std::make_shared<KXCSSStylesheet>(css);
}

std::shared_ptr<const KXCSSStylesheet> ReaderManager::cssStyleSheet() {
    // Threads that ask at the same time wait for a single parse and then share its result, which
    // is handed out as const because it is shared.
    std::call_once(cssOnce_,
                   [this] { defaultCSSStyleSheet_ = loadStyleSheet(kMainStyleSheetName); });
    return defaultCSSStyleSheet_;
}

std::shared_ptr<KXCSSStylesheet> ReaderManager::cssStyleSheetForIPhone() const {
    // Each caller gets a sheet of its own and may change it without affecting others.
    return loadStyleSheet(kMainIPhoneStyleSheetName);
}

std::shared_ptr<const KXCSSStylesheet> ReaderManager::externalCSSStyleSheet() {
    // A separate flag from the main sheet's, so each sheet is loaded only when first asked for.
    std::call_once(externalCssOnce_, [this] {
        externalDefaultCSSStyleSheet_ = loadStyleSheet(kExternalStyleSheetName);
    });
    return externalDefaultCSSStyleSheet_;
}

std::shared_ptr<KXCSSStylesheet> ReaderManager::externalCSSStyleSheetForIPhone() const {
    return loadStyleSheet(kExternalIPhoneStyleSheetName);
}
