#pragma once
// The signature of every attribution request: "st" (the signing time in milliseconds), "sv"
// ("1", the partition bit, the cipher-id bit) and "sign" (MD5 of the enciphered signed text).

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

class QVSignService {
public:
    // Signs the values under `keys`, in that order, at the platform clock's time with two
    // fresh random bits; exactly "st", "sign" and "sv".
    static QVariantMap getSignWithDic(const QVariantMap& values, const QStringList& keys);

    // The signed text: key=value pairs of the present values in key order joined by "&",
    // then "&st=" and `st`; empty (no "st" either) when no value is present.
    static QString signedText(const QVariantMap& values, const QStringList& keys,
                              const QString& st);
    // "sign" of a signed text under a partition and cipher id (0 or 1 each).
    static QString signatureOf(const QString& signedText, qint64 partion, qint64 cryptId);
    // "sv" of a partition and a cipher id.
    static QString signatureVersion(qint64 partion, qint64 cryptId);
};
