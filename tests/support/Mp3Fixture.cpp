#include "tests/support/Mp3Fixture.h"

#include "tools/store-server/MediaTone.h"

#include <QtCore/QSaveFile>

namespace testsupport {

QByteArray Mp3Fixture::tone(double seconds, double frequency) {
    return storeserver::MediaTone::mp3(seconds, frequency);
}

bool Mp3Fixture::writeTone(const QString& path, double seconds, double frequency) {
    const QByteArray mp3 = tone(seconds, frequency);
    QSaveFile file(path);
    return !mp3.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(mp3) == mp3.size() &&
           file.commit();
}

} // namespace testsupport
