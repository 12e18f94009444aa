// The reader font operations of the settings hub: registering font files with this process and
// selecting the stored font at start.

#include "controller/bookshelf/read/ReaderManager.h"

#include "app/QVFileManager.h"
#include "data/RXDBManager.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "platform/text/FontRegistry.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {

// The built-in fonts downloaded on demand have ids -1 to 3; 0 is the system font.
constexpr qint64 kLastBuiltInFontId = 3;

// The bit of `_regedFonts` for a built-in font that serves the family map, or -1: bit 0 for
// font -1, the id's own bit for fonts 1 and 2.
int regedFontBit(qint64 fontId) {
    if (fontId == -1) {
        return 0;
    }
    return fontId == 1 || fontId == 2 ? int(fontId) : -1;
}

ReaderFont storedFont(qint64 fontId) {
    if (fontId == 0) {
        return {};
    }
    return *RXDBManager::sharedInstance().fontWithFontID(fontId);
}

} // namespace

QString ReaderManager::fontFullPath(const ReaderFont& font) {
    if (font.path().isEmpty()) {
        return {};
    }
    const QDir fonts(platform::Paths::applicationSupportRoot() + QLatin1Char('/') +
                     QLatin1String(QVFileManager::kFontsFolder));
    return fonts.filePath(font.path());
}

bool ReaderManager::fontHasDownloaded(const ReaderFont& font) {
    if (font.sid() == 0 || font.sid() > kLastBuiltInFontId) {
        return true;
    }
    const QString path = fontFullPath(font);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool ReaderManager::fontHasRegistered(qint64 fontId) const {
    const std::lock_guard lock(fontMutex_);
    return loadedFontSids_.count(fontId) != 0;
}

void ReaderManager::markFontRegistered(qint64 fontId) {
    {
        const std::lock_guard lock(fontMutex_);
        loadedFontSids_.insert(fontId);
    }
    if (const int bit = regedFontBit(fontId); bit >= 0) {
        regedFonts_ |= std::uint8_t(1u << bit);
    }
}

bool ReaderManager::loadFont(const ReaderFont& font) {
    if (font.sid() == 0) {
        return true;
    }
    if (fontHasRegistered(font.sid())) {
        markFontRegistered(font.sid());
        return true;
    }
    if (!fontHasDownloaded(font)) {
        return false;
    }
    const auto result = platform::FontRegistry::shared().registerFile(fontFullPath(font));
    if (!result.ok() && result.error != platform::FontRegistry::Error::AlreadyRegistered) {
        return false;
    }
    markFontRegistered(font.sid());
    return true;
}

void ReaderManager::changedFontFamilyTo(const QString& family) {
    auto& defaults = platform::UserDefaults::standard();
    if (family.isEmpty()) {
        defaults.removeObjectForKey(QLatin1String(kFontFamilyKey));
    } else {
        defaults.setObject(family, QLatin1String(kFontFamilyKey));
    }
    defaults.synchronize();
}

void ReaderManager::loadFonts() {
    std::call_once(loadFontsOnce_, [this] {
        const qint64 storedId =
            platform::UserDefaults::standard().integerForKey(QLatin1String(kReaderFontIdKey));
        const auto select = [this](const ReaderFont& chosen) {
            setFont(chosen);
            // The stored id is already current at start, so the file is registered here
            // rather than by the change.
            const ReaderFont current = font();
            if (loadFont(current)) {
                changedFontFamilyTo(current.familyName());
            }
        };
        select(storedFont(storedId));
        const ReaderFont current = font();
        if (!fontHasDownloaded(current) || current.sid() != storedId) {
            select(ReaderFont());
        }
    });
}

void ReaderManager::setIsReading(bool isReading) {
    isReading_ = isReading;
}
