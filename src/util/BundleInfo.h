#pragma once
// The app package's information dictionary ("Info.plist" of the package): the short version,
// the build number, the display name and the app's identifier, read at each call.

#include <QtCore/QString>

class BundleInfo {
public:
    // The version shown to users when the package has no information dictionary.
    static constexpr char kDefaultShortVersion[] = "0.1.0";
    // The app's identifier when the package has no information dictionary.
    static constexpr char kDefaultIdentifier[] = "org.zozuru.zozuru";

    // "CFBundleShortVersionString", else kDefaultShortVersion.
    static QString shortVersion();
    // "CFBundleVersion"; empty when the package does not say.
    static QString buildVersion();
    // "CFBundleDisplayName", else the application's display name.
    static QString displayName();
    // "CFBundleIdentifier", else kDefaultIdentifier.
    static QString identifier();
};
