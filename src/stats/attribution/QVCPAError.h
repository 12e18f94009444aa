#pragma once
// An error of the attribution client: its domain, a negative code, the description and the
// further entries of the error table.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

struct QVCPAError {
    static constexpr char kDomain[] = "com.QV.QVCPA.error.domain";
    static constexpr char kResponseKey[] = "com.QV.QVCPA.response.errorkey";
    static constexpr char kResponseDataKey[] = "com.QV.QVCPA.response.data.errorkey";
    static constexpr char kFailingUrlKey[] = "NSErrorFailingURLKey";
    // The localisation table the descriptions are looked up in.
    static constexpr char kTable[] = "QVCPA.strings";

    static constexpr qint64 kBadReply = -100;
    static constexpr qint64 kNoResponse = -101;
    static constexpr qint64 kHttpStatus = -1011;
    static constexpr qint64 kSignature = -102;
    static constexpr qint64 kInformationJson = -103;
    static constexpr qint64 kNoTicket = -104;

    QString domain = QString::fromLatin1(kDomain);
    qint64 code = 0;
    QString description;
    QVariantMap userInfo;

    // The text for a Chinese key in the QVCPA table, the key itself when the table has none.
    static QString localized(const QString& key);
};
