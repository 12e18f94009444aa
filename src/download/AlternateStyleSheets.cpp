#include "download/AlternateStyleSheets.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QUrl>

namespace {

// A head long enough for any real document; the links of one longer than this are not read.
constexpr qint64 kHeadBytes = 256 * 1024;

QString resolved(const QString& folder, const QString& href) {
    const QString path = QUrl::fromPercentEncoding(href.section(u'#', 0, 0).toUtf8());
    return QDir::cleanPath(QDir(folder).filePath(path));
}

QString attributeValue(const QString& tag, const QString& name) {
    static const QRegularExpression attribute(QStringLiteral(
        R"re(([A-Za-z_:][-A-Za-z0-9_:.]*)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))re"));
    for (auto it = attribute.globalMatch(tag); it.hasNext();) {
        const auto match = it.next();
        if (match.captured(1).compare(name, Qt::CaseInsensitive) == 0) {
            for (int group = 2; group <= 4; ++group) {
                if (match.capturedStart(group) >= 0) {
                    return match.captured(group);
                }
            }
        }
    }
    return {};
}

} // namespace

AlternateStyleSheets::Links AlternateStyleSheets::styleSheetLinks(const QByteArray& markup,
                                                                  const QString& documentFolder) {
    Links links;
    qsizetype end = markup.indexOf("<body");
    if (end < 0) {
        end = markup.indexOf("<BODY");
    }
    QString head = QString::fromUtf8(end < 0 ? markup : markup.left(end));
    // A link inside a comment names nothing.
    static const QRegularExpression comment(QStringLiteral("<!--.*?(-->|$)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    head.remove(comment);
    static const QRegularExpression linkTag(QStringLiteral(R"(<link\b[^>]*>)"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (auto it = linkTag.globalMatch(head); it.hasNext();) {
        const QString tag = it.next().captured(0);
        const QStringList rel =
            attributeValue(tag, QStringLiteral("rel")).toLower().split(u' ', Qt::SkipEmptyParts);
        const QString href = attributeValue(tag, QStringLiteral("href"));
        if (!rel.contains(QStringLiteral("stylesheet")) || href.isEmpty()) {
            continue;
        }
        (rel.contains(QStringLiteral("alternate")) ? links.alternate : links.plain)
            << resolved(documentFolder, href);
    }
    return links;
}

QStringList AlternateStyleSheets::withoutAlternates(const QStringList& sheets,
                                                    const QString& packageFolder,
                                                    const QStringList& documents) {
    QSet<QString> plain;
    QSet<QString> alternate;
    for (const QString& document : documents) {
        const QString path = resolved(packageFolder, document);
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
