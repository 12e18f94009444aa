/*
 * Turns the extra information's JSON into a file name that is free in the target folder, and
 * writes received bytes under a given name. An empty string is the sign of refusal, from the
 * helpers up to the caller of targetName. targetName only looks at the folder and reserves nothing
 * there, so its result is meant to be written soon after.
 */
#include "src/app/ReceivedDocument.h"

#include "src/util/PrintfFormat.h"
#include "src/util/QEBConstants.h"

#include "platform/core/Paths.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSaveFile>

namespace {

// The reference date of the taken-name stamp.
const QDateTime& referenceDate() {
    // UTC keeps the stamp independent of the device's time zone.
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return reference;
}

bool hasControlCharacters(const QString& name) {
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control) {
            return true;
        }
    }
    return false;
}

// The last path component of a name from outside (either slash separates); empty for a name
// that must not be used.
QString safeLastComponent(const QString& name) {
    const qsizetype slash =
        std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    // Without a slash both searches give -1, so mid(0) keeps the whole name. "a/b\c.pdf" gives
    // "c.pdf", and "a/" gives an empty part, which is refused.
    const QString last = name.mid(slash + 1);
    if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String("..") ||
        hasControlCharacters(last)) {
        return {};
    }
    return last;
}

bool existsIn(const QString& folder, const QString& name) {
    const std::optional<QString> path = platform::Paths::safeJoin(folder, name);
    // A path that cannot be joined counts as taken, so it is never offered as a free name.
    return !path || QFileInfo::exists(*path);
}

// `name` with "_2", "_3"… before its extension, the first that is free in `folder`.
QString freeNumberedName(const QString& folder, const QString& name) {
    const QFileInfo info(name);
    const QString suffix = info.suffix();
    // Only the last suffix is split off: "a.tar.gz" has the base "a.tar" and becomes "a.tar_2.gz".
    const QString base = suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
    for (int number = 2;; ++number) {
        QString candidate = base + QLatin1Char('_') + QString::number(number);
        if (!suffix.isEmpty()) {
            candidate += QLatin1Char('.') + suffix;
        }
        if (!existsIn(folder, candidate)) {
            return candidate;
        }
    }
}

} // namespace

QString ReceivedDocument::targetName(const QString& extInfo, const QString& folder,
                                     const QDateTime& now) {
    if (extInfo.isEmpty()) {
        return {};
    }
    const QJsonDocument json = QJsonDocument::fromJson(extInfo.toUtf8());
    if (!json.isObject()) {
        return {};
    }
    const QJsonObject info = json.object();
    const QString extension = info.value(QLatin1String(kFileExtensionKey)).toString();
    if (!QEBConstants::canHandletDocument(extension)) {
        return {};
    }
    QString name = safeLastComponent(info.value(QLatin1String(kFileNameKey)).toString());
    if (name.isEmpty()) {
        return {};
    }
    // With the accepted extension "pdf", "report" becomes "report.pdf"; a name that already ends
    // in an accepted suffix keeps it, even if it differs from the extension.
    if (!QEBConstants::canHandletDocument(QFileInfo(name).suffix())) {
        name += QLatin1Char('.') + extension;
    }
    if (existsIn(folder, name)) {
        const double seconds = double(referenceDate().msecsTo(now)) / 1000.0;
        // One day after the reference date, "report.pdf" becomes "wx_86400_report.pdf", and if
        // that is taken too, "wx_86400_report_2.pdf".
        name = PrintfFormat::format(kTakenNameFormat, {seconds, name});
        if (existsIn(folder, name)) {
            name = freeNumberedName(folder, name);
        }
    }
    return name;
}

bool ReceivedDocument::write(const QString& folder, const QString& name, const QByteArray& data) {
    if (!platform::Paths::ensureDirectory(folder)) {
        return false;
    }
    const std::optional<QString> path = platform::Paths::safeJoin(folder, name);
    // Checked here again, because the name may come from a caller that did not use targetName.
    if (!path || !platform::Paths::isInside(folder, *path)) {
        return false;
    }
    QSaveFile file(*path);
    // QSaveFile writes to a temporary file until commit, so a failed or short write leaves an
    // existing file as it was.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}
