#pragma once
// MP3 audio made here: a tone of a given length encoded with LAME. The server's seeded audio
// tracks are such tones, and tests make theirs the same way.

#include <QtCore/QByteArray>

namespace storeserver {

class MediaTone {
public:
    // A mono MP3 (44.1 kHz, 64 kbit/s, no tags) of `seconds` of a `frequency` Hz tone; empty
    // when the encoder fails.
    static QByteArray mp3(double seconds, double frequency = 440);
};

} // namespace storeserver
