#pragma once
// One piece of media to play (a file or an http(s) URL), as an item player loads it: its status
// (unknown until a player has loaded it, then ready to play or failed), its duration once ready,
// the error of a failure, and the notices of its end. Made by the app, handed to an ItemPlayer,
// which updates it. Main thread only; signals arrive there.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace platform {

class PlayerItem : public QObject {
    Q_OBJECT

public:
    // Numbered as the platform numbers them.
    enum class Status { Unknown = 0, ReadyToPlay = 1, Failed = 2 };

    explicit PlayerItem(const QUrl& url, QObject* parent = nullptr);
    ~PlayerItem() override;

    QUrl url() const { return url_; }
    Status status() const { return status_; }
    // Seconds; none until ready to play (and for a stream of unknown length).
    std::optional<double> duration() const { return duration_; }
    // The failure, once failed: a description and a reason for people.
    QString errorDescription() const { return errorDescription_; }
    QString failureReason() const { return failureReason_; }

Q_SIGNALS:
    // Each change of status(), with the new one.
    void statusChanged(platform::PlayerItem::Status status);
    // The item played to its end.
    void didPlayToEndTime();
    // The item failed while it played (after it was ready).
    void failedToPlayToEndTime(const QString& error);

private:
    friend class ItemPlayer;
    void setStatus(Status status);
    void setDuration(std::optional<double> duration) { duration_ = duration; }
    void fail(const QString& description, const QString& reason);

    QUrl url_;
    Status status_ = Status::Unknown;
    std::optional<double> duration_;
    QString errorDescription_;
    QString failureReason_;
};

} // namespace platform
