#include "download/AlternateStyleSheets.h"

#include "epub/layout/KXScanner.h"
#include "epub/layout/NSScannerHTML.h"
#include "platform/core/Paths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QUrl>

namespace {

// A head long enough for any real document; the links of one longer than this are not read.
constexpr qint64 kHeadBytes = 256 * 1024;

QString resolved(const QString& folder, const QString& href) {
    const QString path = QUrl::fromPercentEncoding(href.section(u'#', 0, 0).toUtf8());
    return QDir::cleanPath(QDir(folder).filePath(path));
}

} // namespace

AlternateStyleSheets::Links AlternateStyleSheets::styleSheetLinks(const QByteArray& markup,
                                                                  const QString& documentFolder) {
    Links links;
    const QString stylesheet = QStringLiteral("stylesheet");
    const QString opening = QStringLiteral("<");
    KXScanner scanner(QString::fromUtf8(markup));
    while (!scanner.isAtEnd()) {
        scanner.scanUpToString(opening);
        const qsizetype at = scanner.scanLocation();
        QString tag;
        QVariantMap attributes;
        bool isOpen = false;
        if (!NSScannerHTML::scanHTMLTag(scanner, &tag, &attributes, &isOpen, nullptr)) {
            scanner.setScanLocation(at + 1);
            continue;
        }
        if (tag == u"body") {
            break;
        }
        // Comments come back as a tag of their own, so a link inside one names nothing.
        if (tag != u"link" || !isOpen) {
            continue;
        }
        const QStringList rel = attributes.value(QStringLiteral("rel"))
                                    .toString()
                                    .toLower()
                                    .split(u' ', Qt::SkipEmptyParts);
        const QString href = attributes.value(QStringLiteral("href")).toString();
        if (!rel.contains(stylesheet) || href.isEmpty()) {
            continue;
        }
        (rel.contains(QStringLiteral("alternate")) ? links.alternate : links.plain)
            << resolved(documentFolder, href);
    }
    return links;
}

QStringList AlternateStyleSheets::withoutAlternates(const QStringList& sheets,
                                                    const QString& packageFolder,
                                                    const QStringList& documents,
                                                    const QString& bookFolder) {
    QSet<QString> plain;
    QSet<QString> alternate;
    for (const QString& document : documents) {
        const QString path = resolved(packageFolder, document);
        // A document the package names outside the book (through "..", an absolute path or a
        // link) is never read, nor anything but a regular file: a pipe or a device would block
        // the read or never end it.
        if (!platform::Paths::isInside(bookFolder, path) || !QFileInfo(path).isFile()) {
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const Links links = styleSheetLinks(file.read(kHeadBytes), QFileInfo(path).path());
        for (const QString& sheet : links.plain) {
            plain.insert(sheet);
        }
        for (const QString& sheet : links.alternate) {
            alternate.insert(sheet);
        }
    }
    if (alternate.isEmpty()) {
        return sheets;
    }
    QStringList kept;
    for (const QString& sheet : sheets) {
        const QString path = resolved(packageFolder, sheet);
        if (!alternate.contains(path) || plain.contains(path)) {
            kept << sheet;
        }
    }
    return kept;
}
