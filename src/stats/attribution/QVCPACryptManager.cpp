/*
 * Turns a partition and a cipher id into a routine number and its key, then runs that routine over
 * the bytes of a text. Control goes from cryptWithPartion through indexFromPartion and
 * keyFromIndex to cipherText, which ciphers one buffer in place between the UTF-8 and Base64
 * conversions. Deciphering needs the same partition and cipher id as enciphering, since both the
 * routine and the key follow from them.
 */
#include "src/stats/attribution/QVCPACryptManager.h"

#include "src/stats/attribution/QVCPAHashManager.h"
#include "src/stats/attribution/QVCPARoutines.h"
#include "src/stats/attribution/QVCPAScheme.h"
#include "src/stats/attribution/QVCPAUtil.h"
#include "src/stats/attribution/UQLoginBase64.h"

namespace {

constexpr quint64 kPartitions = 10;
constexpr quint64 kCipherIds = 5;

} // namespace

bool QVCPACryptManager::validatePartion(qint64 partion) {
    // The cast turns a negative number into a huge unsigned one, so the one comparison rejects
    // both ends.
    return static_cast<quint64>(partion) < kPartitions;
}

bool QVCPACryptManager::validateCryptID(qint64 cryptId) {
    return static_cast<quint64>(cryptId) < kCipherIds;
}

std::uint32_t QVCPACryptManager::indexFromPartion(qint64 partion, qint64 cryptId) {
    // Both are held to the partition's range here.
    const qint64 p = validatePartion(partion) ? partion : 0;
    const qint64 c = validatePartion(cryptId) ? cryptId : 0;
    // The sum wraps around the table: partition 9 with cipher id 4 gives 13 and so entry 3.
    return QVCPAScheme::shared().cryptSelection(static_cast<int>((p + c) % kPartitions));
}

QByteArray QVCPACryptManager::keyFromIndex(qint64 index) {
    const int routine = static_cast<quint64>(index) < kPartitions ? static_cast<int>(index) : 0;
    QByteArray key = QVCPAHashManager::md5(QVCPAScheme::shared().cryptKeySeed(routine)).toLatin1();
    key.append('\0'); // the routines read it as a C text
    return key;
}

QString QVCPACryptManager::cryptWithPartion(qint64 partion, qint64 cryptId, const QString& content,
                                            bool encrypt) {
    const qint64 p = validatePartion(partion) ? partion : 0;
    const qint64 c = validateCryptID(cryptId) ? cryptId : 0;
    std::uint32_t routine = indexFromPartion(p, c);
    // The reset comes before the key is made, so that routine and key still follow from the same
    // number.
    if (routine >= static_cast<std::uint32_t>(QVCPARoutines::kCount)) {
        routine = 0;
    }
    return cipherText(static_cast<int>(routine), keyFromIndex(routine), content, encrypt);
}

QString QVCPACryptManager::cipherText(int routine, const QByteArray& key, const QString& content,
                                      bool encrypt) {
    QByteArray buffer =
        encrypt ? content.toUtf8()
                : UQLoginBase64::dataFromBase64String(content, UQLoginBase64::kNoLineBreaks);
    QVCPARoutines::run(routine, key.constData(), encrypt ? 1 : 0,
                       reinterpret_cast<std::uint8_t*>(buffer.data()),
                       static_cast<std::uint32_t>(buffer.size()));
    if (encrypt) {
        return UQLoginBase64::base64StringFromData(buffer, UQLoginBase64::kNoLineBreaks);
    }
    return QVCPAUtil::utf8Text(buffer);
}
