#pragma once
// The small configuration dictionary of the app kept in setup.plist of the storage root
// ("autoLogin", "userName" of the last login). Safe from any thread.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <mutex>
#include <optional>

class QVConfigManager {
public:
    static constexpr char kAutoLoginKey[] = "autoLogin";
    static constexpr char kUserNameKey[] = "userName";

    // The one instance; made on first use, which seeds setup.plist from the package.
    static QVConfigManager& sharedManager();
    // Lets the shared manager forget its dictionary and path, as a new process would start;
    // references to it stay valid. For test cases, which each get a storage root of their own.
    static void resetSharedManager();

    // The full path of setup.plist.
    QString filePath() const;
    // The dictionary, loading the file while it is still absent; nothing when the file is
    // missing or is not a property-list dictionary.
    std::optional<QVariantMap> configs();
    void setConfigs(const QVariantMap& configs);
    // Writes the dictionary to the file atomically; nothing is written while it is absent.
    // False when nothing was written.
    bool save();

    // A manager over the file at `filePath` (the shared one uses setup.plist of the root).
    explicit QVConfigManager(QString filePath);

private:
    QVConfigManager(QString filePath, bool resolvesPath);
    void loadLocked();

    mutable std::mutex mutex_;
    QString filePath_;
    std::optional<QVariantMap> configs_;
    // The shared manager looks the path up again while its dictionary is absent.
    bool resolvesPath_ = false;
    // The shared manager: whether its path has been resolved since start or the last reset.
    bool made_ = false;
};
