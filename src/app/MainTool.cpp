/*
 * Compares the package's version with the one kept in the user defaults and picks the window's
 * first screen from the result. The comparison runs on numbers, not text, so 3.10 ranks above 3.9.
 * The stored value is read before the current version overwrites it, so the same version launched
 * again goes to the splash.
 */
#include "app/MainTool.h"

#include "app/NewFeatureViewController.h"
#include "app/QVGuideViewManager.h"
#include "app/SplashScreenVC.h"
#include "platform/core/UserDefaults.h"
#include "platform/views/Window.h"
#include "util/BundleInfo.h"

#include <QtCore/QStringList>

#include <algorithm>

namespace {

// The numbers of a dotted version; a part that is not a number counts as 0.
QList<qint64> versionParts(const QString& version) {
    QList<qint64> parts;
    for (const QString& part : version.trimmed().split(QLatin1Char('.'))) {
        parts.append(part.trimmed().toLongLong());
    }
    return parts;
}

} // namespace

bool MainTool::isNewerVersion(const QString& current, const QString& stored) {
    if (stored.trimmed().isEmpty()) {
        return true;
    }
    const QList<qint64> now = versionParts(current);
    const QList<qint64> before = versionParts(stored);
    const qsizetype count = std::max(now.size(), before.size());
    for (qsizetype i = 0; i < count; ++i) {
        const qint64 a = i < now.size() ? now.at(i) : 0;
        const qint64 b = i < before.size() ? before.at(i) : 0;
        // The first differing part decides: 3.6 against 3.5.2 stops at 6 > 5 and does not reach
        // the 2.
        if (a != b) {
            return a > b;
        }
    }
    return false;
}

void MainTool::chooseRootView(platform::Window* window, SplashScreenVC* splash) {
    auto& defaults = platform::UserDefaults::standard();
    const QString current = BundleInfo::shortVersion();
    const QString stored = defaults.stringForKey(QLatin1String(kVersionKey));
    QVGuideViewManager& guides = QVGuideViewManager::sharedInstance();
    if (isNewerVersion(current, stored)) {
        auto* pages = new NewFeatureViewController();
        // The delegate must be read off the splash before the splash loses it, or the pages would
        // be handed null.
        pages->setSplashDelegate(splash ? splash->delegate() : nullptr);
        if (splash) {
            splash->setDelegate(nullptr);
        }
        window->setRootViewController(pages);
        guides.setIsNeedShowBootGuidePage(true);
    } else {
        guides.setIsNeedShowBootGuidePage(false);
        window->setRootViewController(splash);
    }
    // Stored on both paths, so going back to a lower version lowers the stored one too.
    defaults.setString(current, QLatin1String(kVersionKey));
    defaults.synchronize();
}
