// The reader's chrome colours by key, day and night, and the theme setter.

#include "app/AppManager.h"
#include "app/QEBConstants.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"

#include <array>

namespace {

QHash<qint64, QColor> colorTable(const std::array<QRgb, 7>& colors) {
    QHash<qint64, QColor> table;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        table.insert(qint64(i) + 1, QColor::fromRgb(colors[i]));
    }
    return table;
}

} // namespace

const QHash<qint64, QColor>& ReaderManager::dayColors() {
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
    if (key == ReaderColorKeyAccent && AppManager::sharedManager().currentIsTeamVesion()) {
        return QEBConstants::themeMainColor();
    }
    const QHash<qint64, QColor>& table = isInNightMode() ? nightColors() : dayColors();
    return table.value(key);
}

bool ReaderManager::isInNightMode() const {
    return isReadingEpub_ && readerTheme_ == kNightTheme;
}

void ReaderManager::setReaderTheme(qint64 theme) {
    auto& center = platform::NotificationCenter::defaultCenter();
    const QString changed = QString::fromLatin1(kReaderThemeChangedNotification);
    if (theme == readerTheme_) {
        if (theme == kCustomTheme) {
            center.post(changed);
        }
        return;
    }
    auto& defaults = platform::UserDefaults::standard();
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
    return oldTheme == kNightTheme || readerTheme_ == kNightTheme;
}
