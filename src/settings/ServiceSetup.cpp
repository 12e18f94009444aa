/*
 * Reads the service contacts and texts from the package's setup.plist and falls back to built-in
 * values. Single texts go through text(), while the group list has its own reading because it may
 * be a list or one string. Nothing is kept between calls here: each getter asks for the dictionary
 * again.
 */
#include "src/settings/ServiceSetup.h"

#include "src/data/QVFileManager.h"

#include "platform/core/PropertyList.h"

#include <QtCore/QVariantMap>

namespace {

// The package's setup dictionary; empty when the package has none or it is no dictionary.
QVariantMap servicePackageSetup() {
    const QString path =
        QVFileManager::bundleFilePathName(QStringLiteral("setup"), QStringLiteral("plist"));
    if (path.isEmpty()) {
        return {};
    }
    const QVariant value = platform::PropertyList::readFile(path);
    // The type must match exactly, since toMap() alone would not tell a wrong type from an empty
    // dictionary.
    return value.metaType() == QMetaType::fromType<QVariantMap>() ? value.toMap() : QVariantMap();
}

} // namespace

QString ServiceSetup::text(const char* key, const QString& fallback) {
    const QVariant value = servicePackageSetup().value(QString::fromLatin1(key));
    // A number is not converted: an entry stored as 5 and not "5" yields the fallback, as a
    // missing key does.
    if (value.metaType() != QMetaType::fromType<QString>()) {
        return fallback;
    }
    const QString trimmed = value.toString().trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

QString ServiceSetup::hotline() {
    return text(kHotlineKey, QString::fromUtf8(kDefaultHotline));
}

QString ServiceSetup::hotlineDigits() {
    QString digits;
    for (const QChar c : hotline()) {
        // Only ASCII digits pass, so "400-12 (3)" becomes "400123"; full-width digits are dropped
        // too.
        if (c >= u'0' && c <= u'9') {
            digits.append(c);
        }
    }
    return digits;
}

QString ServiceSetup::microblogAccount() {
    return text(kMicroblogKey, QString::fromUtf8(kDefaultMicroblog));
}

QStringList ServiceSetup::qqGroups() {
    const QVariant value = servicePackageSetup().value(QString::fromLatin1(kQQGroupsKey));
    QStringList groups;
    if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        for (const QVariant& group : value.toList()) {
            const QString number = group.toString().trimmed();
            // Entries that are not strings or are blank are skipped: [" 123 ", "", 5] gives just
            // "123".
            if (group.metaType() == QMetaType::fromType<QString>() && !number.isEmpty()) {
                groups.append(number);
            }
        }
    } else if (value.metaType() == QMetaType::fromType<QString>() &&
               !value.toString().trimmed().isEmpty()) {
        groups.append(value.toString().trimmed());
    }
    // Reached for a missing key, a wrong type or a list with no usable entry, so the result always
    // has at least one element.
    if (groups.isEmpty()) {
        groups.append(QString::fromLatin1(kDefaultQQGroup));
    }
    return groups;
}

QUrl ServiceSetup::chatServiceHost() {
    // With no entry the fallback is a null string, which makes an invalid QUrl and so an empty
    // result.
    const QUrl host(text(kChatHostKey, QString()));
    // Only an HTTPS base with a host counts: the chat page carries the user's login.
    if (!host.isValid() || host.scheme() != QStringLiteral("https") || host.host().isEmpty()) {
        return {};
    }
    // Rebuilding from three parts drops any user info, path, query and fragment. A port of -1,
    // meaning none given, carries over as none.
    QUrl base;
    base.setScheme(host.scheme());
    base.setHost(host.host());
    base.setPort(host.port());
    return base;
}

QString ServiceSetup::legalNotice() {
    return text(kLegalNoticeKey, QString::fromUtf8(kDefaultLegalNotice));
}
