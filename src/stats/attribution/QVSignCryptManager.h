#pragma once
// The signature cipher of the attribution requests: a partition bit and a cipher-id bit pick
// one of two keys and routines (routine 3 for key index 0, routine 9 for index 1).

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

class QVSignCryptManager {
public:
    // As the request cipher's: Base64 of the enciphered content, or the deciphered text (null
    // when it is not valid UTF-8). A partition or cipher id outside 0 and 1 counts as 0.
    static QString cryptWithPartion(qint64 partion, qint64 cryptId, const QString& content,
                                    bool encrypt);
    // Entry (partition + cipher id) mod 2 of the signature's selection table.
    static std::uint32_t indexFromPartion(qint64 partion, qint64 cryptId);
    // The MD5 text of index i's seed, NUL-terminated.
    static QByteArray keyFromIndex(qint64 index);
    static bool validatePartion(qint64 partion);
    static bool validateCryptID(qint64 cryptId);
    // The routine of a key index: 3 for 0, 9 for 1.
    static int routineOfIndex(std::uint32_t index);
};
