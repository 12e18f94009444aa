/*
 * Appends each text message as one time-stamped line to a file in the folder of the SQLite
 * database that Store has open.
 */
#include "tools/store-server/SmsOutbox.h"

#include "tools/store-server/Store.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>

namespace storeserver {

namespace {

constexpr char kOutboxFile[] = "sms-outbox.txt";

} // namespace

void SmsOutbox::deliver(const Store& store, const QString& phone, const QString& code) {
    const QString folder = store.folder();
    if (folder.isEmpty()) {
        return;
    }
    QFile outbox(QDir(folder).filePath(QString::fromLatin1(kOutboxFile)));
    if (!outbox.open(QIODevice::Append | QIODevice::Text)) {
        return;
    }
    // Narrowed before the write, so a newly made file holds no code while it still has its default
    // permissions.
    outbox.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString line = QStringLiteral("%1 %2 %3\n")
                             .arg(QDateTime::currentDateTime().toString(Qt::ISODate), phone, code);
    outbox.write(line.toUtf8());
}

} // namespace storeserver
