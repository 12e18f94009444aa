/*
 * Moves a media item between its states, signalling only real changes.
 */
#include "platform/media/PlayerItem.h"

namespace platform {

PlayerItem::PlayerItem(const QUrl& url, QObject* parent)
    : QObject(parent)
    , url_(url) {}

PlayerItem::~PlayerItem() = default;

void PlayerItem::setStatus(Status status) {
    if (status_ == status) {
        return;
    }
    status_ = status;
    Q_EMIT statusChanged(status);
}

void PlayerItem::fail(const QString& description, const QString& reason) {
    errorDescription_ = description;
    failureReason_ = reason;
    duration_.reset();
    // Comes last, so that slots on statusChanged() already find the error texts set and the
    // duration gone.
    setStatus(Status::Failed);
}

} // namespace platform
