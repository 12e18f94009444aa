#pragma once
// The reader settings hub: every reading preference of the app, stored at once when changed,
// and the numbers pagination and page drawing derive from them (text scale, spacing factors,
// page insets and the reading-style key that names one pagination).

#include "data/ReaderFont.h"
#include "platform/core/EdgeInsets.h"
#include "ui/ReaderThemeProvider.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

struct fz_context;
class KXCSSStylesheet;
class ReaderFontDownloadDelegate;

namespace platform {
class Image;
class OperationQueue;
} // namespace platform

// Setters run on the main thread and post their notifications there, with no object. The
// derived values (readStyle, textScale, lineHeightScale, paraMarginScale, pageInsets) and the
// style sheets may be read from any thread, the pagination's background operations included.
class ReaderManager {
public:
    // Notifications, posted on the setter's thread with no object and no user info.
    static constexpr char kReadStyleChangedNotification[] = "Did read style changed notification";
    static constexpr const char* kReaderThemeChangedNotification =
        ReaderThemeProvider::kReaderThemeChangedNotification;
    static constexpr char kTextTypeChangedNotification[] = "_ReaderTextTypeChangedNotification";
    static constexpr char kTurnPageAnimationStyleChangedNotification[] =
        "_ReaderTurnPageAnimationStyleChangedNotification";

    // The settings file, in the local storage root.
    static constexpr char kSettingsFileName[] = "ReaderSettings.plist";

    // User-default keys.
    static constexpr char kFontSizeTypeKey[] = "read font size type";
    static constexpr char kLineHeightLvKey[] = "EpubLineHeightLvKey";
    static constexpr char kParaMarginLvKey[] = "EpubParaMarginLvKey";
    static constexpr char kTextBlockTypeKey[] = "TextBlockTypeKey";
    static constexpr char kReaderThemeKey[] = "ReaderThemeKey";
    static constexpr char kDaylightThemeKey[] = "kReaderDayLightThemeKey";
    static constexpr char kCustomBGColorKey[] = "ReaderCustomBGColorKey";
    static constexpr char kCustomTextColorKey[] = "ReaderCustomTextColorKey";
    static constexpr char kTextFontTypeKey[] = "TextFontTypeKey";
    static constexpr char kTpAnimationTypeKey[] = "tpAnimationTypeKey";
    static constexpr char kSystemBrightSwitchStateKey[] = "systemBrightSwitchState";
    static constexpr char kReaderFontIdKey[] = "reader font id";

    // Settings-file keys.
    static constexpr char kDirectionLockedKey[] = "DirectionLocked";
    static constexpr char kLockedDirectionKey[] = "LockedDirection";
    static constexpr char kReaderScreenBrightnessKey[] = "READER_SCREEN_BRIGHTNESS(SYSTEM)";

    // The app's style sheets in the package, all of type "css".
    static constexpr char kMainStyleSheetName[] = "main";
    static constexpr char kMainIPhoneStyleSheetName[] = "main~iphone";
    static constexpr char kExternalStyleSheetName[] = "external";
    static constexpr char kExternalIPhoneStyleSheetName[] = "external~iphone";
    static constexpr char kStyleSheetType[] = "css";

    // Theme numbers.
    static constexpr qint64 kNightTheme = 4;
    static constexpr qint64 kCustomTheme = INT64_MAX;

    // The shared instance over the app's settings, made on first use (thread-safe).
    static ReaderManager& sharedManager();
    // Lets pagination (ReaderLayoutProvider) and the views around the page
    // (ReaderThemeProvider) read the shared hub; the process entry calls it first.
    static void installIntoApp();
    // `init`: a hub loaded from the standard user defaults and the settings file; for tests
    // and tools, which may make a fresh one after changing the device profile.
    ReaderManager();
    ~ReaderManager();
    ReaderManager(const ReaderManager&) = delete;
    ReaderManager& operator=(const ReaderManager&) = delete;

    // ---- Settings file ----

    // The contents of the settings file; set keys here, then call saveSettings().
    QVariantMap& settings() { return settings_; }
    // Writes settings() to the file atomically; a failed write is not reported.
    void saveSettings();
    static QString settingsFilePath();

    // ---- Layout settings (each setter does nothing for an unchanged value; otherwise it
    // stores the value, writes the user default and posts kReadStyleChangedNotification) ----

    qint64 fontSizeType() const { return fontSizeType_; }
    void setFontSizeType(qint64 fontSizeType);
    qint64 lineHeightLv() const { return lineHeightLv_; }
    void setLineHeightLv(qint64 lineHeightLv);
    qint64 paraMarginLv() const { return paraMarginLv_; }
    void setParaMarginLv(qint64 paraMarginLv);
    // 1 wide, 0 medium, -1 narrow.
    qint64 textBlockType() const { return textBlockType_; }
    void setTextBlockType(qint64 textBlockType);

    // The chosen reader font; id 0 is the system font.
    ReaderFont font() const;
    // Chooses a font: nothing when it is already chosen; otherwise unregisters the previous
    // font file (unless the system font comes), stores the id, registers the new file and
    // makes its family the default one, keeps the built-in fonts serving the family map only
    // while the system font is chosen, and posts kReadStyleChangedNotification.
    void setFont(const ReaderFont& font);
    // The family of the chosen font file; absent for the system font.
    static constexpr char kFontFamilyKey[] = "kFontFmaily";
    // Shown once a built-in font has been downloaded.
    static constexpr char kFontDownloadedMessage[] = "字体下载成功";

    // Registers the font's file with this process (the system font has none): true when it is
    // registered now or was already; false for a built-in font not downloaded yet or a file
    // the font system refuses.
    bool loadFont(const ReaderFont& font);
    // Unregisters a font file this hub registered (a file it did not register is left alone);
    // a failure other than "not registered" keeps it counted as registered.
    void unloadFont(const ReaderFont& font);
    // Registers the downloaded built-in fonts -1, 1 and 2.
    void loadFZFonts();
    // The family names the registered built-in fonts serve in the family map, in the order
    // -1, 1, 2; none while a font other than the system font is chosen.
    std::optional<QStringList> loadedFZFontNames() const;
    // Stores the family of the chosen font (none removes it) and makes it the default family
    // of book text (the system font's family when none).
    static void changedFontFamilyTo(const std::optional<QString>& family);
    // Brings the family map up to date after a built-in font was downloaded or deleted; only
    // while the system font is chosen.
    void applyFZFontsChanges(const ReaderFont& font);
    // Whether loadFont registered the font with that id.
    bool fontHasRegistered(qint64 fontId) const;
    // Selects the stored font and registers its file, falling back to the system font when a
    // built-in font is not downloaded or the stored id has no font; the body runs once per
    // hub, from whichever thread calls first (the launch warms the fonts in the background).
    void loadFonts();
    // The font's file: its path in the fonts folder of the local storage root.
    static QString fontFullPath(const ReaderFont& font);
    // The system font and the fonts the user added always are; a built-in font (ids -1 to 3)
    // once its file exists.
    static bool fontHasDownloaded(const ReaderFont& font);

    // ---- Font downloads (ReaderManager+FontDownload.h) ----

    // Asks the installed downloader to fetch a built-in font's file.
    void startToDownloadFont(const ReaderFont& font);
    // The receiver of download progress and outcomes, held weakly; nullptr clears it.
    void setFdDelegate(ReaderFontDownloadDelegate* delegate);
    ReaderFontDownloadDelegate* fdDelegate() const;
    // The family name of the font in a file, read by registering the font for a moment (one
    // registered already counts) and unregistering it again; none for a file that is no
    // readable font.
    static std::optional<QString> parseFontFamilyName(const QString& path);

    // Bit 0: the built-in font -1 is registered, bit 1: font 1, bit 2: font 2.
    std::uint8_t regedFonts() const { return regedFonts_; }
    void setRegedFonts(std::uint8_t regedFonts) { regedFonts_ = regedFonts; }

    // ---- Other settings ----

    // 0 continuous scroll, 1 slide, 2 page curl, 3 no animation; posts
    // kTurnPageAnimationStyleChangedNotification on a change.
    qint64 tpAnimationType() const { return tpAnimationType_; }
    void setTpAnimationType(qint64 tpAnimationType);
    // Simplified Chinese text (false: converted to traditional); posts
    // kTextTypeChangedNotification on a change.
    bool isSimplifiedMode() const { return isSimplifiedMode_; }
    void setIsSimplifiedMode(bool isSimplifiedMode);
    static bool isSimplifiedModeShared();
    bool useSystemBrightness() const { return useSystemBrightness_; }
    void setUseSystemBrightness(bool useSystemBrightness);
    double savedSystemBrightness() const { return savedSystemBrightness_; }
    void setSavedSystemBrightness(double brightness) { savedSystemBrightness_ = brightness; }
    // The reader's own brightness from the settings file when one was set, else the screen's.
    static double currentBrightness();
    // Fades the screen from savedSystemBrightness() to the reader's brightness, one sixtieth
    // of the way per turn of the main event loop; nothing while the reader follows the system
    // brightness or the app is not active. Main thread.
    void adaptToReaderBrightness();
    // Fades (or, unless animated, sets at once) the screen back to savedSystemBrightness();
    // nothing while the reader follows the system brightness. Main thread.
    void restoreOutsideBrightness(std::optional<bool> animated = std::nullopt);
    // The serial render queue the PDF reader shares, made on first use.
    platform::OperationQueue& queue();
    // The one MuPDF context the PDF reader shares (its threads work on clones of it), made on
    // first use; none when it cannot be made. Defined with the PDF reader.
    fz_context* ctx();
    // The PDF screen's rotation lock, kept in the settings file of the shared hub.
    static bool isDirectionLocked();
    static void setDirectionLocked(bool locked);
    static quint64 lockedDirection();
    static void setLockedDirection(quint64 direction);
    // A reading screen (EPUB or PDF) is open; the idle timer and the push banner read it.
    // When a book closes, a push banner that waited during the reading shows 0.3 s later.
    bool isReading() const { return isReading_; }
    void setIsReading(bool isReading);
    bool isReadingEpub() const { return isReadingEpub_; }
    void setIsReadingEpub(bool isReadingEpub) { isReadingEpub_ = isReadingEpub; }

    qint64 readerTheme() const { return readerTheme_; }
    qint64 daylightTheme() const { return daylightTheme_; }
    std::optional<QColor> customBgColor() const { return cusBgColor_; }
    std::optional<QColor> customTextColor() const { return cusTextColor_; }
    // A stored custom colour "{h,s,b}" (hue, saturation, brightness 0..1); none when the text
    // does not hold three numbers.
    static std::optional<QColor> colorFromHSBString(const QString& text);

    // ---- Theme and colours ----

    // The colour keys of the reader's chrome, which the views around the page share.
    using ReaderColorKey = ReaderThemeProvider::ReaderColorKey;
    using enum ReaderThemeProvider::ReaderColorKey;
    // The key's colour now: the night table while an EPUB book is read in the night theme,
    // else the day table; key 1 is the theme main colour in the enterprise edition. Invalid
    // (no colour) for a key outside 1..7.
    QColor colorWithKey(qint64 key);
    // The key's colour in `theme` (the page palette of that theme): the day table for themes 0
    // and 1, the night table for 4, the custom colours for the custom theme, and the theme's
    // own background, text and secondary text for keys 2, 5 and 6 of the other themes. A
    // texture theme's key 2 is its picture's mean colour; backgroundPatternInTheme() tiles it.
    QColor colorWithKey(qint64 key, qint64 theme);
    // The picture a texture theme (22 to 30) tiles as its page background; null otherwise.
    static platform::Image backgroundPatternInTheme(qint64 theme);
    // The display name of a theme; none for numbers without one.
    static std::optional<QString> themeName(qint64 theme);
    // "~Night" in night mode, else "~Standard".
    QString themeImgSubfix() const;
    // The picture `name` followed by themeImgSubfix().
    static platform::Image themedImageNamed(const QString& name);
    // The picture `name` tinted with the colour of `colorKey`.
    static platform::Image imageNamed(const QString& name, qint64 colorKey);
    // Store a custom colour (as hue, saturation and brightness) and post
    // kReaderThemeChangedNotification; an equal colour does nothing.
    void setCustomBGColor(const QColor& color);
    void setCustomTextColor(const QColor& color);
    // The tables from key to colour, made on first read.
    const QHash<qint64, QColor>& dayColors();
    void setDayColors(const QHash<qint64, QColor>& colors) { dayColors_ = colors; }
    const QHash<qint64, QColor>& nightColors();
    void setNightColors(const QHash<qint64, QColor>& colors) { nightColors_ = colors; }
    // Stores the theme (and, unless it is the night theme, the day theme to come back to) and
    // posts kReaderThemeChangedNotification; the same theme again posts only for the custom
    // theme, whose colours may have changed.
    void setReaderTheme(qint64 theme);
    bool isInNightMode() const;
    static bool isInNightModeShared();
    // Back from the night theme to the last day theme.
    static void restoreDayLightMode();
    // Whether views coloured under `oldTheme` must colour again: always after no theme (0),
    // never for the current theme, else only when entering or leaving the night theme.
    bool needUpdateUIWithOldTheme(qint64 oldTheme) const;

    // ---- Derived values ----

    // The reading-style key: a BKDR hash (multiplier 13131) of the device, system version,
    // levels, orientation and font; the same number on every run and machine, since it names
    // stored paginations.
    qint64 readStyle() const;
    // The factor on the text size for the font size type, per idiom.
    double textScale() const;
    double lineHeightScale() const;
    double paraMarginScale() const;
    // Page margins in points, per idiom and text block type.
    platform::EdgeInsets pageInsets() const;

    // The hash of the 11-byte buffer as readStyle() computes it: stops at the first 0 byte,
    // each byte added as a signed 8-bit value, wrapping at 32 bits.
    static std::uint32_t bkdrHash(const std::uint8_t (&bytes)[11]);
    // The shared spacing table: 0.6, 0.8, 1.0, 1.2, 1.4 for levels -2..2, else 1.0.
    static double levelScale(qint64 level);

    // ---- Style sheets ----

    // The package's "main" sheet, parsed once and kept (an empty sheet when the file is
    // missing). Books start their own sheet from a copy of it.
    std::shared_ptr<const KXCSSStylesheet> cssStyleSheet();
    // "main~iphone", parsed anew on every call.
    std::shared_ptr<KXCSSStylesheet> cssStyleSheetForIPhone() const;
    // The package's "external" sheet, for imported documents, parsed once and kept.
    std::shared_ptr<const KXCSSStylesheet> externalCSSStyleSheet();
    // "external~iphone", parsed anew on every call.
    std::shared_ptr<KXCSSStylesheet> externalCSSStyleSheetForIPhone() const;

private:
    void storeLayoutLevel(std::atomic<qint64>& field, qint64 value, const char* key);
    void markFontRegistered(qint64 fontId);
    // This hub's reader brightness (the shared hub's is currentBrightness()).
    double readerBrightness() const;
    void storeCustomColor(std::optional<QColor>& field, const QColor& color, const char* key);
    // The target of the hub's calls on later turns of the main event loop.
    QObject* mainCallTarget();
    static std::shared_ptr<KXCSSStylesheet> loadStyleSheet(const char* name);

    std::int8_t deviceType_ = 0;
    std::int8_t osVersion_ = 0;
    std::atomic<std::uint8_t> regedFonts_{0};
    std::optional<QColor> cusBgColor_;
    std::optional<QColor> cusTextColor_;

    std::atomic<bool> isReading_{false};
    bool useSystemBrightness_ = true;
    bool isReadingEpub_ = false;
    bool isSimplifiedMode_ = true;
    QVariantMap settings_;
    double savedSystemBrightness_ = 0;

    std::atomic<qint64> fontSizeType_{0};
    std::atomic<qint64> lineHeightLv_{0};
    std::atomic<qint64> paraMarginLv_{0};
    std::atomic<qint64> textBlockType_{0};
    mutable std::mutex fontMutex_;
    ReaderFont font_;
    // False until a font is chosen, so the first choice at start always runs.
    bool hasFont_ = false;
    std::atomic<qint64> fontId_{0};
    std::set<qint64> loadedFontSids_;
    std::once_flag loadFontsOnce_;
    qint64 tpAnimationType_ = 1;
    qint64 readerTheme_ = 1;
    qint64 daylightTheme_ = 1;

    QHash<qint64, QColor> dayColors_;
    QHash<qint64, QColor> nightColors_;

    std::unique_ptr<QObject> mainCallTarget_;
    std::once_flag queueOnce_;
    std::unique_ptr<platform::OperationQueue> queue_;

    std::once_flag cssOnce_;
    std::shared_ptr<const KXCSSStylesheet> defaultCSSStyleSheet_;
    std::once_flag externalCssOnce_;
    std::shared_ptr<const KXCSSStylesheet> externalDefaultCSSStyleSheet_;
};
