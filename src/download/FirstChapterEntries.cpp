/*
 * Finds the entries to unpack first by following the EPUB's own chain: the container names the
 * package document, whose manifest maps ids to paths and whose spine gives the first id, and that
 * chapter's markup names further files. Each link is read whole into memory, and each relative
 * address is turned into an entry name. A break before the chapter is known gives no result, while
 * an unreadable chapter merely adds nothing more. The reads move the archive's current entry, so a
 * caller walking the archive must position it again.
 */
#include "download/FirstChapterEntries.h"

#include <QtCore/QDir>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <QtCore/QXmlStreamReader>

#include <minizip/unzip.h>

namespace {

constexpr char kMimetypeEntry[] = "mimetype";
constexpr char kContainerEntry[] = "META-INF/container.xml";
// The package document and the first chapter are read whole to find what they name; larger
// ones are unpacked in the archive's order with the rest.
constexpr qint64 kLargestReadEntry = 8 * 1024 * 1024;

// The bytes of the entry `name`; none when there is none, or it is too large or unreadable.
std::optional<QByteArray> entryBytes(unzFile zip, const QString& name) {
    // The 1 asks minizip for a case-sensitive match.
    if (unzLocateFile(zip, name.toUtf8().constData(), 1) != UNZ_OK) {
        return std::nullopt;
    }
    unz_file_info64 info{};
    // The size is tested before the entry is opened and the buffer made, so an early return leaves
    // nothing open. An entry of exactly 8 MiB still passes.
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.uncompressed_size > quint64(kLargestReadEntry) || unzOpenCurrentFile(zip) != UNZ_OK) {
        return std::nullopt;
    }
    QByteArray bytes(qsizetype(info.uncompressed_size), Qt::Uninitialized);
    const int read =
        bytes.isEmpty() ? 0 : unzReadCurrentFile(zip, bytes.data(), unsigned(bytes.size()));
    const int closed = unzCloseCurrentFile(zip);
    // Closing reports a checksum mismatch once an entry was read to its end, so damaged bytes are
    // refused as well as short reads.
    if (read != bytes.size() || closed != UNZ_OK) {
        return std::nullopt;
    }
    return bytes;
}

// `href` (percent-encoded, relative to the folder `base` of the archive) as an entry name;
// empty for an address elsewhere.
QString entryOf(const QString& base, const QString& href) {
    const QUrl url(href);
    if (href.isEmpty() || href.startsWith(u'#') || !url.scheme().isEmpty()) {
        return {};
    }
    // Only the path counts, without query or fragment: "Text/a%20b.xhtml#p2" below "OEBPS" ends as
    // "OEBPS/Text/a b.xhtml".
    const QString path = QUrl::fromPercentEncoding(url.path().toUtf8());
    if (path.isEmpty() || path.startsWith(u'/')) {
        return {};
    }
    // Dots are resolved first: "../Images/a.png" from "OEBPS/Text" becomes "OEBPS/Images/a.png".
    // What still begins with "../" climbs out of the archive and is dropped.
    const QString joined = QDir::cleanPath(base.isEmpty() ? path : base + u'/' + path);
    return joined.startsWith(QLatin1String("../")) ? QString() : joined;
}

// "OEBPS/content.opf" gives "OEBPS"; an entry without a slash gives an empty folder, which entryOf
// takes as the archive's root.
QString folderOf(const QString& entry) {
    const qsizetype slash = entry.lastIndexOf(u'/');
    return slash < 0 ? QString() : entry.left(slash);
}

// The suffix test catches faces listed under a general media type, and "nav" must be a whole word
// of the properties. Pictures do not pass here; they come in only when the first chapter names
// them.
bool isNeededResource(const QString& mediaType, const QString& properties, const QString& href) {
    const QString type = mediaType.toLower();
    const QString suffix = href.section(u'.', -1).toLower();
    return type == u"text/css" || type == u"application/x-dtbncx+xml" || type.contains(u"font") ||
           type == u"application/xhtml+xml" || type == u"text/html" ||
           properties.split(u' ', Qt::SkipEmptyParts).contains(QLatin1String("nav")) ||
           suffix == u"ttf" || suffix == u"otf" || suffix == u"woff" || suffix == u"woff2";
}

} // namespace

namespace FirstChapterEntries {

std::optional<QSet<QString>> of(void* archive) {
    const auto zip = static_cast<unzFile>(archive);
    const std::optional<QByteArray> container = entryBytes(zip, QLatin1String(kContainerEntry));
    if (!container) {
        return std::nullopt;
    }
    static const QRegularExpression fullPath(QStringLiteral("full-path\\s*=\\s*[\"']([^\"']+)"));
    const QRegularExpressionMatch match = fullPath.match(QString::fromUtf8(*container));
    const QString package = match.hasMatch() ? QDir::cleanPath(match.captured(1)) : QString();
    const std::optional<QByteArray> opf =
        package.isEmpty() ? std::nullopt : entryBytes(zip, package);
    if (!opf) {
        return std::nullopt;
    }
    QSet<QString> entries{QLatin1String(kMimetypeEntry), QLatin1String(kContainerEntry), package};
    const QString base = folderOf(package);
    QHash<QString, QString> hrefs;
    QString firstId;
    QXmlStreamReader reader(*opf);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const auto attributes = reader.attributes();
        if (reader.name() == u"item") {
            const QString href = entryOf(base, attributes.value(QLatin1String("href")).toString());
            if (href.isEmpty()) {
                continue;
            }
            hrefs.insert(attributes.value(QLatin1String("id")).toString(), href);
            if (isNeededResource(attributes.value(QLatin1String("media-type")).toString(),
                                 attributes.value(QLatin1String("properties")).toString(), href)) {
                entries.insert(href);
            }
        } else if (reader.name() == u"itemref" && firstId.isNull()) {
            firstId = attributes.value(QLatin1String("idref")).toString();
        }
    }
    // Looked up after the loop, so the order of manifest and spine does not matter. An XML error
    // ends the loop early, and whatever was read before it is still used.
    const QString first = hrefs.value(firstId);
    if (first.isEmpty()) {
        return std::nullopt;
    }
    entries.insert(first);
    // What the first chapter names: its pictures (and style sheets, already in).
    if (const std::optional<QByteArray> chapter = entryBytes(zip, first)) {
        // The match stops at a "#", so "notes.xhtml#n1" gives "notes.xhtml". As no word boundary
        // is asked for, the xlink:href of an SVG picture matches too.
        static const QRegularExpression named(
            QStringLiteral("(?:src|href)\\s*=\\s*[\"']([^\"'#]+)"));
        const QString text = QString::fromUtf8(*chapter);
        for (auto it = named.globalMatch(text); it.hasNext();) {
            if (const QString entry = entryOf(folderOf(first), it.next().captured(1));
                !entry.isEmpty()) {
                // Names are not looked up in the archive, so the set may hold some it lacks.
                entries.insert(entry);
            }
        }
    }
    return entries;
}

} // namespace FirstChapterEntries
