/*
 * Builds the text to be signed from chosen values, enciphers and hashes it, and returns the
 * signature with the time and version that belong to it. One time and one pair of random bits run
 * through all the steps of a call, so the three results fit together.
 */
#include "src/stats/attribution/QVSignService.h"

#include "src/stats/attribution/QVCPAHashManager.h"
#include "src/stats/attribution/QVSignCryptManager.h"

#include "platform/core/Clock.h"

#include <QtCore/QRandomGenerator>

QString QVSignService::signedText(const QVariantMap& values, const QStringList& keys,
                                  const QString& st) {
    QString text;
    bool written = false;
    for (const QString& key : keys) {
        const auto found = values.constFind(key);
        // An absent value drops its whole pair, while an empty, non-null text still gives "key=".
        // With keys a, b, c, values a=1 and c=2, and st 5, the text is "a=1&c=2&st=5".
        if (found == values.constEnd() || !found->isValid() || found->isNull()) {
            continue;
        }
        // Keys and values go in as they are: no escaping, no sorting.
        if (written) {
            text += u'&';
        }
        text += key + u'=' + found->toString();
        written = true;
    }
    if (written) {
        text += QStringLiteral("&st=") + st;
    }
    return text;
}

QString QVSignService::signatureOf(const QString& signedText, qint64 partion, qint64 cryptId) {
    return QVCPAHashManager::md5(
        QVSignCryptManager::cryptWithPartion(partion, cryptId, signedText, true));
}

QString QVSignService::signatureVersion(qint64 partion, qint64 cryptId) {
    // The leading 1 is literal: partition 0 and cipher id 1 give "101".
    return QStringLiteral("1%1%2").arg(partion).arg(cryptId);
}

QVariantMap QVSignService::getSignWithDic(const QVariantMap& values, const QStringList& keys) {
    const double millis = platform::Clock::current().timeIntervalSince1970() * 1000.0;
    // Made once and used for both the signed text and the result; a second clock reading could
    // differ and the signature would no longer match its "st".
    const QString st = QString::asprintf("%.0f", millis);
    const QString text = signedText(values, keys, st);
    const qint64 partion = QRandomGenerator::system()->generate() & 1U;
    const qint64 cryptId = QRandomGenerator::system()->generate() & 1U;
    return QVariantMap{{QStringLiteral("st"), st},
                       {QStringLiteral("sign"), signatureOf(text, partion, cryptId)},
                       {QStringLiteral("sv"), signatureVersion(partion, cryptId)}};
}
