#pragma once
// Chooses the window's first screen at an ordinary launch: the new-feature pages when this
// version is newer than the one stored at the last ordinary launch (or none was), else the
// splash; and stores this version.

#include <QtCore/QString>

namespace platform {
class Window;
}

class SplashScreenVC;

class MainTool {
public:
    // The app's version at the last ordinary launch, with its dots.
    static constexpr char kVersionKey[] = "version";

    // Makes the splash or the new-feature pages (handed the splash's delegate, which the
    // splash then loses) the window's root, sets whether the shelf guide is due, and stores
    // the package's short version under "version".
    static void chooseRootView(platform::Window* window, SplashScreenVC* splash);

    // Whether `current` is newer than `stored`, compared part by part as numbers (3.6 is newer
    // than 3.5.2; missing parts count as 0, so 3.6 equals 3.6.0). Nothing stored is older than
    // any version.
    static bool isNewerVersion(const QString& current, const QString& stored);
};
