/*
 * Turns an EPUB archive into an unpacked folder and a database record, then reports the outcome on
 * the main queue. main() picks the folder, has unzipArchive() fill it, and calls parseEpubInfo(),
 * which finds the package document through unzippedDirPath_, so that field must be set first. A
 * store book can pass through parseEpubInfo() twice: once its first chapter is in place, and again
 * when the rest is. The suffixes of the staging folder and the unfinished mark are how
 * removeUnfinishedUnpacking() later knows leftovers. Cancellation is polled between steps, and a
 * cancelled job announces no end.
 */
#include "download/AsyUnzipEpubOperation.h"

#include "data/BookModel.h"
#include "data/RXDBManager.h"
#include "download/AlternateStyleSheets.h"
#include "download/EpubUnZipperManager.h"
#include "download/FirstChapterEntries.h"
#include "epub/UnpackingFolders.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "util/FileMD5Hash.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QStorageInfo>
#include <QtCore/QStringDecoder>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <minizip/unzip.h>

#include <cstring>
#include <vector>

namespace {

constexpr char kContainerPath[] = "META-INF/container.xml";
// The [1] counts within each element, not over the whole document, so a container with several
// root files yields several nodes; parseManifestFile() takes the first.
constexpr char kFullPathQuery[] = "//@full-path[1]";
constexpr char kCoverMetaQuery[] = "//*[@name='cover']";
constexpr char kCoverIdQueryFormat[] = "//*[@id=%1]";
// Tried from top to bottom after the cover named by the package's metadata, so the order is the
// priority. A row holds 31 characters and the terminator; a longer query needs a wider array.
constexpr char kCoverFallbackQueries[][32] = {
    "//*[@properties='cover-image']",
    "//*[@id='cover.jpg']",
    "//*[@id='cover-image']",
    "//*[@id='cover']",
};
constexpr char kStyleSheetQuery[] = "//*[@media-type='text/css']";
constexpr char kDocumentQuery[] =
    "//*[@media-type='application/xhtml+xml' or @media-type='text/html']";
// The prefix must be registered before this is evaluated, or the evaluation fails and evaluate()
// returns no nodes; namespaceMap() makes sure "dc" is there.
constexpr char kTitleQuery[] = "//dc:title";
constexpr char kCreatorQuery[] = "//dc:creator";
constexpr char kSameFolder[] = "./";
// Where an archive is unpacked before it takes the folder's name, so a failure midway never
// leaves a half-filled folder under that name.
constexpr char kStagingSuffix[] = ".unzipping";
// Beside a folder that took its name with its first chapter, until the rest of it is in.
constexpr char kUnfinishedSuffix[] = ".unfinished";
// Nothing is fetched over the network for a document, and parse errors are not printed; text that
// is not well formed shows up only as a null document from parseXml().
constexpr int kXmlOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
constexpr qint64 kChunkSize = 64 * 1024;

// Zip external attributes: the Unix mode in the high half for archives made on Unix.
constexpr unsigned kMadeByUnix = 3;
constexpr unsigned kUnixFileTypeMask = 0170000;
constexpr unsigned kUnixSymbolicLink = 0120000;
constexpr unsigned long kUtf8NameFlag = 0x800;

struct XmlDocDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocDeleter>;

struct XPathContextDeleter {
    void operator()(xmlXPathContext* context) const { xmlXPathFreeContext(context); }
};
struct XPathObjectDeleter {
    void operator()(xmlXPathObject* object) const { xmlXPathFreeObject(object); }
};

struct UnzFileCloser {
    void operator()(void* file) const { unzClose(file); }
};

// The pointer borrows the bytes of its argument. With a temporary, as in evaluate(), it stays
// valid to the end of the full expression, so it may be passed to a call but not stored.
const xmlChar* xmlText(const QByteArray& bytes) {
    return reinterpret_cast<const xmlChar*>(bytes.constData());
}

QString fromXml(const xmlChar* text) {
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

XmlDocPtr parseXml(const QByteArray& bytes) {
    if (bytes.isEmpty()) {
        return nullptr;
    }
    return XmlDocPtr(xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), nullptr,
                                   nullptr, kXmlOptions));
}

// The nodes matching `query`, in document order; empty on an evaluation error.
std::vector<xmlNode*> evaluate(xmlDoc* doc, const QString& query,
                               const AsyUnzipEpubOperation::NamespaceMap& namespaces) {
    // The pointers refer to nodes owned by `doc`, so they outlive the XPath result freed here but
    // not the document. An attribute query puts attribute nodes in the list, which nodeText()
    // reads as well.
    std::vector<xmlNode*> nodes;
    if (!doc) {
        return nodes;
    }
    const std::unique_ptr<xmlXPathContext, XPathContextDeleter> context(xmlXPathNewContext(doc));
    if (!context) {
        return nodes;
    }
    for (auto it = namespaces.cbegin(); it != namespaces.cend(); ++it) {
        xmlXPathRegisterNs(context.get(), xmlText(it.key().toUtf8()), xmlText(it.value().toUtf8()));
    }
    const std::unique_ptr<xmlXPathObject, XPathObjectDeleter> result(
        xmlXPathEvalExpression(xmlText(query.toUtf8()), context.get()));
    if (!result || result->type != XPATH_NODESET || !result->nodesetval) {
        return nodes;
    }
    for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
        nodes.push_back(result->nodesetval->nodeTab[i]);
    }
    return nodes;
}

QString attribute(xmlNode* node, const char* name) {
    // xmlGetProp hands over a copy, which is freed once it has been converted. A missing attribute
    // gives null, which becomes an empty string, and callers treat it like an empty value.
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    const QString text = fromXml(value);
    xmlFree(value);
    return text;
}

// Joins the text of the node and its descendants, so a title with inner markup still comes out as
// one string; for an attribute node it is the attribute's value.
QString nodeText(xmlNode* node) {
    xmlChar* value = xmlNodeGetContent(node);
    const QString text = fromXml(value);
    xmlFree(value);
    return text;
}

// An XPath 1.0 string literal of any text: quotes that cannot clash with the text, or a
// concat() of pieces when it holds both kinds.
QString xpathLiteral(const QString& text) {
    if (!text.contains(u'\'')) {
        return u'\'' + text + u'\'';
    }
    if (!text.contains(u'"')) {
        return u'"' + text + u'"';
    }
    // For a'b"c the split at the apostrophe gives a and b"c, and the result is concat('a', "'",
    // 'b"c'). The text holds an apostrophe here, so there are at least two pieces.
    QStringList pieces;
    for (const QString& part : text.split(u'\'')) {
        pieces << u'\'' + part + u'\'';
    }
    return QStringLiteral("concat(") + pieces.join(QStringLiteral(", \"'\", ")) + u')';
}

// The lower-case extension of the last path component, "" when it has none.
QString extensionOf(const QString& href) {
    // Cutting to the last component first keeps a dot in a folder name out of it: "v1.2/cover"
    // gives "", not "2/cover".
    const QString name = href.section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString entryName(const QByteArray& raw, unsigned long flags) {
    if (flags & kUtf8NameFlag) {
        return QString::fromUtf8(raw);
    }
    // Without the flag the bytes are tried as UTF-8 first, since Latin-1 accepts any byte and
    // would hide a wrong guess. The bytes E9 74, for example, are not valid UTF-8 and become "ét".
    // Stateless makes a sequence cut off at the end count as an error.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion happens on assignment to a QString, so hasError() has to be asked afterwards.
    const QString decoded = utf8(raw);
    return utf8.hasError() ? QString::fromLatin1(raw) : decoded;
}

// The path an entry is written to inside `folder`, or none when the name is absolute or leaves
// the folder.
std::optional<QString> entryTarget(const QString& folder, QString name) {
    // Done before the checks, so that "\x" is seen as absolute and "..\x" as a step upwards.
    // "C:\x" is left to the drive pattern, since it does not start with a slash.
    name.replace(u'\\', u'/');
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (name.startsWith(u'/') || drive.match(name).hasMatch()) {
        return std::nullopt;
    }
    return platform::Paths::safeJoinRelative(folder, name);
}

bool extractCurrentEntry(unzFile zip, const QString& target, ZPOS64_T declaredSize) {
    // An archive need not list a folder before the files in it, or at all, so the parent is made
    // here for each file.
    if (!platform::Paths::ensureDirectory(QFileInfo(target).path())) {
        return false;
    }
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        return false;
    }
    QByteArray buffer(kChunkSize, Qt::Uninitialized);
    ZPOS64_T written = 0;
    bool ok = true;
    // An entry declared as 100,000 bytes is read as 65,536 and then 34,464 bytes, and a count of 0
    // ends the loop. The size is tested before the write, so a chunk that runs past the declared
    // size is not written at all.
    for (;;) {
        const int read = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(kChunkSize));
        if (read == 0) {
            break;
        }
        // A negative count is an error code; cast to the unsigned type it would become a huge
        // size, so it is not added.
        written += read > 0 ? static_cast<ZPOS64_T>(read) : 0;
        // A failed read, or more data than the entry declares (a forged size), ends it.
        if (read < 0 || written > declaredSize || out.write(buffer.constData(), read) != read) {
            ok = false;
            break;
        }
    }
    // Closing checks the CRC only of an entry read to its declared end, so a stream that
    // ends early is caught by its size.
    const int closed = unzCloseCurrentFile(zip);
    // QFile buffers its writes, so a full disk may show only at the flush. On false the partly
    // written file stays where it is; unzipArchive() removes the whole folder.
    return ok && written == declaredSize && closed == UNZ_OK && out.flush();
}

struct ZipEntry {
    QString name;
    ZPOS64_T size = 0;
    ZPOS64_T compressedSize = 0;
    bool isLink = false;
};

// The current entry's name and sizes as its header declares them.
std::optional<ZipEntry> currentEntry(unzFile zip) {
    // The header is asked for twice: first for the length of the name, then with a buffer of
    // exactly that size.
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        return std::nullopt;
    }
    QByteArray rawName(static_cast<qsizetype>(info.size_filename), Qt::Uninitialized);
    if (unzGetCurrentFileInfo64(zip, &info, rawName.data(), static_cast<uLong>(rawName.size()),
                                nullptr, 0, nullptr, 0) != UNZ_OK) {
        return std::nullopt;
    }
    ZipEntry entry;
    entry.name = entryName(rawName, info.flag);
    entry.size = info.uncompressed_size;
    entry.compressedSize = info.compressed_size;
    // The high byte of the version names the system the archive was made on, and the mode is read
    // only for Unix. A link with mode 0120777 masks to 0120000, while a plain file with 0100644
    // masks to 0100000.
    entry.isLink = (info.version >> 8) == kMadeByUnix &&
                   ((info.external_fa >> 16) & kUnixFileTypeMask) == kUnixSymbolicLink;
    return entry;
}

// Reads every entry's header before anything is written: the archive fits when no two entries
// share a name (the last copy would silently win), no large entry claims an implausible
// compression ratio (a small file that unpacks to gigabytes), and the declared sizes add up to
// no more than `maxBytes` nor the free space where `staging` lies. Each entry is then held to
// its declared size while it is written, so the check bounds what unpacking writes.
bool archiveFits(unzFile zip, const QString& staging, qint64 maxBytes) {
    QSet<QString> names;
    ZPOS64_T total = 0;
    // A negative limit becomes 0 first; cast directly, it would turn into an enormous unsigned
    // one.
    const ZPOS64_T limit = ZPOS64_T(std::max<qint64>(maxBytes, 0));
    int status = unzGoToFirstFile(zip);
    while (status == UNZ_OK) {
        const auto entry = currentEntry(zip);
        if (!entry) {
            return false;
        }
        QString key = entry->name;
        // Compared with the slashes entryTarget() will use, so "a\b" and "a/b" count as one name,
        // as they would land in the same file.
        key.replace(u'\\', u'/');
        if (names.contains(key)) {
            return false;
        }
        names.insert(key);
        // The division drops the remainder: 2,000,000 bytes from 1,999 give 1000 and pass, from
        // 1,998 they give 1001 and are refused. A compressed size of 0 is taken as 1 to avoid
        // dividing by zero.
        if (entry->size > AsyUnzipEpubOperation::kRatioCheckedEntryBytes &&
            entry->size / std::max<ZPOS64_T>(entry->compressedSize, 1) >
                AsyUnzipEpubOperation::kMaxCompressionRatio) {
            return false;
        }
        total += entry->size;
        if (total > limit) {
            return false;
        }
        status = unzGoToNextFile(zip);
    }
    // The loop also stops on a read error; only the end-of-list status shows that each entry was
    // examined.
    if (status != UNZ_END_OF_LIST_OF_FILE) {
        return false;
    }
    // When the volume or its free space is unknown, only `maxBytes` limits the total.
    // unzipArchive() makes the staging folder before this call, so there is a path whose volume
    // can be looked up.
    const QStorageInfo storage(staging);
    return !storage.isValid() || storage.bytesAvailable() < 0 ||
           total <= ZPOS64_T(storage.bytesAvailable());
}

} // namespace

std::shared_ptr<AsyUnzipEpubOperation>
AsyUnzipEpubOperation::initWithEpubFileNameEbookEntityID(const QString& epubFileName,
                                                         qint64 ebookEntityID) {
    auto op = std::make_shared<AsyUnzipEpubOperation>();
    op->epubFilePath_ = epubFileName;
    op->bookID_ = ebookEntityID;
    return op;
}

// destPath_ is not set here, and targetFolder() joins the document's folder to it, so
// setDestPath() must be called before the job runs.
std::shared_ptr<AsyUnzipEpubOperation>
AsyUnzipEpubOperation::initWithEpubFileNameDocID(const QString& epubFileName, qint64 docID) {
    auto op = std::make_shared<AsyUnzipEpubOperation>();
    op->isDocument_ = true;
    op->epubFilePath_ = epubFileName;
    op->docID_ = docID;
    op->book_ = std::make_shared<BookModel>();
    return op;
}

AsyUnzipEpubOperation::AsyUnzipEpubOperation() = default;
AsyUnzipEpubOperation::~AsyUnzipEpubOperation() = default;

QString AsyUnzipEpubOperation::targetFolder() const {
    if (isDocument_) {
        return platform::Paths::safeJoin(destPath_, RXDBManager::docUnzippedDirName(docID_))
            .value_or(QString());
    }
    // The folder sits beside the archive under its name without the extension; an archive
    // without one has no folder of its own (it would be the archive itself).
    const QFileInfo archive(epubFilePath_);
    const QString name = archive.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // "/books/a.b.epub" gives "/books/a.b". A name like ".epub" has its dot at 0 and is refused
    // too: nothing would be left of the name, and the result would be "/books/" itself, which
    // unzipArchive() clears before it starts.
    if (dot <= 0) {
        return {};
    }
    return archive.path() + u'/' + name.left(dot);
}

void AsyUnzipEpubOperation::main() {
    // 1.
    if (isCancelled()) {
        return;
    }
    // 2.
    auto& db = RXDBManager::sharedInstance();
    const bool unzipped =
        isDocument_ ? db.isDocumentUnzipped(docID_) : db.isUnzippedWithBookID(bookID_);
    if (unzipped) {
        // The item is on the disk already, yet the end is still announced, so observers get the
        // same answer as after a fresh unpacking.
        completeTask(0);
        return;
    }
    // 3. and 4. A book's first chapter is recorded and announced as soon as it is in place,
    // so that a reader waiting for the book opens it while the rest unpacks.
    const QString folder = targetFolder();
    // Left empty for a document, which makes unzipArchive() unpack in archive order without an
    // early announcement.
    std::function<void()> firstChapterReady;
    if (!isDocument_) {
        // `this` may be captured because unzipArchive() calls the function before it returns and
        // does not keep it.
        firstChapterReady = [this, folder] {
            unzippedDirPath_ = folder;
            // A package that cannot be read yet only holds back the early announcement; unpacking
            // goes on, and main() parses again at the end.
            if (parseEpubInfo(false)) {
                postFirstChapterReady();
            }
        };
    }
    if (folder.isEmpty() || !unzipArchive(
                                epubFilePath_, folder, [this] { return isCancelled(); },
                                kMaxUnpackedBytes, firstChapterReady)) {
        completeTask(1);
        return;
    }
    RXDBManager::addSkipBackupAttributeToItemAtURL(QUrl::fromLocalFile(folder));
    // 5.
    unzippedDirPath_ = folder;
    const bool parsed = parseEpubInfo();
    if (!parsed) {
        // A book that cannot be opened (or whose job was cancelled before it was recorded)
        // does not keep its unpacked copy on the disk.
        QDir(folder).removeRecursively();
    }
    completeTask(parsed ? 0 : 1);
}

bool AsyUnzipEpubOperation::unzipArchive(const QString& archivePath, const QString& folder,
                                         const std::function<bool()>& cancelled, qint64 maxBytes,
                                         const std::function<void()>& firstChapterReady) {
    // The old copy goes before the archive is opened, so callers must not count on it after a
    // failure.
    if (QFileInfo::exists(folder) && !QDir(folder).removeRecursively()) {
        return false;
    }
    const QString staging = folder + QString::fromLatin1(kStagingSuffix);
    const QString unfinished = folder + QString::fromLatin1(kUnfinishedSuffix);
    // Leftovers of a stopped run would otherwise mix with the new entries.
    QDir(staging).removeRecursively();
    QDir(unfinished).removeRecursively();
    if (!platform::Paths::ensureDirectory(staging)) {
        return false;
    }
    // Where the entries go: the staging folder, and the folder itself once the first
    // chapter's entries are in place.
    QString into = staging;
    // `into` is captured by reference, so this sees whether the folder has already taken its name.
    // From then on readers may be waiting for files, and end() has to be called as well. It
    // answers false so that callers can return it directly.
    const auto fail = [&staging, &unfinished, &folder, &into] {
        QDir(staging).removeRecursively();
        if (into == folder) {
            QDir(folder).removeRecursively();
            QDir(unfinished).removeRecursively();
            UnpackingFolders::shared().end(folder);
        }
        return false;
    };

    const std::unique_ptr<void, UnzFileCloser> zip(
        unzOpen64(QFile::encodeName(archivePath).constData()));
    if (!zip || !archiveFits(zip.get(), staging, maxBytes)) {
        return fail();
    }
    // The first chapter's entries go first when someone waits for them; without them the
    // archive is unpacked in its own order.
    const std::optional<QSet<QString>> first =
        firstChapterReady ? FirstChapterEntries::of(zip.get()) : std::nullopt;
    // Unpacks the entries `wanted` answers true for; `unpacked` is told each file written.
    const auto unpack = [&](const auto& wanted, const auto& unpacked) {
        // Each pass walks the archive from its first entry, wherever the previous walk stopped.
        // With a first chapter there are three passes: its entries, a listing that writes nothing,
        // and the rest.
        int status = unzGoToFirstFile(zip.get());
        while (status == UNZ_OK) {
            if (cancelled && cancelled()) {
                return false;
            }
            const auto entry = currentEntry(zip.get());
            if (!entry) {
                return false;
            }
            const auto target = entryTarget(into, entry->name);
            // Checked for entries not wanted in this pass too, so one bad name anywhere stops the
            // archive during the first pass, before the folder takes its name.
            if (entry->isLink || !target || entry->name.contains(QChar(0))) {
                return false;
            }
            if (wanted(*entry)) {
                if (entry->name.endsWith(u'/') || entry->name.endsWith(u'\\')) {
                    if (!platform::Paths::ensureDirectory(*target)) {
                        return false;
                    }
                } else if (!extractCurrentEntry(zip.get(), *target, entry->size)) {
                    return false;
                } else {
                    // The file is flushed and closed by now, so whoever is told of it can read it
                    // whole.
                    unpacked(*target);
                }
            }
            status = unzGoToNextFile(zip.get());
        }
        return status == UNZ_END_OF_LIST_OF_FILE;
    };
    // Names are compared with forward slashes and without "." steps: "OPS\.\ch1.xhtml" is looked
    // up as "OPS/ch1.xhtml".
    const auto isFirst = [&first](const ZipEntry& entry) {
        return first && first->contains(QDir::cleanPath(QString(entry.name).replace(u'\\', u'/')));
    };
    const auto nothing = [](const QString&) {};
    // When no first-chapter entries are given, `firstChapterReady` is not called at all and the
    // single pass at the end does the work.
    if (first) {
        if (!unpack(isFirst, nothing)) {
            return fail();
        }
        // The first chapter is in place: the folder takes its name, an empty folder beside it
        // marks it unfinished until the rest is in, and readers wait for the files to come.
        QSet<QString> pending;
        const bool listed = unpack(
            [&](const ZipEntry& entry) {
                if (!isFirst(entry) && !entry.name.endsWith(u'/')) {
                    // Built on `folder` rather than `into`, which is still the staging folder, so
                    // that the paths equal those the last pass hands to fileReady().
                    if (const auto target = entryTarget(folder, entry.name)) {
                        pending.insert(*target);
                    }
                }
                return false;
            },
            nothing);
        // The mark is made before the rename. In the other order, a run killed between the two
        // would leave a half-filled folder that nothing tells from a finished one.
        if (!listed || !platform::Paths::ensureDirectory(unfinished) ||
            !QDir().rename(staging, folder)) {
            return fail();
        }
        into = folder;
        // Registered before firstChapterReady(), so a reader that opens the book on that
        // announcement already finds the missing files listed as pending.
        UnpackingFolders::shared().begin(folder, pending);
        firstChapterReady();
        if (!unpack([&isFirst](const ZipEntry& entry) { return !isFirst(entry); },
                    [](const QString& path) { UnpackingFolders::shared().fileReady(path); })) {
            return fail();
        }
        QDir(unfinished).removeRecursively();
        UnpackingFolders::shared().end(folder);
        return true;
    }
    if (!unpack([](const ZipEntry&) { return true; }, nothing)) {
        return fail();
    }
    // The staging folder lies beside the target, so this only changes a name within one parent
    // folder, and the target appears with its contents complete.
    if (!QDir().rename(staging, folder)) {
        return fail();
    }
    return true;
}

void AsyUnzipEpubOperation::removeUnfinishedUnpacking(const QString& parent, int depth) {
    // Depth 1 looks at the direct subfolders of `parent` only. With 2, parent/a/x.unzipping is
    // found as well, but parent/a/b/x.unzipping is not.
    if (depth <= 0 || parent.isEmpty()) {
        return;
    }
    const QFileInfoList folders = QDir(parent).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot |
                                                             QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& folder : folders) {
        // A staging folder in use looks the same as an abandoned one, so this must not run while a
        // job is unpacking below `parent`.
        if (folder.fileName().endsWith(QLatin1String(kStagingSuffix))) {
            QDir(folder.filePath()).removeRecursively();
        } else if (folder.fileName().endsWith(QLatin1String(kUnfinishedSuffix))) {
            // A folder that took its name with its first chapter and was stopped before the
            // rest came in goes with its mark.
            QDir(folder.filePath().chopped(qsizetype(std::strlen(kUnfinishedSuffix))))
                .removeRecursively();
            // The mark goes last: if the run is stopped between the two removals, the next one
            // still finds it and finishes the work.
            QDir(folder.filePath()).removeRecursively();
        } else {
            removeUnfinishedUnpacking(folder.filePath(), depth - 1);
        }
    }
}

std::optional<QString> AsyUnzipEpubOperation::loadFile(const QString& relativePath) const {
    const auto path = platform::Paths::safeJoinRelative(unzippedDirPath_, relativePath);
    if (!path) {
        return std::nullopt;
    }
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // Bytes that are not valid UTF-8 become replacement characters rather than a failure.
    return QString::fromUtf8(file.readAll());
}

std::optional<QUrl> AsyUnzipEpubOperation::parseManifestFile() const {
    // 1.
    if (unzippedDirPath_.isEmpty() ||
        !QFileInfo::exists(unzippedDirPath_ + u'/' + QString::fromLatin1(kContainerPath))) {
        return std::nullopt;
    }
    // 2.
    const auto text = loadFile(QString::fromLatin1(kContainerPath));
    if (!text) {
        return std::nullopt;
    }
    const XmlDocPtr container = parseXml(text->toUtf8());
    // A container that does not parse is null here and gives an empty list, so it ends like one
    // without the attribute. The query uses no prefix, so no namespaces are needed.
    const auto nodes = evaluate(container.get(), QString::fromLatin1(kFullPathQuery), {});
    if (nodes.empty()) {
        return std::nullopt;
    }
    const QString fullPath = nodeText(nodes.front()).trimmed();
    if (fullPath.isEmpty()) {
        return std::nullopt;
    }
    // 3. Resolved against the folder, and never outside it.
    const QUrl folderUrl = QUrl::fromLocalFile(unzippedDirPath_ + u'/');
    // The base ends in a slash so that its last part is kept: "/b/x/" with "OEBPS/c.opf" gives
    // "/b/x/OEBPS/c.opf", while "/b/x" would give "/b/OEBPS/c.opf". As the path is read as a URL,
    // "%20" in it stands for a space.
    const QUrl package = folderUrl.resolved(QUrl(fullPath));
    // Refused are another scheme, such as "http:", a path that leaves the folder through "..", and
    // one that names the folder itself, such as ".".
    if (!package.isLocalFile() ||
        !platform::Paths::isInside(unzippedDirPath_, package.toLocalFile()) ||
        QDir::cleanPath(package.toLocalFile()) == QDir::cleanPath(unzippedDirPath_)) {
        return std::nullopt;
    }
    return package;
}

AsyUnzipEpubOperation::NamespaceMap AsyUnzipEpubOperation::namespaceMap(_xmlDoc* opfDoc) {
    NamespaceMap map;
    const xmlNode* root = opfDoc ? xmlDocGetRootElement(opfDoc) : nullptr;
    if (root) {
        for (const xmlNs* ns = root->nsDef; ns; ns = ns->next) {
            // The default namespace has no prefix, and XPath 1.0 cannot address its elements by
            // name without one, so it is entered under a prefix of its own.
            const QString prefix = fromXml(ns->prefix).trimmed();
            map.insert(prefix.isEmpty() ? QString::fromLatin1(kDefaultNamespacePrefix) : prefix,
                       fromXml(ns->href));
        }
    }
    // A prefix the root declares itself is kept, even when bound to another address; these entries
    // only fill gaps. A null document ends up with just these two.
    if (!map.contains(QString::fromLatin1(kOpfPrefix))) {
        map.insert(QString::fromLatin1(kOpfPrefix), QString::fromLatin1(kOpfNamespace));
    }
    if (!map.contains(QString::fromLatin1(kDcPrefix))) {
        map.insert(QString::fromLatin1(kDcPrefix), QString::fromLatin1(kDcNamespace));
    }
    return map;
}

std::optional<QString> AsyUnzipEpubOperation::coverImgWithXPath(const QString& xpath,
                                                                _xmlDoc* opfDoc,
                                                                const NamespaceMap& namespaces) {
    const auto nodes = evaluate(opfDoc, xpath, namespaces);
    if (nodes.empty()) {
        return std::nullopt;
    }
    // Only the last match is looked at. If it has no href, the extension is empty and
    // coverImgPath() moves on to its next query.
    const QString href = attribute(nodes.back(), "href");
    // Lower-cased so that "Cover.JPG" passes; the href itself is returned as written.
    const QString extension = extensionOf(href).toLower();
    if (extension.startsWith(u"jpg") || extension.startsWith(u"png") ||
        extension.startsWith(u"jpeg")) {
        return href;
    }
    return std::nullopt;
}

std::optional<QString> AsyUnzipEpubOperation::coverImgPath(_xmlDoc* opfDoc,
                                                           const NamespaceMap& namespaces) {
    QStringList candidates;
    const auto metas = evaluate(opfDoc, QString::fromLatin1(kCoverMetaQuery), namespaces);
    if (!metas.empty()) {
        const QString content = attribute(metas.back(), "content");
        if (!content.isEmpty()) {
            candidates << QString::fromLatin1(kCoverIdQueryFormat).arg(xpathLiteral(content));
        }
    }
    for (const char* query : kCoverFallbackQueries) {
        candidates << QString::fromLatin1(query);
    }
    for (const QString& candidate : candidates) {
        if (auto cover = coverImgWithXPath(candidate, opfDoc, namespaces)) {
            return cover;
        }
    }
    return std::nullopt;
}

QStringList AsyUnzipEpubOperation::styleSheetPaths(_xmlDoc* opfDoc,
                                                   const NamespaceMap& namespaces) {
    QStringList paths;
    for (xmlNode* node : evaluate(opfDoc, QString::fromLatin1(kStyleSheetQuery), namespaces)) {
        const QString href = attribute(node, "href");
        const QString extension = extensionOf(href);
        if (extension.isEmpty()) {
            continue;
        }
        // A device variant ("main~ipad.css") stands for its plain sheet ("main.css").
        const qsizetype slash = href.lastIndexOf(u'/');
        // For "css/main~ipad.css" the folder is "css/", the stem "main~ipad" and the result
        // "css/main.css". Without a slash the index is -1, so the folder is empty and the stem
        // starts at the first character.
        const QString folder = href.left(slash + 1);
        const QString stem = href.mid(slash + 1).chopped(extension.size() + 1);
        const qsizetype tilde = stem.indexOf(u'~');
        const QString path = tilde < 0 ? href : folder + stem.left(tilde) + u'.' + extension;
        // Only neighbours are compared: main.css followed by main~ipad.css gives one entry, while
        // a sheet that returns after another one is listed again.
        if (!path.isEmpty() && (paths.isEmpty() || paths.last() != path)) {
            paths << path;
        }
    }
    return paths;
}

bool AsyUnzipEpubOperation::parseEpubInfo(bool unpacked) {
    // 1.
    if (isCancelled()) {
        return false;
    }
    const auto package = parseManifestFile();
    if (!package) {
        return false;
    }
    // 2.
    const QString packagePath = QDir::cleanPath(package->toLocalFile());
    const QString packageFolder = QFileInfo(packagePath).path();
    // For "<folder>/OEBPS/content.opf" this is "OEBPS" and the base path "OEBPS/"; a package
    // document at the top of the folder gives "./".
    const QString relative = QDir(unzippedDirPath_).relativeFilePath(packageFolder);
    const QString basePath =
        relative.isEmpty() || relative == u"." ? QString::fromLatin1(kSameFolder) : relative + u'/';
    // 3. Parsed from the bytes, so the document's own encoding declaration holds.
    QByteArray packageBytes;
    {
        QFile file(packagePath);
        // A file that cannot be opened leaves the bytes empty, and parseXml() turns that into a
        // null document.
        if (file.open(QIODevice::ReadOnly)) {
            packageBytes = file.readAll();
        }
    }
    const XmlDocPtr opf = parseXml(packageBytes);
    // 4.
    QString digest;
    // Taken over the package document, not the archive, and only for documents, since the call
    // that records a book takes no digest.
    if (isDocument_) {
        digest = FileMD5Hash::computeMD5HashOfFileInPath(packagePath).value_or(QString());
    }
    // 5. to 7.
    QString cover;
    QString css;
    QString title;
    QString creator;
    // Without a readable package document the fields stay empty, but the item is still recorded
    // and the result is still true; only cancellation or a container that names no usable package
    // gives false.
    if (opf) {
        const NamespaceMap namespaces = namespaceMap(opf.get());
        cover = coverImgPath(opf.get(), namespaces).value_or(QString());
        QStringList documents;
        for (xmlNode* node : evaluate(opf.get(), QString::fromLatin1(kDocumentQuery), namespaces)) {
            documents << attribute(node, "href");
        }
        const QStringList sheets = AlternateStyleSheets::withoutAlternates(
            styleSheetPaths(opf.get(), namespaces), packageFolder, documents, unzippedDirPath_);
        // Stored as a JSON array, such as ["css/main.css"]; with no sheets the text stays empty
        // rather than "[]".
        if (!sheets.isEmpty()) {
            css = QString::fromUtf8(
                QJsonDocument(QJsonArray::fromStringList(sheets)).toJson(QJsonDocument::Compact));
        }
        if (isDocument_) {
            const auto titles = evaluate(opf.get(), QString::fromLatin1(kTitleQuery), namespaces);
            const auto creators =
                evaluate(opf.get(), QString::fromLatin1(kCreatorQuery), namespaces);
            // Of several titles or creators the last one is taken.
            title = titles.empty() ? QString() : nodeText(titles.back());
            creator = creators.empty() ? QString() : nodeText(creators.back());
        }
    }
    // 8. A job cancelled while the package was read records nothing; its caller removes the
    // unpacked folder.
    if (isCancelled()) {
        return false;
    }
    auto& db = RXDBManager::sharedInstance();
    if (isDocument_) {
        // Announced only after the save succeeded, so observers can count on the record being
        // there.
        if (db.saveDocumentInfoWithDocID(docID_, basePath, title, creator, cover, css, digest)) {
            platform::NotificationCenter::defaultCenter().postOnMainQueue(
                QString::fromLatin1(EpubUnZipperManager::kDidGetDocumentInfoNotification), {},
                {{QString::fromLatin1(EpubUnZipperManager::kDocumentIDKey),
                  QVariant::fromValue(docID_)}});
        }
    } else {
        db.updateEElocalWithBookId(bookID_, basePath, cover, css, unpacked);
    }
    // 9.
    return true;
}

void AsyUnzipEpubOperation::postFirstChapterReady() {
    if (isCancelled()) {
        return;
    }
    platform::NotificationCenter::defaultCenter().postOnMainQueue(
        QString::fromLatin1(EpubUnZipperManager::kDidUnzipFirstChapterNotification), {},
        {{QString::fromLatin1(EpubUnZipperManager::kEbookEntityIDKey),
          QVariant::fromValue(bookID_)}});
}

void AsyUnzipEpubOperation::completeTask(int code) {
    if (isCancelled()) {
        return;
    }
    const bool document = isDocument_;
    const qint64 id = document ? docID_ : bookID_;
    // The block copies what it needs instead of capturing `this`, since the job may be gone when
    // the main queue runs it. The manager is held weakly for the same reason, and the notification
    // is posted even without one.
    const std::weak_ptr<EpubUnZipperManager> delegate = delegate_;
    platform::DispatchQueue::main()->async([document, id, delegate, code] {
        // The id is cleared before the notification, so an observer that starts the item again
        // does not meet its old task.
        if (const auto manager = delegate.lock()) {
            if (document) {
                manager->removeDocTask(id);
            } else {
                manager->removeTask(id);
            }
        }
        // Only code 1 means failure; any other value is announced as success.
        const char* name = code == 1 ? EpubUnZipperManager::kFailedUnzipNotification
                                     : EpubUnZipperManager::kDidUnzipNotification;
        const char* idKey =
            document ? EpubUnZipperManager::kDocumentIDKey : EpubUnZipperManager::kEbookEntityIDKey;
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(name), {}, {{QString::fromLatin1(idKey), QVariant::fromValue(id)}});
    });
}
