/*
 * Answers the desktop's MPRIS property reads from the now-playing centre and hands its commands
 * back to it. Nothing is stored here: each read asks the centre anew, and the centre decides
 * whether a command goes on to the app. The centre is held by reference and must outlive the
 * adaptor.
 */
#include "platform/media/MprisPlayerAdaptor.h"

#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/views/Event.h"

#include <cmath>

namespace platform {

MprisPlayerAdaptor::MprisPlayerAdaptor(NowPlayingInfoCenter& center, QObject* parent)
    : QDBusAbstractAdaptor(parent)
    , center_(center) {}

QString MprisPlayerAdaptor::playbackStatus() const {
    return center_.mprisPlaybackStatus();
}

QVariantMap MprisPlayerAdaptor::metadata() const {
    return center_.mprisMetadata();
}

qlonglong MprisPlayerAdaptor::position() const {
    // The centre counts in seconds: 1.5 becomes 1500000.
    return std::llround(center_.position() * 1e6);
}

bool MprisPlayerAdaptor::canSkip() const {
    // One flag answers for both next and previous.
    return center_.canSkip();
}

void MprisPlayerAdaptor::Next() {
    center_.mprisCommand(static_cast<int>(Event::Subtype::RemoteControlNextTrack));
}

void MprisPlayerAdaptor::Previous() {
    center_.mprisCommand(static_cast<int>(Event::Subtype::RemoteControlPreviousTrack));
}

void MprisPlayerAdaptor::Pause() {
    center_.mprisCommand(static_cast<int>(Event::Subtype::RemoteControlPause));
}

void MprisPlayerAdaptor::PlayPause() {
    // The centre turns this into play or pause by its own state.
    center_.mprisCommand(static_cast<int>(Event::Subtype::RemoteControlTogglePlayPause));
}

void MprisPlayerAdaptor::Stop() {
    center_.mprisCommand(static_cast<int>(Event::Subtype::RemoteControlStop));
}

void MprisPlayerAdaptor::Play() {
    center_.mprisCommand(static_cast<int>(Event::Subtype::RemoteControlPlay));
}

} // namespace platform
