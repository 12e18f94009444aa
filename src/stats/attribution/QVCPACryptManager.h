#pragma once
// The entry to the attribution request cipher: a partition and a cipher id pick one of the ten
// routines and its key; the routine runs over a text's UTF-8 bytes, which travel as Base64.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

class QVCPACryptManager {
public:
    // With encrypt true: standard Base64 (padded, one line) of the enciphered UTF-8 bytes of
    // the content. With false: the content is Base64, and the result the deciphered bytes as
    // UTF-8, or a null text when they are not valid UTF-8. An invalid partition or cipher id
    // counts as 0.
    static QString cryptWithPartion(qint64 partion, qint64 cryptId, const QString& content,
                                    bool encrypt);
    // Entry (p + c) mod 10 of the selection table, p and c taken as 0 outside 0 to 9.
    static std::uint32_t indexFromPartion(qint64 partion, qint64 cryptId);
    // The MD5 text of routine n's seed (n outside 0 to 9 counts as 0), NUL-terminated.
    static QByteArray keyFromIndex(qint64 index);
    static bool validatePartion(qint64 partion);
    static bool validateCryptID(qint64 cryptId);

    // Runs `routine` with `key` over the content as cryptWithPartion does: Base64 out when
    // enciphering, Base64 in and UTF-8 text (null when invalid) out when deciphering.
    static QString cipherText(int routine, const QByteArray& key, const QString& content,
                              bool encrypt);
};
