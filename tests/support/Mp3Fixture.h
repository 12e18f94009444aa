#pragma once
// MP3 files the tests make themselves: a tone of a given length encoded with LAME, so the
// players read real MPEG audio.

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace testsupport {

class Mp3Fixture {
public:
    // The bytes of a mono MP3 holding `seconds` of a `frequency` Hz tone (44.1 kHz, 64 kbit/s).
    // Empty when the encoder fails.
    static QByteArray tone(double seconds, double frequency = 440);
    // Writes tone() to `path`; false when it cannot.
    static bool writeTone(const QString& path, double seconds, double frequency = 440);
};

} // namespace testsupport
