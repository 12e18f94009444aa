/*
 * Hands tone synthesis to the store server's encoder and writes its bytes to disk only when there
 * are some, so a failed encode never touches the path.
 */
#include "tests/support/Mp3Fixture.h"

#include "platform/core/StoredFile.h"
#include "tools/store-server/MediaTone.h"

namespace testsupport {

QByteArray Mp3Fixture::tone(double seconds, double frequency) {
    return storeserver::MediaTone::mp3(seconds, frequency);
}

bool Mp3Fixture::writeTone(const QString& path, double seconds, double frequency) {
    const QByteArray mp3 = tone(seconds, frequency);
    return !mp3.isEmpty() && platform::StoredFile::writeAtomically(mp3, path, nullptr);
}

} // namespace testsupport
