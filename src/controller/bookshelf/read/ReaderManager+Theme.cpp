// The reader's chrome colours by key, day and night, the page palettes of the themes, the
// custom colours, the theme setter and the themed pictures.

#include "app/AppManager.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/views/Image.h"
#include "util/QEBConstants.h"

#include <QtCore/QMap>

#include <array>

namespace {

constexpr char kNightImageSuffix[] = "~Night";
constexpr char kStandardImageSuffix[] = "~Standard";
// The texture themes' pictures, "wl0" to "wl8" for themes 22 to 30.
constexpr char kTexturePatternFormat[] = "reader_bg_pattern_images.bundle/wl%1";
constexpr qint64 kFirstTextureTheme = 22;
constexpr qint64 kLastTextureTheme = 30;
// The page palette of a theme that has no palette of its own.
constexpr QRgb kUnknownThemeBackground = 0xF2F2F2;
constexpr QRgb kUnknownThemeText = 0x000000;

// A theme's name and its page background (when plain), text and secondary text colours.
struct ThemePalette {
    // Held as UTF-8 bytes, so themeName() has to read it with fromUtf8; fromLatin1 would garble
    // the Chinese text.
    const char* name;
    // A 0 here is a filler, not black. Themes 1 and 4 are answered from the day and night tables
    // before the palette is consulted, and themes 22 to 30 take their background from the mean
    // colour of their picture.
    QRgb background;
    QRgb text;
    QRgb secondaryText;
};

// The map is built once and the same object is returned on every call. The lookups below rely on
// that when they compare an iterator from one call with constEnd() from another.
const QMap<qint64, ThemePalette>& themePalettes() {
    static const QMap<qint64, ThemePalette> palettes = {
        {1, {"日常", 0, 0, 0}},
        {2, {"护眼", 0xFAF5ED, 0x4D4841, 0xA69F95}},
        {3, {"清新", 0xCEEBCE, 0x312C29, 0xABB2A1}},
        {4, {"夜间", 0, 0, 0}},
        {13, {"纯白", 0xFFFFFF, 0x000000, 0x737373}},
        {14, {"米黄", 0xF7E7DE, 0x313031, 0x696969}},
        {15, {"白纸", 0xF7E3D6, 0x312C29, 0x7A6D64}},
        {16, {"粉色", 0xFFE7EF, 0x312C29, 0x6C615D}},
        {17, {"纸黄色", 0xDEC79C, 0x311400, 0x6E5746}},
        {18, {"海军蓝", 0x08598C, 0xCEE7F7, 0x87B0CB}},
        {19, {"暗绿", 0x104139, 0xEFEBD6, 0xEBE3BC}},
        {20, {"酱色", 0x21495A, 0xEFE3E7, 0xC0BBBD}},
        {21, {"深褐", 0x212421, 0xEFE3E7, 0xA69EA1}},
        {22, {"纹理一", 0, 0x23201E, 0x55504C}},
        {23, {"纹理二", 0, 0x36312D, 0x695E57}},
        {24, {"纹理三", 0, 0x111111, 0x5E5A57}},
        {25, {"纹理四", 0, 0x383A38, 0x656A65}},
        {26, {"纹理五", 0, 0x323428, 0x64655D}},
        {27, {"纹理六", 0, 0x231C1E, 0x4E4044}},
        {28, {"纹理七", 0, 0x3B332A, 0x645C52}},
        {29, {"纹理八", 0, 0xC1C9D2, 0xA6ACB2}},
        {30, {"纹理九", 0, 0xCDCECD, 0x5F645F}},
    };
    return palettes;
}

bool isTextureTheme(qint64 theme) {
    return theme >= kFirstTextureTheme && theme <= kLastTextureTheme;
}

// The mean colour of a picture, what a plain fill in place of its tiling looks like.
QColor meanColor(const platform::Image& image) {
    if (image.isNull()) {
        return QColor::fromRgb(kUnknownThemeBackground);
    }
    // Smooth scaling down to a single pixel does the averaging. Going through rgb() drops any
    // transparency, as the QColor made from it is opaque.
    return QColor(image.qimage()
                      .scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .pixelColor(0, 0)
                      .rgb());
}

// Writes the text that colorFromHSBString() reads back. Qt reports hue -1 for greys, which is
// raised to 0, so white becomes "{0.000000,0.000000,1.000000}". Alpha is not stored.
QString hsbString(const QColor& color) {
    const QColor hsv = color.toHsv();
    return QStringLiteral("{%1,%2,%3}")
        .arg(qMax<qreal>(hsv.hsvHueF(), 0), 0, 'f', 6)
        .arg(hsv.hsvSaturationF(), 0, 'f', 6)
        .arg(hsv.valueF(), 0, 'f', 6);
}

QHash<qint64, QColor> colorTable(const std::array<QRgb, 7>& colors) {
    QHash<qint64, QColor> table;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        // Colour keys start at 1: the first colour gets key 1 and the seventh key 7. Key 0 has no
        // entry and yields an invalid colour.
        table.insert(qint64(i) + 1, QColor::fromRgb(colors[i]));
    }
    return table;
}

} // namespace

const QHash<qint64, QColor>& ReaderManager::dayColors() {
    // Emptiness is the sign that the table is not made yet, so passing an empty table to
    // setDayColors() brings these defaults back on the next read.
    if (dayColors_.isEmpty()) {
        dayColors_ =
            colorTable({0xBE3945, 0xF2F2F2, 0xE5E5E5, 0xBFBFBF, 0x333333, 0xA5A5A5, 0xBFBFBF});
    }
    return dayColors_;
}

const QHash<qint64, QColor>& ReaderManager::nightColors() {
    if (nightColors_.isEmpty()) {
        nightColors_ =
            colorTable({0xBE3945, 0x000000, 0x1A1A1A, 0x333333, 0x696969, 0x595959, 0x404040});
    }
    return nightColors_;
}

QColor ReaderManager::colorWithKey(qint64 key) {
    // Tested before the tables, so the enterprise accent is the same by day and by night.
    if (key == ReaderColorKeyAccent && AppManager::sharedManager().currentIsTeamVesion()) {
        return QEBConstants::themeMainColor();
    }
    const QHash<qint64, QColor>& table = isInNightMode() ? nightColors() : dayColors();
    return table.value(key);
}

// The order of the cases matters: the fixed tables come first, then the custom theme, then the
// keys no palette covers, and the palette lookup last. Only the background and the two text keys
// depend on a palette.
QColor ReaderManager::colorWithKey(qint64 key, qint64 theme) {
    if (key == ReaderColorKeyAccent && AppManager::sharedManager().currentIsTeamVesion()) {
        return QEBConstants::themeMainColor();
    }
    if (theme == 0 || theme == 1) {
        return dayColors().value(key);
    }
    if (theme == kNightTheme) {
        return nightColors().value(key);
    }
    const bool isText = key == ReaderColorKeyText || key == ReaderColorKeySecondaryText;
    if (theme == kCustomTheme) {
        if (isText) {
            // Both text keys share the one custom text colour. Without it they differ again, as
            // the day table gives 0x333333 for key 5 and 0xA5A5A5 for key 6.
            return cusTextColor_ ? *cusTextColor_ : dayColors().value(key);
        }
        if (key == ReaderColorKeyBackground) {
            return cusBgColor_ ? *cusBgColor_ : dayColors().value(key);
        }
        return colorWithKey(key);
    }
    if (!isText && key != ReaderColorKeyBackground) {
        // The remaining keys follow the mode the reader is in now, not the theme passed in. Key 3
        // for theme 2 gives 0xE5E5E5 by day and 0x1A1A1A while night mode is on.
        return colorWithKey(key);
    }
    const auto palette = themePalettes().constFind(theme);
    if (palette == themePalettes().constEnd()) {
        // For a number without a palette, such as 5, the text and secondary text are both black.
        return QColor::fromRgb(key == ReaderColorKeyBackground ? kUnknownThemeBackground
                                                               : kUnknownThemeText);
    }
    if (key == ReaderColorKeyBackground) {
        return isTextureTheme(theme) ? meanColor(backgroundPatternInTheme(theme))
                                     : QColor::fromRgb(palette->background);
    }
    return QColor::fromRgb(key == ReaderColorKeyText ? palette->text : palette->secondaryText);
}

platform::Image ReaderManager::backgroundPatternInTheme(qint64 theme) {
    if (!isTextureTheme(theme)) {
        return {};
    }
    // The pictures count from 0, so theme 22 loads "wl0" and theme 26 loads "wl4".
    return platform::Image::named(
        QString::fromLatin1(kTexturePatternFormat).arg(theme - kFirstTextureTheme));
}

std::optional<QString> ReaderManager::themeName(qint64 theme) {
    // The custom theme has no entry here, so it has no name either, just like the unused numbers 5
    // to 12.
    const auto palette = themePalettes().constFind(theme);
    if (palette == themePalettes().constEnd()) {
        return std::nullopt;
    }
    return QString::fromUtf8(palette->name);
}

QString ReaderManager::themeImgSubfix() const {
    return QString::fromLatin1(isInNightMode() ? kNightImageSuffix : kStandardImageSuffix);
}

platform::Image ReaderManager::themedImageNamed(const QString& name) {
    return platform::Image::named(name + sharedManager().themeImgSubfix());
}

platform::Image ReaderManager::imageNamed(const QString& name, qint64 colorKey) {
    return platform::Image::named(name).tinted(sharedManager().colorWithKey(colorKey));
}

void ReaderManager::storeCustomColor(std::optional<QColor>& field, const QColor& color,
                                     const char* name) {
    // An unset field differs from any colour, so the first choice is stored. QColor equality also
    // compares the colour model: a colour restored from the defaults is HSV, so the same shade
    // given as RGB counts as a change.
    if (field && *field == color) {
        return;
    }
    field = color;
    auto& defaults = platform::UserDefaults::standard();
    defaults.setString(hsbString(color), QString::fromLatin1(name));
    defaults.synchronize();
    // Posted last, so that observers find the new colour both in the field and in the user
    // defaults.
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(kReaderThemeChangedNotification));
}

void ReaderManager::setCustomBGColor(const QColor& color) {
    storeCustomColor(cusBgColor_, color, kCustomBGColorKey);
}

void ReaderManager::setCustomTextColor(const QColor& color) {
    storeCustomColor(cusTextColor_, color, kCustomTextColorKey);
}

bool ReaderManager::isInNightModeShared() {
    return sharedManager().isInNightMode();
}

bool ReaderManager::isInNightMode() const {
    // The night theme alone is not enough: with theme 4 stored but no EPUB open, the chrome keeps
    // its day colours and standard pictures.
    return isReadingEpub_ && readerTheme_ == kNightTheme;
}

void ReaderManager::setReaderTheme(qint64 theme) {
    auto& center = platform::NotificationCenter::defaultCenter();
    const QString changed = QString::fromLatin1(kReaderThemeChangedNotification);
    if (theme == readerTheme_) {
        // The theme number stays the same when a custom colour changes, so choosing the custom
        // theme again still has to tell the views to recolour.
        if (theme == kCustomTheme) {
            center.post(changed);
        }
        return;
    }
    auto& defaults = platform::UserDefaults::standard();
    // The night theme leaves the day theme alone. Going from 14 to 4 keeps 14 in daylightTheme_,
    // which is where restoreDayLightMode() returns.
    if (theme != kNightTheme) {
        daylightTheme_ = theme;
        defaults.setInteger(theme, QString::fromLatin1(kDaylightThemeKey));
    }
    readerTheme_ = theme;
    defaults.setInteger(theme, QString::fromLatin1(kReaderThemeKey));
    defaults.synchronize();
    center.post(changed);
}

void ReaderManager::restoreDayLightMode() {
    ReaderManager& manager = sharedManager();
    // isInNightMode() needs an open EPUB, so this must run before setIsReadingEpub(false);
    // afterwards it changes nothing and theme 4 stays chosen.
    if (manager.isInNightMode()) {
        manager.setReaderTheme(manager.daylightTheme());
    }
}

bool ReaderManager::needUpdateUIWithOldTheme(qint64 oldTheme) const {
    if (oldTheme == 0) {
        return true;
    }
    if (oldTheme == readerTheme_) {
        return false;
    }
    // Compares theme numbers rather than asking isInNightMode(), so the answer does not depend on
    // an open book. From 13 to 14 gives false, from 14 to 4 true.
    return oldTheme == kNightTheme || readerTheme_ == kNightTheme;
}
