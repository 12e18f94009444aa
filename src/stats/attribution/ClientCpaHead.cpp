/*
 * Holds four texts that describe one enciphered report and writes them as a JSON object; the
 * constructor sets them once, so each call to toJSON works from the same values.
 */
#include "src/stats/attribution/ClientCpaHead.h"

#include "src/stats/attribution/QVCPAUtil.h"
#include "src/stats/attribution/QVCPAUtilManager.h"

// Numbers are kept as decimal text, so a partition of 7 is held as "7".
ClientCpaHead::ClientCpaHead(qint64 partion, qint64 cryptId, qint64 contentLength)
    : sdkVersion_(QVCPAUtilManager::sharedManager().sdkVersion())
    , partion_(QString::number(partion))
    , cryptId_(QString::number(cryptId))
    , contentLength_(QString::number(contentLength)) {}

std::optional<QString> ClientCpaHead::toJSON() const {
    QVariantMap head;
    QVCPAUtil::setSafetyObject(head, QStringLiteral("sdkVersion"), sdkVersion_);
    QVCPAUtil::setSafetyObject(head, QStringLiteral("partion"), partion_);
    QVCPAUtil::setSafetyObject(head, QStringLiteral("cryptId"), cryptId_);
    QVCPAUtil::setSafetyObject(head, QStringLiteral("contentLength"), contentLength_);
    return QVCPAUtil::jsonFromDictionary(head);
}
