#pragma once
// Writes small zip archives for the unpacking tests: named entries with their bytes, and
// entries marked as Unix symbolic links; plus EPUB archives from a few files.

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <minizip/zip.h>

#include <utility>
#include <vector>

namespace ziptest {

struct Entry {
    QByteArray name;
    QByteArray data;
    bool symbolicLink = false;
};

inline bool writeZip(const QString& path, const std::vector<Entry>& entries) {
    QDir().mkpath(QFileInfo(path).path());
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip) {
        return false;
    }
    bool ok = true;
    for (const Entry& entry : entries) {
        zip_fileinfo info{};
        uLong madeBy = 0;
        if (entry.symbolicLink) {
            madeBy = 3u << 8; // made on Unix, so the mode in the external attributes counts
            info.external_fa = (0120777ul << 16);
        }
        ok = ok &&
             zipOpenNewFileInZip4_64(zip, entry.name.constData(), &info, nullptr, 0, nullptr, 0,
                                     nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS,
                                     DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, madeBy, 0,
                                     0) == ZIP_OK &&
             zipWriteInFileInZip(zip, entry.data.constData(),
                                 static_cast<unsigned>(entry.data.size())) == ZIP_OK &&
             zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// Writes one entry whose stored bytes are `stored` as they are (taken as deflated data) and
// whose header declares `declaredSize` unpacked bytes: an archive that lies about its sizes.
inline bool writeRawEntryZip(const QString& path, const QByteArray& name, const QByteArray& stored,
                             quint64 declaredSize) {
    QDir().mkpath(QFileInfo(path).path());
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip) {
        return false;
    }
    const zip_fileinfo info{};
    const bool ok =
        zipOpenNewFileInZip2_64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1, 1) == ZIP_OK &&
        zipWriteInFileInZip(zip, stored.constData(), static_cast<unsigned>(stored.size())) ==
            ZIP_OK &&
        zipCloseFileInZipRaw64(zip, declaredSize, 0) == ZIP_OK;
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

inline QByteArray containerXml(const QByteArray& fullPath) {
    return "<?xml version=\"1.0\"?>\n"
           "<container version=\"1.0\" "
           "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
           "<rootfiles><rootfile full-path=\"" +
           fullPath + "\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>";
}

// A package document with the default OPF namespace; `manifest` holds the item elements.
inline QByteArray packageXml(const QByteArray& manifest, const QByteArray& metadataExtra = {}) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\">"
           "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
           "<dc:title>A Title</dc:title><dc:creator>Someone</dc:creator>" +
           metadataExtra + "</metadata><manifest>" + manifest +
           "<item id=\"c1\" href=\"c1.xhtml\" media-type=\"application/xhtml+xml\"/>"
           "</manifest><spine><itemref idref=\"c1\"/></spine></package>";
}

// A small well-formed EPUB with its package at OEBPS/content.opf.
inline std::vector<Entry> epubEntries(const QByteArray& manifest = {}) {
    return {
        {"mimetype", "application/epub+zip"},
        {"META-INF/container.xml", containerXml("OEBPS/content.opf")},
        {"OEBPS/content.opf", packageXml(manifest)},
        {"OEBPS/c1.xhtml", "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>Hi</p>"
                           "</body></html>"},
    };
}

// An EPUB book titled `title` with one chapter per body (files and idrefs `idPrefix` 0, 1, ...
// under OEBPS) and, when asked, a small dark blue cover picture named in its metadata.
inline std::vector<Entry> epubBookEntries(const QByteArray& title, const QStringList& bodies,
                                          bool cover, const QByteArray& idPrefix = "c") {
    QByteArray manifest;
    QByteArray spine;
    QByteArray coverMeta;
    std::vector<Entry> entries = {
        {"mimetype", "application/epub+zip"},
        {"META-INF/container.xml", containerXml("OEBPS/content.opf")},
    };
    if (cover) {
        QImage picture(60, 90, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        entries.push_back({"OEBPS/cover.png", png});
        manifest += "<item id=\"cover-img\" href=\"cover.png\" media-type=\"image/png\"/>";
        coverMeta = "<meta name=\"cover\" content=\"cover-img\"/>";
    }
    for (qsizetype c = 0; c < bodies.size(); ++c) {
        const QByteArray id = idPrefix + QByteArray::number(c);
        manifest += "<item id=\"" + id + "\" href=\"" + id +
                    ".xhtml\" media-type=\"application/xhtml+xml\"/>";
        spine += "<itemref idref=\"" + id + "\"/>";
        entries.push_back(
            {"OEBPS/" + id + ".xhtml", "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>" +
                                           bodies[c].toUtf8() + "</body></html>"});
    }
    entries.push_back(
        {"OEBPS/content.opf", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><package "
                              "xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\"><metadata "
                              "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>" +
                                  title + "</dc:title><dc:language>en</dc:language>" + coverMeta +
                                  "</metadata><manifest>" + manifest + "</manifest><spine>" +
                                  spine + "</spine></package>"});
    return entries;
}

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
}

} // namespace ziptest
