/*
 * Reduces a partition and a cipher id to one index, 0 or 1, through a table of the shared scheme,
 * and lets that index choose both the key and the routine of the request cipher. Deciphering
 * therefore needs a pair that leads to the same index as the one used for enciphering.
 */
#include "src/stats/attribution/QVSignCryptManager.h"

#include "src/stats/attribution/QVCPACryptManager.h"
#include "src/stats/attribution/QVCPAHashManager.h"
#include "src/stats/attribution/QVCPAScheme.h"

namespace {

constexpr int kRoutineOfIndex0 = 3;
constexpr int kRoutineOfIndex1 = 9;

} // namespace

bool QVSignCryptManager::validatePartion(qint64 partion) {
    // The cast turns negative numbers into huge ones, so a single comparison refuses both -1 and
    // 2.
    return static_cast<quint64>(partion) < 2;
}

bool QVSignCryptManager::validateCryptID(qint64 cryptId) {
    return static_cast<quint64>(cryptId) < 2;
}

std::uint32_t QVSignCryptManager::indexFromPartion(qint64 partion, qint64 cryptId) {
    const qint64 p = validatePartion(partion) ? partion : 0;
    const qint64 c = validateCryptID(cryptId) ? cryptId : 0;
    // Only the sum counts: (0, 1) and (1, 0) both read entry 1, while (1, 1) wraps to entry 0.
    const std::uint32_t index = QVCPAScheme::shared().signSelection(static_cast<int>((p + c) % 2));
    return validatePartion(index) ? index : 0;
}

QByteArray QVSignCryptManager::keyFromIndex(qint64 index) {
    const int which = validatePartion(index) ? static_cast<int>(index) : 0;
    QByteArray key = QVCPAHashManager::md5(QVCPAScheme::shared().signKeySeed(which)).toLatin1();
    // Appended explicitly so that the zero byte counts in the key's size.
    key.append('\0');
    return key;
}

int QVSignCryptManager::routineOfIndex(std::uint32_t index) {
    return index == 1 ? kRoutineOfIndex1 : kRoutineOfIndex0;
}

QString QVSignCryptManager::cryptWithPartion(qint64 partion, qint64 cryptId, const QString& content,
                                             bool encrypt) {
    const std::uint32_t index = indexFromPartion(partion, cryptId);
    return QVCPACryptManager::cipherText(routineOfIndex(index), keyFromIndex(index), content,
                                         encrypt);
}
