/*
 * Turns the reader's current settings into a map of coded strings and posts it when it differs
 * from the user's last accepted one. The map is built on the calling thread, then compared on a
 * background queue against a copy held in memory, which is filled from a property list on first
 * use. An accepted post updates the memory copy and then the file. One mutex guards the memory
 * copies and another the file; they are never held together, so file access does not block a
 * lookup in memory.
 */
#include "src/stats/ReaderManager+SettingsStatistic.h"

#include "src/controller/bookshelf/read/ReaderManager.h"
#include "src/data/UserPinProvider.h"
#include "src/net/ZODOdevAPIClient.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"
#include "platform/text/Font.h"

#include <QtCore/QDir>

#include <cmath>

namespace {

QString statisticKey(const char* latin1) {
    return QString::fromLatin1(latin1);
}

QString statisticNumber(qint64 value) {
    return QString::number(value);
}

// Key "1": day themes 1 to 3 and 13 to 30 have codes; every other number reads as theme 1.
constexpr qint64 kFirstTableTheme = 13;
constexpr qint64 kLastTableTheme = 30;
constexpr qint64 kFirstThemeCode = 1001;
// Themes 13 to 30 continue straight after the three codes of themes 1 to 3, so they run from 1004
// to 1021.
constexpr qint64 kCodeOfTheme13 = 1004;
constexpr char kCustomThemeCode[] = "-1";
// Key "2".
constexpr char kSystemFontCode[] = "2001";
constexpr char kOwnFontCode[] = "-2";
// Pairs of font id and code; the system font, id 0, is handled apart in fontCode.
constexpr qint64 kBuiltInFontCodes[][2] = {{-1, 2002}, {1, 2003}, {2, 2004}, {3, 2005}};
// The downloadable fonts the system font's "desc" lists (font 3 is not asked).
constexpr qint64 kListedFontIds[] = {-1, 1, 2};
// The font is created only to read its name, so this size does not reach the statistic.
constexpr double kOwnFontSize = 12;
// Keys "3" to "11".
constexpr qint64 kFontSizeBase = 4003;
constexpr qint64 kLineHeightBase = 6003;
constexpr qint64 kParaMarginBase = 7003;
constexpr qint64 kTextBlockBase = 8002;
constexpr char kNightCode[] = "5001";
constexpr char kDayCode[] = "5002";
constexpr char kSystemBrightnessCode[] = "10001";
constexpr char kOwnBrightnessCode[] = "10002";
constexpr char kSimplifiedCode[] = "11002";
constexpr char kTraditionalCode[] = "11001";
// Colour keys of the custom theme's "desc".
constexpr qint64 kBackgroundColorKey = 2;
constexpr qint64 kTextColorKey = 5;

QVariantMap valueAndDesc(const QString& value, const QString& desc) {
    return {{statisticKey("val"), value}, {statisticKey("desc"), desc}};
}

} // namespace

ReaderManagerSettingsStatistic::ReaderManagerSettingsStatistic(ReaderManager& hub)
    : hub_(hub) {}

// An upload's closures capture this without owning it, so the object must outlive them; this
// static one lasts until the process exits.
ReaderManagerSettingsStatistic& ReaderManagerSettingsStatistic::forSharedHub() {
    static ReaderManagerSettingsStatistic attached(ReaderManager::sharedManager());
    return attached;
}

QString ReaderManagerSettingsStatistic::settingsStatisticInfoSavedPath() {
    return platform::Paths::applicationSupportRoot() + u'/' + statisticKey(kSavedFileName);
}

// The custom theme is tested first, before the number ranges. Theme 2 gives 1001 + 2 - 1 = 1002,
// theme 20 gives 1004 + 20 - 13 = 1011, and theme 5, in neither range, gives 1001.
QString ReaderManagerSettingsStatistic::themeCode(qint64 daylightTheme) {
    if (daylightTheme == ReaderManager::kCustomTheme) {
        return statisticKey(kCustomThemeCode);
    }
    if (daylightTheme >= 1 && daylightTheme <= 3) {
        return statisticNumber(kFirstThemeCode + daylightTheme - 1);
    }
    if (daylightTheme >= kFirstTableTheme && daylightTheme <= kLastTableTheme) {
        return statisticNumber(kCodeOfTheme13 + daylightTheme - kFirstTableTheme);
    }
    return statisticNumber(kFirstThemeCode);
}

// Ids in the table win, then 0 is the system font, and what remains counts as the user's own font:
// 3 gives 2005, while an id of 7 gives -2.
QString ReaderManagerSettingsStatistic::fontCode(qint64 fontId) {
    for (const auto& [id, code] : kBuiltInFontCodes) {
        if (id == fontId) {
            return statisticNumber(code);
        }
    }
    return fontId == 0 ? statisticKey(kSystemFontCode) : statisticKey(kOwnFontCode);
}

// Type 1 has no case of its own: it shares 3002 with every unknown type.
QString ReaderManagerSettingsStatistic::turnPageCode(qint64 tpAnimationType) {
    switch (tpAnimationType) {
    case 0:
        return statisticKey("3001");
    case 2:
        return statisticKey("3003");
    case 3:
        return statisticKey("3004");
    default:
        return statisticKey("3002");
    }
}

// Each component takes at least two places, padded with a space and not a zero: components 255, 10
// and 0 give "FF A 0".
QString ReaderManagerSettingsStatistic::colorText(const QColor& color) {
    const auto component = [](double value) { return int(std::lround(value * 255.0)); };
    return QString::asprintf("%2X%2X%2X", component(color.redF()), component(color.greenF()),
                             component(color.blueF()));
}

// Keys "1" and "2" hold a map of "val" and "desc", the other nine a plain string. A desc stays
// empty when the setting has no detail to add.
QVariantMap ReaderManagerSettingsStatistic::buildStatistic() const {
    QVariantMap statistic;
    const qint64 dayTheme = hub_.daylightTheme();
    QString themeDesc;
    if (dayTheme == ReaderManager::kCustomTheme) {
        themeDesc = colorText(hub_.colorWithKey(kBackgroundColorKey, dayTheme)) + u';' +
                    colorText(hub_.colorWithKey(kTextColorKey, dayTheme));
    }
    statistic.insert(statisticKey("1"), valueAndDesc(themeCode(dayTheme), themeDesc));

    const ReaderFont font = hub_.font();
    QString fontDesc;
    // For the system font the desc lists the codes of the registered downloadable fonts: with -1
    // and 2 registered it is "2002;2004". For a font past the built-in ids it is the PostScript
    // name, or empty when the font cannot be created.
    if (font.sid() == ReaderFont::kSystemFontId) {
        QStringList registered;
        for (const qint64 id : kListedFontIds) {
            if (hub_.fontHasRegistered(id)) {
                registered << fontCode(id);
            }
        }
        fontDesc = registered.join(u';');
    } else if (font.sid() > ReaderFont::kLastBuiltInFontId) {
        const auto platformFont = platform::Font::withName(font.familyName(), kOwnFontSize);
        fontDesc = platformFont ? platformFont->postScriptName() : QString();
    }
    statistic.insert(statisticKey("2"), valueAndDesc(fontCode(font.sid()), fontDesc));

    statistic.insert(statisticKey("3"), turnPageCode(hub_.tpAnimationType()));
    // Levels are reported as an offset from a base, so a size type of 1 gives 4004; keys "6" to
    // "8" work the same way.
    statistic.insert(statisticKey("4"), statisticNumber(hub_.fontSizeType() + kFontSizeBase));
    statistic.insert(
        statisticKey("5"),
        statisticKey(hub_.readerTheme() == ReaderManager::kNightTheme ? kNightCode : kDayCode));
    statistic.insert(statisticKey("6"), statisticNumber(hub_.lineHeightLv() + kLineHeightBase));
    statistic.insert(statisticKey("7"), statisticNumber(hub_.paraMarginLv() + kParaMarginBase));
    statistic.insert(statisticKey("8"), statisticNumber(hub_.textBlockType() + kTextBlockBase));
    // Six decimals, so 0.5 becomes "0.500000". A brightness change that shows in them makes the
    // whole statistic differ and be sent again.
    statistic.insert(statisticKey("9"),
                     QString::asprintf("%f", ReaderManager::currentBrightness()));
    statistic.insert(
        statisticKey("10"),
        statisticKey(hub_.useSystemBrightness() ? kSystemBrightnessCode : kOwnBrightnessCode));
    statistic.insert(statisticKey("11"),
                     statisticKey(hub_.isSimplifiedMode() ? kSimplifiedCode : kTraditionalCode));
    return statistic;
}

// A lookup that finds nothing is remembered as well, so a user without a saved entry does not
// cause a file read on later calls.
std::optional<QVariantMap>
ReaderManagerSettingsStatistic::settingsStatisticInfo(const QString& userPin) {
    {
        const std::lock_guard lock(mutex_);
        if (const auto known = sent_.constFind(userPin); known != sent_.cend()) {
            return *known;
        }
    }
    std::optional<QVariantMap> stored;
    {
        const std::lock_guard lock(fileMutex_);
        const QVariantMap file =
            platform::PropertyList::readFile(settingsStatisticInfoSavedPath()).toMap();
        // An entry that is not a map is treated as if none were saved.
        if (const auto entry = file.constFind(userPin);
            entry != file.cend() && entry->typeId() == QMetaType::QVariantMap) {
            stored = entry->toMap();
        }
    }
    const std::lock_guard lock(mutex_);
    // A send that succeeded meanwhile wins over the file read before it.
    return *sent_.insert(userPin, sent_.value(userPin, stored));
}

// Changes the memory copy only, replacing a remembered "nothing" too; storeSent is what also
// writes the file.
void ReaderManagerSettingsStatistic::setSettingsStatisticInfo(const QString& userPin,
                                                              const QVariantMap& info) {
    const std::lock_guard lock(mutex_);
    sent_.insert(userPin, info);
}

void ReaderManagerSettingsStatistic::uploadSettingsStatistic() {
    if (!UserPinProvider::loggedIn()) {
        return;
    }
    // The pin and the settings are captured together here, so a change of user or setting before
    // the background work runs does not mix into this upload.
    const QString pin = UserPinProvider::current();
    const QVariantMap statistic = buildStatistic();
    // Counted before the work is queued, so the count does not read zero while the comparison is
    // still waiting.
    ++inFlight_;
    platform::DispatchQueue::global()->async(
        [this, pin, statistic] { compareAndSend(pin, statistic); });
}

void ReaderManagerSettingsStatistic::compareAndSend(const QString& userPin,
                                                    const QVariantMap& statistic) {
    // An optional without a value equals no map, so a user's first statistic is always sent.
    if (settingsStatisticInfo(userPin) == statistic) {
        --inFlight_;
        return;
    }
    ZODOdevAPIClient::defaultClient().POST(
        statisticKey(kFunctionId), statistic,
        [this, userPin, statistic](const QVariant&) {
            // Storing touches the file, so it moves to a background queue; the count drops only
            // after it, so an upload still being stored counts as in flight.
            platform::DispatchQueue::global()->async([this, userPin, statistic] {
                storeSent(userPin, statistic);
                --inFlight_;
            });
        },
        // Dropped: the copies stay, so the next leave of the reader sends again.
        [this](const NetError&, const QVariant&) { --inFlight_; });
}

// Memory is updated first because compareAndSend consults it before the file. The file is then
// read, changed and written under one lock, which keeps the other pins' entries and stops two
// stores from overwriting each other.
void ReaderManagerSettingsStatistic::storeSent(const QString& userPin,
                                               const QVariantMap& statistic) {
    setSettingsStatisticInfo(userPin, statistic);
    const std::lock_guard lock(fileMutex_);
    const QString path = settingsStatisticInfoSavedPath();
    // A missing or unreadable file starts empty.
    QVariantMap file = platform::PropertyList::readFile(path).toMap();
    file.insert(userPin, statistic);
    QDir().mkpath(platform::Paths::applicationSupportRoot());
    platform::PropertyList::writeFile(file, path);
}
