#pragma once
// The reader settings a user reads with, as eleven coded values sent to the gateway
// ("userSettingStatistics") when they differ from the last ones sent for that user. The hub
// keeps the last statistic sent per user pin in memory and in "readerSettingsStatistic.plist";
// a failed send changes neither, so the next leave of the reader sends again.
//
// uploadSettingsStatistic() runs on the main thread, where the statistic is built (it reads
// the hub, its colours and fonts); comparing, sending and storing happen on background queues.

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>

#include <atomic>
#include <mutex>
#include <optional>

class ReaderManager;

class ReaderManagerSettingsStatistic {
public:
    static constexpr char kFunctionId[] = "userSettingStatistics";
    static constexpr char kSavedFileName[] = "readerSettingsStatistic.plist";

    explicit ReaderManagerSettingsStatistic(ReaderManager& hub);
    // The one attached to the shared hub.
    static ReaderManagerSettingsStatistic& forSharedHub();

    // For a logged-in user: builds the statistic now and sends it unless it equals the copy
    // last sent for that user. Main thread.
    void uploadSettingsStatistic();

    // The statistic the hub's settings give now. Main thread.
    QVariantMap buildStatistic() const;

    // The copy last sent for `userPin` (loaded from the file the first time it is asked
    // for); nothing when none was.
    std::optional<QVariantMap> settingsStatisticInfo(const QString& userPin);
    void setSettingsStatisticInfo(const QString& userPin, const QVariantMap& info);
    static QString settingsStatisticInfoSavedPath();

    // Uploads started and not yet settled (sent and answered, or found unchanged).
    int uploadsInFlight() const { return inFlight_.load(); }

    // The codes of the table, one setting each.
    static QString themeCode(qint64 daylightTheme);
    static QString fontCode(qint64 fontId);
    static QString turnPageCode(qint64 tpAnimationType);
    // "%2X%2X%2X" of a colour's components times 255, rounded half away from zero.
    static QString colorText(const QColor& color);

private:
    // Off the main thread: compare, send, and on success store.
    void compareAndSend(const QString& userPin, const QVariantMap& statistic);
    void storeSent(const QString& userPin, const QVariantMap& statistic);

    ReaderManager& hub_;
    std::mutex mutex_;
    // The copies per pin; a pin absent here has not been read from the file yet.
    QHash<QString, std::optional<QVariantMap>> sent_;
    std::mutex fileMutex_;
    std::atomic<int> inFlight_{0};
};
