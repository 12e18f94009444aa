/*
 * Builds the audiobook EPUB from fixed documents and two generated MP3 tracks, and keeps the
 * catalogue's copy of it on disk. write packs everything into a zip at a given path.
 * writeCatalogueCopy decides whether a new copy is needed, has write fill a temporary file,
 * renames it into place, then records the origin beside it and the file name in the books table.
 * The documents refer to each other by file name and element id, so those strings must change
 * together.
 */
#include "tools/store-server/AudiobookEpub.h"

#include "tools/store-server/MediaTone.h"
#include "tools/store-server/ServerContext.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/ZipWriter.h"

#include "platform/core/StoredFile.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <filesystem>
#include <system_error>

namespace storeserver {

namespace {

// A reader opens this entry to find the package, so full-path has to equal the name write gives
// the content.opf entry.
constexpr char kContainer[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
    "  <rootfiles><rootfile full-path=\"OEBPS/content.opf\" "
    "media-type=\"application/oebps-package+xml\"/></rootfiles>\n"
    "</container>\n";

// Hrefs resolve against OEBPS/, where write stores the entries. The spine holds the poem alone,
// which keeps the play list out of the reading order; the binding names it by its manifest id,
// "playlist". The third track has no item because its audio is not in the archive.
constexpr char kPackage[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" unique-identifier=\"uid\">\n"
    "  <metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
    "    <dc:identifier id=\"uid\">zozuru-seed-audiobook</dc:identifier>\n"
    "    <dc:title>春晓（有声版）</dc:title>\n"
    "    <dc:creator>孟浩然</dc:creator>\n"
    "    <dc:language>zh-CN</dc:language>\n"
    "    <meta property=\"dcterms:modified\">2026-01-01T00:00:00Z</meta>\n"
    "  </metadata>\n"
    "  <manifest>\n"
    "    <item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" "
    "properties=\"nav\"/>\n"
    "    <item id=\"poem\" href=\"poem.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
    "    <item id=\"playlist\" href=\"playlist.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
    "    <item id=\"track1\" href=\"audio/track1.mp3\" media-type=\"audio/mpeg\"/>\n"
    "    <item id=\"track2\" href=\"audio/track2.mp3\" media-type=\"audio/mpeg\"/>\n"
    "  </manifest>\n"
    "  <spine><itemref idref=\"poem\"/></spine>\n"
    "  <bindings><mediaType media-type=\"audio/mpeg\" handler=\"playlist\"/></bindings>\n"
    "</package>\n";

constexpr char kNavigation[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\">\n"
    "<head><title>目录</title></head><body>\n"
    "<nav epub:type=\"toc\"><ol><li><a href=\"poem.xhtml\">春晓</a></li></ol></nav>\n"
    "</body></html>\n";

// The poem, a speaker link before each part naming its track.
constexpr char kPoem[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>春晓</title></head><body>\n"
    "<h1>春晓</h1>\n"
    "<p id=\"part1\"><a class=\"rx-audio-playcontrol\" href=\"playlist.xhtml#track1\">"
    "<img src=\"icon_audiobooks.png\" alt=\"\"/></a>春眠不觉晓，处处闻啼鸟。</p>\n"
    "<p id=\"part2\"><a class=\"rx-audio-playcontrol\" href=\"playlist.xhtml#track2\">"
    "<img src=\"icon_audiobooks.png\" alt=\"\"/></a>夜来风雨声，花落知多少。</p>\n"
    "<p id=\"part3\"><a class=\"rx-audio-playcontrol\" href=\"playlist.xhtml#track3\">"
    "<img src=\"icon_audiobooks.png\" alt=\"\"/></a>全诗吟诵（需下载）。</p>\n"
    "</body></html>\n";

// Fills one play-list entry. The id is the target of the poem's speaker link and part leads back
// to the paragraph, so track1 pairs with part1. The multi-argument arg substitutes in one pass, so
// a percent sign in an origin is not taken for a placeholder. Only source is escaped; the other
// arguments must already be valid markup.
QByteArray trackEntry(const char* id, const char* title, const char* part, const QString& source) {
    return QStringLiteral("<div id=\"%1\"><p class=\"track-title\">%2</p>"
                          "<p class=\"track-author\">zozuru 朗读</p>"
                          "<p class=\"track-link\"><a class=\"track-link\" href=\"poem.xhtml#%3\">"
                          "%2</a></p><audio src=\"%4\"/></div>\n")
        .arg(QString::fromLatin1(id), QString::fromUtf8(title), QString::fromLatin1(part),
             source.toHtmlEscaped())
        .toUtf8();
}

// The first two sources are relative to OEBPS/playlist.xhtml and so reach the packed MP3 entries,
// while the third is absolute and ties the finished book to one origin.
QByteArray playList(const QString& origin) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>曲目</title></head><body>\n"
           "<div class=\"rx-audio-play-list\">\n" +
           trackEntry("track1", "春眠不觉晓", "part1", QStringLiteral("audio/track1.mp3")) +
           trackEntry("track2", "夜来风雨声", "part2", QStringLiteral("audio/track2.mp3")) +
           trackEntry("track3", "全诗吟诵", "part3",
                      origin + QStringLiteral("/media/") +
                          QString::fromLatin1(AudiobookEpub::kServerTrack)) +
           "</div>\n</body></html>\n";
}

} // namespace

bool AudiobookEpub::write(const QString& path, const QString& origin) {
    const QByteArray first = MediaTone::mp3(3, 392);
    const QByteArray second = MediaTone::mp3(5, 440);
    // Checked before the archive is opened, so missing audio returns false without touching path.
    if (first.isEmpty() || second.isEmpty()) {
        return false;
    }
    ZipWriter zip(path);
    // The mimetype entry comes first and uncompressed, so readers can sniff the type.
    const bool ok = zip.add("mimetype", "application/epub+zip", false) &&
                    zip.add("META-INF/container.xml", kContainer) &&
                    zip.add("OEBPS/content.opf", kPackage) &&
                    zip.add("OEBPS/nav.xhtml", kNavigation) && zip.add("OEBPS/poem.xhtml", kPoem) &&
                    zip.add("OEBPS/playlist.xhtml", playList(origin)) &&
                    zip.add("OEBPS/audio/track1.mp3", first, false) &&
                    zip.add("OEBPS/audio/track2.mp3", second, false);
    // close comes first so that it runs even after a failed add; with the operands swapped, a
    // false ok would skip it.
    return zip.close() && ok;
}

bool AudiobookEpub::writeCatalogueCopy(ServerContext& context, qint64 bookId,
                                       const QString& origin) {
    // Both the id and the seed key must match, so another book counts 0 and returns true with
    // nothing written.
    const qint64 listed =
        context.store.integer(QStringLiteral("SELECT COUNT(*) FROM store_books"
                                             " WHERE book_id = ? AND seed_key = ?"),
                              {bookId, QString::fromLatin1(kCatalogueKey)});
    if (listed == 0) {
        return true;
    }
    // Book 12 gets 12.epub, with 12.epub.origin and, during writing, 12.epub.part next to it.
    const QString name = QStringLiteral("%1.epub").arg(bookId);
    const QString path = QDir(context.folders.epubs()).filePath(name);
    // The origin the file names is kept beside it: a request on another origin (the plain
    // port, another host name) gets a book whose server track it can reach.
    const QString originPath = path + QStringLiteral(".origin");
    // A missing note reads as empty, which differs from a real origin, so a book without one is
    // written again.
    if (QFile::exists(path) &&
        platform::StoredFile::read(originPath, nullptr).value_or(QByteArray()) == origin.toUtf8()) {
        return true;
    }
    QDir().mkpath(context.folders.epubs());
    // Same folder as the final name, since a rename replaces in one step only within one file
    // system.
    const QString incoming = path + QStringLiteral(".part");
    // Replaced in one step, so a download running meanwhile reads one whole file or the other.
    std::error_code error;
    if (write(incoming, origin)) {
        std::filesystem::rename(QFile::encodeName(incoming).constData(),
                                QFile::encodeName(path).constData(), error);
    } else {
        // A failed write gives no system error, so a generic one leads into the shared cleanup
        // below.
        error = std::make_error_code(std::errc::io_error);
    }
    if (error) {
        QFile::remove(incoming);
        return false;
    }
    return platform::StoredFile::writeAtomically(origin.toUtf8(), originPath, nullptr) &&
           context.store
               .run(QStringLiteral("UPDATE books SET epub_file = ? WHERE id = ?"), {name, bookId})
               .has_value();
}

} // namespace storeserver
