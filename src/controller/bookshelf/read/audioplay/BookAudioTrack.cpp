/*
 * Builds a track's text form from its class name and percent-encoded source address.
 */
#include "controller/bookshelf/read/audioplay/BookAudioTrack.h"

QString BookAudioTrack::description() const {
    // Both places are filled in one call, so a percent escape in the address, such as %20, is not
    // taken for a place marker.
    return QStringLiteral("%1 %2").arg(QStringLiteral("BookAudioTrack"),
                                       srcURL_.toString(QUrl::FullyEncoded));
}
