#pragma once
// The head of the install report: the kit's version and how the device information was
// ciphered (partition, cipher id, its length in UTF-8 bytes before encipherment).

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

class ClientCpaHead {
public:
    ClientCpaHead(qint64 partion, qint64 cryptId, qint64 contentLength);

    // The head's JSON text: four strings, compact; nothing when it cannot be written.
    std::optional<QString> toJSON() const;

    const QString& sdkVersion() const { return sdkVersion_; }
    const QString& partion() const { return partion_; }
    const QString& cryptId() const { return cryptId_; }
    const QString& contentLength() const { return contentLength_; }
    const QVariantMap& headDic() const { return headDic_; }

private:
    QString sdkVersion_;
    QString partion_;
    QString cryptId_;
    QString contentLength_;
    QVariantMap headDic_;
};
