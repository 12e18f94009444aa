/*
 * Reads a book's details in two hops through a zip: the container file gives the path of the
 * package document, and that document's Dublin Core elements fill the result. Both entries are
 * copied into memory before the archive is closed, so the package document is parsed without an
 * open handle. A hop that fails leaves the next one nothing, and a single check after closing
 * covers them all.
 */
#include "tools/store-server/EpubInfo.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QXmlStreamReader>

#include <unzip.h>

namespace storeserver {

namespace {

// The container file and the package document are small; anything larger is not one.
constexpr qint64 kMaxEntry = 1024 * 1024;

// Leaves the archive open for the caller but moves its current entry. The size is tested before
// the entry is opened and the buffer allocated, so the early return has nothing to close.
std::optional<QByteArray> readEntry(unzFile zip, const QString& name) {
    if (unzLocateFile(zip, name.toUtf8().constData(), 1) != UNZ_OK) {
        return std::nullopt;
    }
    unz_file_info info{};
    if (unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        qint64(info.uncompressed_size) > kMaxEntry || unzOpenCurrentFile(zip) != UNZ_OK) {
        return std::nullopt;
    }
    QByteArray data(qsizetype(info.uncompressed_size), '\0');
    // minizip reports a read error as a negative number, so comparing with the expected size
    // catches errors and short reads alike. An empty entry counts as 0 of 0 bytes.
    const int read =
        data.isEmpty() ? 0 : unzReadCurrentFile(zip, data.data(), unsigned(data.size()));
    const bool closed = unzCloseCurrentFile(zip) == UNZ_OK; // checks the CRC
    if (read != data.size() || !closed) {
        return std::nullopt;
    }
    return data;
}

// The first rootfile element wins; without one, or without its path attribute, the result is empty
// and the caller stops there.
QString packagePath(const QByteArray& container) {
    QXmlStreamReader xml(container);
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.name() == QLatin1String("rootfile")) {
            return xml.attributes().value(QLatin1String("full-path")).toString();
        }
    }
    return {};
}

} // namespace

std::optional<EpubInfo> EpubInfo::read(const QString& path) {
    unzFile zip = unzOpen(QFile::encodeName(path).constData());
    if (!zip) {
        return std::nullopt;
    }
    const auto container = readEntry(zip, QStringLiteral("META-INF/container.xml"));
    const QString opfPath = container ? packagePath(*container) : QString();
    const auto opf = opfPath.isEmpty() ? std::nullopt : readEntry(zip, opfPath);
    unzClose(zip);
    if (!opf) {
        return std::nullopt;
    }
    EpubInfo info;
    QXmlStreamReader xml(*opf);
    while (!xml.atEnd() && !xml.hasError()) {
        // Matching the namespace address instead of the prefix accepts documents that bind it to
        // something other than "dc".
        if (xml.readNext() != QXmlStreamReader::StartElement ||
            xml.namespaceUri() != QLatin1String("http://purl.org/dc/elements/1.1/")) {
            continue;
        }
        const auto name = xml.name();
        QString* field = name == QLatin1String("title")      ? &info.title
                         : name == QLatin1String("creator")  ? &info.author
                         : name == QLatin1String("language") ? &info.language
                                                             : nullptr;
        // The first non-empty value stays: with creators "A" and "B" the author is "A", while an
        // empty first title lets a later one fill the field.
        if (field && field->isEmpty()) {
            *field = xml.readElementText(QXmlStreamReader::SkipChildElements).simplified();
        }
    }
    if (info.title.isEmpty()) {
        return std::nullopt;
    }
    return info;
}

} // namespace storeserver
