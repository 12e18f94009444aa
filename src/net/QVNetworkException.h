#pragma once
// The gateway's table of reply codes and their texts, one shared instance for the process.

#include <QtCore/QMap>
#include <QtCore/QString>

#include <memory>

namespace platform {
class NotificationCenter;
struct Notification;
} // namespace platform

class QVNetworkException {
public:
    static constexpr char kNotificationName[] = "QVNetworkExceptionNotification";

    static QVNetworkException& defaultException();

    // Code to text.
    const QMap<qint64, QString>& descriptions() const { return descriptions_; }
    qint64 reloadCount() const { return reloadCount_; }

    // Observe "QVNetworkExceptionNotification" with handleError(), which does nothing.
    void startNotification();
    void stopNotification();
    void handleError(const platform::Notification& notification);

private:
    QVNetworkException();

    qint64 reloadCount_ = 0;
    QMap<qint64, QString> descriptions_;
    std::shared_ptr<void> observer_;
};
