/*
 * Opens an unpacked EPUB and answers the reader's questions about its chapters, style sheet,
 * cover, table of contents and positions. parse() goes from the container file to the package
 * file, and parseOPF() fills the chapter list and lookup tables before telling the delegate that
 * the book is loaded. Style sheet, cover and contents are worked out on request under lazyLock_
 * and then kept. Those getters call one another with the lock held, so the same thread must be
 * able to take it again. Contents entries find their chapters through naviPointDict_, so ask for
 * them after loading.
 */
#include "src/epub/EPub.h"

#include "src/data/BookModel.h"
#include "src/data/ChapterRecord.h"
#include "src/data/EBookReadProgress.h"
#include "src/data/RXDBManager.h"
#include "src/data/ReadBookmark.h"
#include "src/epub/ChapterPagesInfo.h"
#include "src/epub/EPubXml.h"
#include "src/epub/EngineWarmUp.h"
#include "src/epub/NaviPoint.h"
#include "src/epub/ReaderLayoutProvider.h"
#include "src/epub/TextFileDecoder.h"
#include "src/epub/layout/KXCSSStylesheet.h"
#include "src/epub/layout/KXCoreTextFontCollection.h"
#include "src/util/NSStringHelper.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/Paths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <libxml/tree.h>

#include <algorithm>

namespace {

// The locale of the dictionary the layout frame hyphenates with.

const QString kOPFNamespace = QStringLiteral("http://www.idpf.org/2007/opf");
const QString kNCXNamespace = QStringLiteral("http://www.daisy.org/z3986/2005/ncx/");
// XPath 1.0 has no default namespace: a name without a prefix matches only elements in no
// namespace. The package's default namespace therefore needs a prefix of its own before its
// elements can be queried.
const QString kDefaultNamespacePrefix = QStringLiteral("rx");
const QString kOPFPrefix = QStringLiteral("opf");
const QString kNCXPrefix = QStringLiteral("ncx");
// The [1] counts within each element, so a container that lists several packages still gives
// several matches; parseManifestFile() takes the first.
const QString kFullPathQuery = QStringLiteral("//@full-path[1]");
const QString kPrefixedNameQuery = QStringLiteral("//%1:%2");
const QString kBareNameQuery = QStringLiteral("//%1");
// There are no quotes around %1 because the argument comes from xpathLiteral(), which supplies a
// complete literal.
const QString kManifestItemQuery = QStringLiteral("item[@id=%1]");
const QString kNavPointQuery = QStringLiteral("//ncx:navPoint");
const QString kNavMapQuery = QStringLiteral("//ncx:navMap");
const QString kNavTargetQuery = QStringLiteral("./ncx:content/./@src");
const QString kNavLabelQuery = QStringLiteral("./ncx:navLabel/./ncx:text");
const QString kPlayOrderQuery = QStringLiteral("./@playOrder");
// The added spaces make this a whole-word test on a space-separated list: "scripted nav" matches,
// "navigation" does not.
const QString kNavItemQuery =
    QStringLiteral("item[contains(concat(' ', normalize-space(@properties), ' '), ' nav ')]");
const QString kXHTMLPrefix = QStringLiteral("x");
const QString kXHTMLNamespace = QStringLiteral("http://www.w3.org/1999/xhtml");
const QString kOPSPrefix = QStringLiteral("epub");
const QString kOPSNamespace = QStringLiteral("http://www.idpf.org/2007/ops");
const QString kTocNavQuery =
    QStringLiteral("//x:nav[contains(concat(' ', normalize-space(@epub:type), ' '), ' toc ')]");
const QString kEnglishCode = QStringLiteral("en");
const QString kEnglishName = QStringLiteral("英文");
const QString kRXReadMarker = QStringLiteral("rxread");
const QString kIndentRule = QStringLiteral("p{text-indent:2em;}");
const QString kIPhoneSuffix = QStringLiteral("~iphone");
const QString kCSSExtension = QStringLiteral("css");
const QString kCoverSelector = QStringLiteral(".rx-cover");
const QString kCoverScaleKey = QStringLiteral("rx-scale");
const QString kCoverFill = QStringLiteral("fill");
const QString kCoverAspectFill = QStringLiteral("aspectfill");
const QString kFontSourceKey = QStringLiteral("src");
const QString kFontSourceKeyUpper = QStringLiteral("SRC");
const QString kFontURLOpening = QStringLiteral("url(");
constexpr qint32 kCoverModeFill = 0;
constexpr qint32 kCoverModeAspectFit = 1;
constexpr qint32 kCoverModeAspectFill = 2;

// The dot has to come after the first character of the file name. "/books/a.epub" gives
// "/books/a", while "/books/.epub", "/books.d/a" and a name without a dot come back unchanged.
QString stripExtension(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > slash + 1 ? path.left(dot) : path;
}

// The closing slash matters: resolving a relative URL replaces whatever follows the last slash, so
// without it the directory's own name would be lost. cleanPath() removes the slash, hence the test
// after it.
QUrl directoryURL(const QString& path) {
    QString directory = QDir::cleanPath(path);
    if (!directory.endsWith(u'/')) {
        directory += u'/';
    }
    return QUrl::fromLocalFile(directory);
}

// The element's nodes by name, with each prefix of the table in turn, then without one.
EPubXml::Nodes nodesWithNodeName(const QString& name, const EPubXml::Namespaces& namespaces,
                                 xmlDoc* document) {
    // The name may carry a predicate: "item[@id='x']" becomes "//opf:item[@id='x']". Results of
    // different prefixes are not merged; the first prefix that matches anything decides.
    for (const auto& entry : namespaces) {
        if (entry.first.isEmpty()) {
            continue;
        }
        // The two-argument arg() fills both places in one pass, so a "%1" inside an id taken from
        // the book is not replaced a second time.
        const auto nodes =
            EPubXml::query(document, kPrefixedNameQuery.arg(entry.first, name), namespaces);
        if (nodes && !nodes->empty()) {
            return *nodes;
        }
    }
    // Reached when no prefix matched, as in packages that declare no namespace. A failed query
    // gives an empty list, so callers test only for emptiness.
    return EPubXml::query(document, kBareNameQuery.arg(name)).value_or(EPubXml::Nodes());
}

// Null stands both for a failed query and for one without matches.
xmlNode* lastNode(const std::optional<EPubXml::Nodes>& nodes) {
    return nodes && !nodes->empty() ? nodes->back() : nullptr;
}

// The first "url(...)" of a font source, without quotes.
QString firstFontURL(const QString& source) {
    // For url("fonts/a.ttf") format("truetype") the result is fonts/a.ttf. The search is
    // case-sensitive, and a source without "url(" gives an empty string.
    const qsizetype start = source.indexOf(kFontURLOpening);
    if (start < 0) {
        return {};
    }
    const qsizetype from = start + kFontURLOpening.size();
    // Without a closing parenthesis the length is -1, which makes mid() take the rest of the
    // source.
    const qsizetype end = source.indexOf(u')', from);
    QString url = source.mid(from, end < 0 ? -1 : end - from).trimmed();
    while (!url.isEmpty() && (url.front() == u'\'' || url.front() == u'"')) {
        url.remove(0, 1);
    }
    while (!url.isEmpty() && (url.back() == u'\'' || url.back() == u'"')) {
        url.chop(1);
    }
    return url;
}

} // namespace

// The book has to be owned by a shared_ptr before it is parsed, because parseOPF() calls
// shared_from_this(). For the same reason parse() can't be called from the constructor.
std::shared_ptr<EPub> EPub::initWithEPubPath(const QString& path,
                                             std::shared_ptr<BookModel> bookModel,
                                             EpubLoadDelegate* delegate) {
    return std::make_shared<EPub>(path, std::move(bookModel), delegate);
}

// The book is read from the directory named like its file without the extension: "/books/a.epub"
// is read from "/books/a". The entity id is taken from the member bookModel_, as the parameter has
// already been moved from; this relies on bookModel_ being declared before ebookEntityID_. Without
// a model the id is 0.
EPub::EPub(const QString& path, std::shared_ptr<BookModel> bookModel, EpubLoadDelegate* delegate)
    : unzippedDirPath_(QDir::cleanPath(stripExtension(path)))
    , bookModel_(std::move(bookModel))
    , ebookEntityID_(bookModel_ ? bookModel_->ebookIDForDB() : 0) {
    delegate_.reset(delegate);
}

// Whoever drops the last reference blocks here until the warm-up is done.
EPub::~EPub() {
    // The warm-up a book started ends before the book, so it never outlives the process.
    EngineWarmUp::waitUntilDone();
    // Faces of the chapters' own <style> elements are registered while chapters convert, so
    // the collection may hold faces also when the package's sheets declared none.
    auto& fonts = KXCoreTextFontCollection::availableFontsCollection();
    if (loadedFonts_ || !fonts.loadedFonts().isEmpty()) {
        fonts.unloadLocalFonts();
    }
}

// ---- Files ----

std::optional<QString> EPub::pathInBook(const QString& path) const {
    // An embedded null character would end the path early in the system's file calls, so the file
    // opened could differ from the path checked.
    if (path.isEmpty() || path.contains(QChar(u'\0'))) {
        return std::nullopt;
    }
    // Cleaning comes before the comparison so that ".." steps are already applied: with the book
    // in "/books/a", "/books/a/../b/x" turns into "/books/b/x" and is refused.
    const QString cleaned = QDir::cleanPath(path);
    if (!platform::Paths::isInside(unzippedDirPath_, cleaned)) {
        return std::nullopt;
    }
    return cleaned;
}

// Works like pathInBook() for a reference found in one of the book's files. The base is the URL of
// the file or directory that the reference is relative to, so each caller has to pass the right
// one.
std::optional<QString> EPub::resolvedPathInBook(const QUrl& base, const QString& relative) const {
    const auto path = EPubXml::resolvedPath(base, relative);
    return path ? pathInBook(*path) : std::nullopt;
}

// No value means that the path lies outside the book or the file can't be opened. The callers here
// treat both as missing text and go on without it.
std::optional<QString> EPub::fileContentAtPath(const QString& path) {
    const auto inside = pathInBook(path);
    if (!inside) {
        return std::nullopt;
    }
    QFile file(*inside);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // Chapters in UTF-16 are as valid as those in UTF-8.
    return TextFileDecoder::decode(file.readAll());
}

QUrl EPub::ebookBaseURL() const {
    return ebookBaseURL_;
}

// Empty until the book's sheets have been read through localCSSString() or
// localCSSStringForIPhone(). The lock is needed because those calls set it, possibly on another
// thread.
QUrl EPub::cssUrl() const {
    const std::scoped_lock guard(lazyLock_);
    return cssUrl_;
}

// ---- Loading ----

void EPub::parse() {
    // What every book's layout needs (the installed fonts' list, the hyphenation dictionary
    // of the English words it hyphenates) gets ready while the package is read.
    EngineWarmUp::start();
    // The delegate hears of a failure when no package file can be located, with an empty message.
    // On the other path parseOPF() reports the load at its end.
    const auto opf = parseManifestFile();
    if (!opf) {
        if (auto* delegate = delegate_.get()) {
            delegate->onEpubDidFailToLoad(*this, QString());
        }
        return;
    }
    opfURL_ = *opf;
    parseOPF(*opf);
}

std::optional<QUrl> EPub::parseManifestFile() {
    const auto container =
        platform::Paths::safeJoinRelative(unzippedDirPath_, QString::fromLatin1(kContainerPath));
    if (!container || !QFileInfo(*container).isFile()) {
        return std::nullopt;
    }
    const auto text = fileContentAtPath(*container);
    const auto document = text ? EPubXml::parseXml(*text) : nullptr;
    const auto nodes = EPubXml::query(document.get(), kFullPathQuery);
    if (!nodes || nodes->empty()) {
        return std::nullopt;
    }
    // The path in the container file is relative to the book's root, not to the container's own
    // directory, so it is resolved against the unpacked directory.
    const QString fullPath = EPubXml::stringValue(nodes->front());
    const auto path = resolvedPathInBook(directoryURL(unzippedDirPath_), fullPath);
    if (!path) {
        return std::nullopt;
    }
    return QUrl::fromLocalFile(*path);
}

// The order of steps counts: the namespace table serves the later queries, the base URL serves
// setupDict(), and the chapter list and tables are in place before the delegate is called, since
// it may ask for chapters at once.
void EPub::parseOPF(const QUrl& opfURL) {
    opfURL_ = opfURL;
    const auto text = fileContentAtPath(opfURL.toLocalFile());
    const auto document = text ? EPubXml::parseXml(*text) : nullptr;
    xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;

    // Namespace table of the root: the default namespace under "rx", "opf" always present.
    EPubXml::Namespaces namespaces;
    for (auto& [prefix, uri] : EPubXml::declaredNamespaces(root)) {
        namespaces.emplace_back(prefix.isEmpty() ? kDefaultNamespacePrefix : prefix, uri);
    }
    // A prefix the root already binds to "opf" is kept as it is. If the package is the root's
    // default namespace, the same address is listed twice, under "rx" and "opf", which does no
    // harm as the first match ends the search.
    if (std::none_of(namespaces.begin(), namespaces.end(),
                     [](const auto& entry) { return entry.first == kOPFPrefix; })) {
        namespaces.emplace_back(kOPFPrefix, kOPFNamespace);
    }

    // Language class, from the metadata's own namespaces first, then the package's (books
    // that declare the Dublin Core prefix on the root only).
    languageType_ = kLanguageOther;
    if (document) {
        const auto metadata =
            nodesWithNodeName(QStringLiteral("metadata"), namespaces, document.get());
        EPubXml::Namespaces metadataNamespaces;
        if (!metadata.empty()) {
            // The default namespace is left out here: the language element belongs to Dublin Core
            // and is normally written with a prefix such as "dc".
            for (auto& entry : EPubXml::declaredNamespaces(metadata.front())) {
                if (!entry.first.isEmpty()) {
                    metadataNamespaces.push_back(entry);
                }
            }
        }
        auto languages =
            nodesWithNodeName(QStringLiteral("language"), metadataNamespaces, document.get());
        if (languages.empty()) {
            languages = nodesWithNodeName(QStringLiteral("language"), namespaces, document.get());
        }
        const QString language =
            languages.empty() ? QString() : EPubXml::stringValue(languages.front());
        if (NSStringHelper::hasSubStr(language, kEnglishCode, false) ||
            NSStringHelper::hasSubStr(language, kEnglishName, false)) {
            languageType_ = kLanguageEnglish;
        }
    }

    // Hrefs in the package are relative to its directory. RemoveFilename keeps the slash:
    // "/books/a/OPS/content.opf" gives "/books/a/OPS/".
    ebookBaseURL_ = opfURL.adjusted(QUrl::RemoveFilename);

    // Spine and navigation file.
    const EPubXml::Nodes itemRefs =
        document ? nodesWithNodeName(QStringLiteral("itemref"), namespaces, document.get())
                 : EPubXml::Nodes();
    const EPubXml::Nodes spines =
        document ? nodesWithNodeName(QStringLiteral("spine"), namespaces, document.get())
                 : EPubXml::Nodes();
    // The spine's toc attribute holds a manifest id, not a path, so a second query turns it into
    // an href: toc="ncx" leads to the item with id "ncx" and from there to, say, "toc.ncx".
    if (!spines.empty()) {
        const QString tocID = EPubXml::attribute(spines.back(), "toc");
        if (!tocID.isEmpty()) {
            const auto items = nodesWithNodeName(
                kManifestItemQuery.arg(EPubXml::xpathLiteral(tocID)), namespaces, document.get());
            const QString href =
                items.empty() ? QString() : EPubXml::attribute(items.back(), "href");
            if (!href.isEmpty()) {
                if (const auto path = resolvedPathInBook(opfURL, href)) {
                    ncxTocURL_ = QUrl::fromLocalFile(*path);
                }
            }
        }
    }

    // The EPUB 3 navigation document is looked up only when no NCX was found. allNaviPoints()
    // keeps the same preference.
    if (ncxTocURL_.isEmpty() && document) {
        const auto items = nodesWithNodeName(kNavItemQuery, namespaces, document.get());
        const QString href = items.empty() ? QString() : EPubXml::attribute(items.front(), "href");
        if (!href.isEmpty()) {
            if (const auto path = resolvedPathInBook(opfURL, href)) {
                navDocumentURL_ = QUrl::fromLocalFile(*path);
            }
        }
    }

    // Chapter list: the cache when it is complete, else the package's.
    const std::weak_ptr<EpubInfoDataSource> self =
        std::static_pointer_cast<EpubInfoDataSource>(shared_from_this());
    RXDBManager& database = RXDBManager::sharedInstance();
    const std::vector<ChapterRecord> cached = database.chaptersWithEbookEntityID(ebookEntityID_);
    Chapters chapters;
    // Only the number of chapters is compared with the number of spine entries; the records'
    // content is taken as stored. Any difference in number leads to a fresh list, which is saved
    // under the same entity id.
    if (cached.size() == itemRefs.size()) {
        for (const ChapterRecord& record : cached) {
            auto chapter = Chapter::fromRecord(record, ebookEntityID_);
            // The chapters get a weak reference because the book owns them; a strong one would
            // make a cycle that keeps both alive.
            chapter->setEpubDataSource(self);
            chapters.push_back(std::move(chapter));
        }
    } else {
        // Maps manifest ids to hrefs, so the spine is resolved with one lookup per entry. If an id
        // occurs twice, the later item replaces the earlier one.
        QHash<QString, QString> manifest;
        for (xmlNode* item :
             nodesWithNodeName(QStringLiteral("item"), namespaces, document.get())) {
            manifest.insert(EPubXml::attribute(item, "id"), EPubXml::attribute(item, "href"));
        }
        std::vector<ChapterRecord> records;
        for (xmlNode* itemRef : itemRefs) {
            const QString idref = EPubXml::attribute(itemRef, "idref");
            const auto href = manifest.constFind(idref);
            // A spine entry without a manifest item is skipped. The index comes from the chapters
            // collected so far, so indices stay without gaps: if the second of four entries is
            // skipped, the others get 0, 1 and 2. chapterWithChapterID() needs this, as it uses
            // the index as a position in the list.
            if (href == manifest.constEnd()) {
                continue;
            }
            auto chapter = std::make_shared<Chapter>(*href, idref, *href, qint64(chapters.size()),
                                                     ebookEntityID_);
            chapter->setEpubDataSource(self);
            // The record has to be taken before the next line moves the chapter away.
            records.push_back(chapter->record());
            chapters.push_back(std::move(chapter));
        }
        database.saveChaptersToDatabase(ebookEntityID_, records);
    }
    chapterAry_ = std::move(chapters);
    setupDict();

    if (auto* delegate = delegate_.get()) {
        delegate->onEpubDidLoaded(*this);
    }
}

// Needs chapterAry_ and ebookBaseURL_ to be set. If two chapters share an item reference or a
// path, the later one is kept in that table.
void EPub::setupDict() {
    chapterItemRefDict_.clear();
    naviPointDict_.clear();
    for (const auto& chapter : chapterAry_) {
        chapterItemRefDict_.insert(chapter->itemRef(), chapter);
        // The key is the resolved path, made by the same function that the contents parsers use
        // for their targets. Both sides have to keep the same form, or contents entries lose their
        // chapters.
        if (const auto path = EPubXml::resolvedPath(ebookBaseURL_, chapter->spinePath())) {
            naviPointDict_.insert(*path, chapter);
        }
    }
}

// ---- Chapters ----

EPub::Chapters EPub::chapterAry() const {
    return chapterAry_;
}

std::shared_ptr<Chapter> EPub::chapterWithChapterID(qint64 index) const {
    if (index < 0 || index >= qint64(chapterAry_.size())) {
        return nullptr;
    }
    return chapterAry_[size_t(index)];
}

std::shared_ptr<Chapter> EPub::chapterWithItemRef(const QString& itemRef) const {
    return chapterItemRefDict_.value(itemRef);
}

std::shared_ptr<Chapter> EPub::chapterWithSpinePath(const QString& path) const {
    // Spine paths may be stored escaped or plain, so both forms are compared: "a b.xhtml" also
    // finds "a%20b.xhtml". "/" and "%" are left alone so that separators survive and an escaped
    // path isn't escaped twice.
    const QString escaped = QString::fromLatin1(QUrl::toPercentEncoding(path, "/%"));
    for (const auto& chapter : chapterAry_) {
        if (chapter->spinePath() == escaped || chapter->spinePath() == path) {
            return chapter;
        }
    }
    return nullptr;
}

qint64 EPub::chapterIDWithItemRef(const QString& itemRef) const {
    const auto chapter = chapterWithItemRef(itemRef);
    return chapter ? chapter->chapterIndex() : kNotFound;
}

qint64 EPub::firstChapterID() const {
    return chapterAry_.empty() ? kNotFound : chapterAry_.front()->chapterIndex();
}

// An empty book gives -1 here, whereas firstChapterID() gives kNotFound.
qint64 EPub::lastValidateChapterIDInBook() const {
    return chapterAry_.empty() ? -1 : chapterAry_.back()->chapterIndex();
}

// Searches by the chapters' stored index and returns the position in the list, which
// percentInBook() and naviTitleOfChapter() then use to index chapterAry_.
qint64 EPub::playorderIdxWithChapterID(qint64 index) const {
    for (size_t k = 0; k < chapterAry_.size(); ++k) {
        if (chapterAry_[k]->chapterIndex() == index) {
            return qint64(k);
        }
    }
    return kNotFound;
}

// ---- Style sheets ----

QString EPub::localCSSString() {
    const std::scoped_lock guard(lazyLock_);
    // The optional tells "not read yet" from "read and empty", so a book without sheets is not
    // read again on each call.
    if (!localCSSString_) {
        localCSSString_ = localCSSString_forceLoadIPhone(false);
    }
    return *localCSSString_;
}

// The result is not kept, so each call reads the files again. It may still set cssUrl_ and
// loadRXReadCSS_, which the ordinary style sheet uses too.
QString EPub::localCSSStringForIPhone() {
    return localCSSString_forceLoadIPhone(true);
}

QString EPub::localCSSString_forceLoadIPhone(bool forceIPhone) {
    const QString stored = RXDBManager::sharedInstance().ebookEntityCSSLocalPath(ebookEntityID_);
    QStringList entries;
    // The database holds either a JSON array of paths or one plain path. A plain path such as
    // "css/a.css" isn't valid JSON, so the document is null and the text itself becomes the single
    // entry. Valid JSON of another kind gives no entries.
    const QJsonDocument json = QJsonDocument::fromJson(stored.toUtf8());
    if (json.isArray()) {
        for (const auto& value : json.array()) {
            entries.append(value.toString());
        }
    } else if (json.isNull() && !stored.isEmpty()) {
        entries.append(stored);
    }
    const bool phone = forceIPhone || !platform::DeviceProfile::current().isPad();
    QString css;
    const std::scoped_lock guard(lazyLock_);
    for (const QString& entry : std::as_const(entries)) {
        if (entry.isEmpty()) {
            continue;
        }
        // Once set, the flag stays set. cssStyleSheet() reads it to decide whether the indent rule
        // goes in front of the book's own rules.
        if (!loadRXReadCSS_ && NSStringHelper::hasSubStr(entry, kRXReadMarker, false)) {
            loadRXReadCSS_ = true;
        }
        std::optional<QUrl> url;
        if (phone) {
            url = iPhoneCSSURLFromPath(entry);
        } else if (const auto path = resolvedPathInBook(ebookBaseURL_, entry)) {
            url = QUrl::fromLocalFile(*path);
        }
        if (!url) {
            continue;
        }
        // The first sheet that resolves becomes the base for the font paths of the combined text,
        // so the order of the stored entries matters.
        if (cssUrl_.isEmpty() && !url->path().isEmpty()) {
            cssUrl_ = *url;
        }
        if (const auto text = fileContentAtPath(url->toLocalFile())) {
            css += *text;
        }
    }
    return css;
}

// For "css/main.css" it tries "css/main~iphone.css" and then "css/main.css". The first that exists
// as a file inside the book is taken; no value means the entry is skipped.
std::optional<QUrl> EPub::iPhoneCSSURLFromPath(const QString& entry) const {
    const QString variant = stripExtension(entry) + kIPhoneSuffix + u'.' + kCSSExtension;
    for (const QString& candidate : {variant, entry}) {
        const auto path = resolvedPathInBook(ebookBaseURL_, candidate);
        if (path && QFileInfo(*path).isFile()) {
            return QUrl::fromLocalFile(*path);
        }
    }
    return std::nullopt;
}

// Builds the book's sheet once: a copy of the reader's sheet, then the indent rule where it
// applies, then the book's own rules. Font faces are taken out of the sheet and handed to the font
// collection.
std::shared_ptr<KXCSSStylesheet> EPub::cssStyleSheet() {
    const std::scoped_lock guard(lazyLock_);
    if (cssStyleSheet_) {
        return cssStyleSheet_;
    }
    const std::shared_ptr<const ReaderLayoutProvider> reader = ReaderLayoutProvider::current();
    const auto appSheet =
        bookModel_ && bookModel_->doc() ? reader->externalCSSStyleSheet() : reader->cssStyleSheet();
    // The rules below are added to a copy, so the reader's sheet doesn't pick up one book's
    // styles.
    auto sheet = appSheet ? appSheet->copy() : std::make_shared<KXCSSStylesheet>();
    // This call has to come before loadRXReadCSS_ and cssUrl_ are used below, as reading the
    // sheets is what sets them.
    const QString local = localCSSString();
    if (!local.isEmpty()) {
        // The indent rule is parsed before the book's text, so the book's own paragraph rules come
        // later in the sheet.
        if (loadRXReadCSS_) {
            sheet->parseStyleBlock(kIndentRule);
        }
        sheet->parseStyleBlock(local);
    } else {
        sheet->parseStyleBlock(kIndentRule);
    }
    if (const auto& fontFaces = sheet->localFontInfos(); fontFaces && !cssUrl_.isEmpty()) {
        // Only fonts inside the book are registered; each keeps the exact file checked here.
        QVariantList inside;
        for (const QVariant& entry : *fontFaces) {
            QVariantMap block = entry.toMap();
            const QString key =
                block.contains(kFontSourceKey) ? kFontSourceKey : kFontSourceKeyUpper;
            const auto path =
                resolvedPathInBook(cssUrl_, firstFontURL(block.value(key).toString()));
            if (!path) {
                continue;
            }
            block.insert(key, QStringLiteral("url(\"%1\")")
                                  .arg(QUrl::fromLocalFile(*path).toString(QUrl::FullyEncoded)));
            inside.append(block);
        }
        KXCoreTextFontCollection::availableFontsCollection().loadLocalFonts(inside, cssUrl_);
        loadedFonts_ = true;
    }
    // Cleared only now because fontFaces above may refer to the sheet's own list.
    sheet->setLocalFontInfos(std::nullopt);
    cssStyleSheet_ = sheet;
    return cssStyleSheet_;
}

QUrl EPub::coverImgURL() {
    const std::scoped_lock guard(lazyLock_);
    // A cover that was found is kept, while a missing one is looked up again on each call. Books
    // whose model has no doc() get an empty URL.
    if (coverImgURL_.isEmpty() && bookModel_ && bookModel_->doc()) {
        const QString stored =
            RXDBManager::sharedInstance().ebookEntityCoverImgPath(ebookEntityID_);
        if (!stored.isEmpty()) {
            if (const auto path = resolvedPathInBook(ebookBaseURL_, stored)) {
                coverImgURL_ = QUrl::fromLocalFile(*path);
            }
        }
    }
    return coverImgURL_;
}

// Parses the book's CSS on each call, so callers that need the mode often should keep it. A
// missing or unknown rx-scale value means aspect fit.
qint32 EPub::coverImgContentMode() {
    const KXCSSStylesheet sheet(epubCSSString());
    const QString scale =
        sheet.styles().value(kCoverSelector).value(kCoverScaleKey).toString().trimmed();
    if (scale == kCoverFill) {
        return kCoverModeFill;
    }
    if (scale == kCoverAspectFill) {
        return kCoverModeAspectFill;
    }
    return kCoverModeAspectFit;
}

// ---- Table of contents ----

EPub::NaviPoints EPub::allNaviPoints() {
    // A parsed list is kept even if it is empty, so a navigation file that can't be read is not
    // tried again. When neither URL is known nothing is kept, and a call made before loading
    // doesn't fix an empty list.
    const std::scoped_lock guard(lazyLock_);
    if (allNaviPoints_) {
        return *allNaviPoints_;
    }
    if (!ncxTocURL_.isEmpty()) {
        allNaviPoints_ = parseNavigationFile();
    } else if (!navDocumentURL_.isEmpty()) {
        allNaviPoints_ = parseNavigationDocument();
    } else {
        return {};
    }
    return *allNaviPoints_;
}

namespace {

// libxml2 stores the name without its prefix, so "x:li" counts as "li" as well; the namespace is
// not compared.
bool isElement(xmlNode* node, const char* name) {
    return node != nullptr && node->type == XML_ELEMENT_NODE &&
           xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// The entries of one list and, depth first, of the lists inside them: the entry's link (or
// heading without one) with its depth.
void collectNavEntries(xmlNode* list, int level, std::vector<std::pair<xmlNode*, int>>& entries) {
    // The collected nodes point into the parsed document, which has to outlive the list.
    for (xmlNode* item = list->children; item != nullptr; item = item->next) {
        if (!isElement(item, "li")) {
            continue;
        }
        xmlNode* label = nullptr;
        for (xmlNode* child = item->children; child != nullptr; child = child->next) {
            // Only the first link or heading of an item becomes an entry; later ones in the same
            // item are passed over.
            if (label == nullptr && (isElement(child, "a") || isElement(child, "span"))) {
                label = child;
                entries.emplace_back(label, level);
            } else if (isElement(child, "ol")) {
                // A list inside a labelled item is one level deeper: "Part 1" at 0 puts its
                // chapters at 1. An item without a label adds no entry, so its inner list stays at
                // the same level and no depth is left out.
                collectNavEntries(child, label != nullptr ? level + 1 : level, entries);
            }
        }
    }
}

} // namespace

// Reads the first toc nav element. The tree of lists is flattened first, and each entry then gets
// its position, depth, title and chapter. An unreadable file or one without such an element gives
// an empty list.
EPub::NaviPoints EPub::parseNavigationDocument() {
    const auto text = fileContentAtPath(navDocumentURL_.toLocalFile());
    const auto document = text ? EPubXml::parseXml(*text) : nullptr;
    if (!document) {
        return {};
    }
    const EPubXml::Namespaces namespaces{{kXHTMLPrefix, kXHTMLNamespace},
                                         {kOPSPrefix, kOPSNamespace}};
    const auto navs = EPubXml::query(document.get(), kTocNavQuery, namespaces);
    if (!navs || navs->empty()) {
        return {};
    }
    std::vector<std::pair<xmlNode*, int>> entries;
    for (xmlNode* child = navs->front()->children; child != nullptr; child = child->next) {
        if (isElement(child, "ol")) {
            collectNavEntries(child, 0, entries);
        }
    }
    NaviPoints points;
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& [label, level] = entries[i];
        const QString target = EPubXml::attribute(label, "href");
        // Play order is document order, counted from 1 as an NCX counts it.
        auto point = std::make_shared<NaviPoint>(qint32(i + 1), quint64(level), target);
        point->setPointID(qint64(i));
        // Titles in the markup may be broken over lines and indented; simplified() turns each run
        // of white space into one space.
        point->setTitle(EPubXml::stringValue(label).simplified());
        // The link is relative to the navigation document, which may lie in another directory than
        // the package. The part naming a place within the chapter is left out of the lookup, and a
        // target outside the spine gives a null chapter.
        if (const auto path = EPubXml::resolvedPath(navDocumentURL_, point->baseSRCPath())) {
            point->setChapter(naviPointDict_.value(*path));
        }
        points.push_back(std::move(point));
    }
    return points;
}

// Queries all navPoint elements at once, at whatever depth, and works out the nesting afterwards
// from their depth in the tree.
EPub::NaviPoints EPub::parseNavigationFile() {
    const auto text = fileContentAtPath(ncxTocURL_.toLocalFile());
    const auto document = text ? EPubXml::parseXml(*text) : nullptr;
    if (!document) {
        return {};
    }
    const EPubXml::Namespaces namespaces{{kNCXPrefix, kNCXNamespace}};
    const auto entries = EPubXml::query(document.get(), kNavPointQuery, namespaces);
    if (!entries) {
        return {};
    }
    const int baseDepth =
        EPubXml::depth(lastNode(EPubXml::query(document.get(), kNavMapQuery, namespaces)));
    NaviPoints points;
    for (size_t i = 0; i < entries->size(); ++i) {
        xmlNode* entry = (*entries)[i];
        // The level is counted from the navMap element: if that lies at depth 1, a navPoint at
        // depth 2 gets level 0 and one nested in it, at depth 3, gets level 1. The lower bound
        // matters because the level is cast to unsigned below.
        const int level = std::max(0, EPubXml::depth(entry) - baseDepth - 1);
        const QString target = EPubXml::stringValue(
            lastNode(EPubXml::query(document.get(), kNavTargetQuery, namespaces, entry)));
        const QString label = EPubXml::stringValue(
            lastNode(EPubXml::query(document.get(), kNavLabelQuery, namespaces, entry)));
        // A missing or unreadable play order becomes 0, which sorts such entries to the front.
        const qint32 playOrder =
            EPubXml::stringValue(
                lastNode(EPubXml::query(document.get(), kPlayOrderQuery, namespaces, entry)))
                .trimmed()
                .toInt();
        auto point = std::make_shared<NaviPoint>(playOrder, quint64(level), target);
        // The id is the place in the document, given before sorting, so it need not match the
        // final position in the list.
        point->setPointID(qint64(i));
        point->setTitle(label);
        if (const auto path = EPubXml::resolvedPath(ncxTocURL_, point->baseSRCPath())) {
            point->setChapter(naviPointDict_.value(*path));
        }
        points.push_back(std::move(point));
    }
    // The sort has to be stable: entries with equal play order, such as those of a file that gives
    // none, stay in document order.
    std::stable_sort(points.begin(), points.end(),
                     [](const auto& a, const auto& b) { return a->playOrder() < b->playOrder(); });
    return points;
}

// ---- Positions ----

double EPub::percentInBook(qint64 chapterIndex, qint64 paraIdx, qint64 offsetInPara) {
    const qint64 position = playorderIdxWithChapterID(chapterIndex);
    if (position == kNotFound) {
        return 0;
    }
    const auto& chapter = chapterAry_[size_t(position)];
    const qint64 offset = chapter->offsetInChapterWithPara(paraIdx, offsetInPara, true);
    // Being on the last page counts as finished. The fraction below is measured at the given
    // offset and would stay under 1 even with the whole last page on screen.
    if (chapterIndex == lastValidateChapterIDInBook() &&
        chapter->getPageIdxWithOffset(offset) + 1 == chapter->pagesInfo()->pageCount()) {
        return 1;
    }
    // Each chapter has an equal share of the book, whatever its length. In a book of 4 chapters,
    // offset 300 of 1000 in the second gives 1/4 + 0.3/4 = 0.325.
    const double count = double(chapterAry_.size());
    const qint64 length = chapter->length();
    // A chapter whose length is unknown counts as read from its start.
    const double inChapter = length > 0 ? double(offset) / double(length) : 0;
    return double(position) / count + inChapter / count;
}

std::shared_ptr<NaviPoint> EPub::naviPointWithChapter(qint64 chapterIndex, qint64 offsetInChapter) {
    // Finds the last entry at or before the offset, which needs the chapter's entries in ascending
    // order. With entries at 0, 500 and 1200, offset 700 stops at the third and returns the
    // second. If the first entry starts at 300, offset 100 returns null.
    std::shared_ptr<NaviPoint> previous;
    // The comparison is unsigned, so a negative offset becomes a very large one.
    const quint64 offset = quint64(offsetInChapter);
    for (const auto& point : allNaviPoints()) {
        if (point->chapterID() != chapterIndex) {
            continue;
        }
        const quint64 previousOffset = previous ? quint64(previous->offsetInChapter()) : 0;
        if (offset >= previousOffset && offset < quint64(point->offsetInChapter())) {
            return previous;
        }
        previous = point;
    }
    return previous;
}

// Tries in turn the contents entry at the offset, the chapter's own HTML title, the entries of
// earlier chapters and last the item reference without its extension.
QString EPub::naviTitleOfChapter(const std::shared_ptr<Chapter>& chapter, qint64 offset) {
    if (!chapter) {
        return {};
    }
    const auto point = naviPointWithChapter(chapter->chapterIndex(), offset);
    QString title = point ? point->title() : QString();
    if (title.isEmpty()) {
        title = chapter->htmlTitle();
    }
    qint64 position = playorderIdxWithChapterID(chapter->chapterIndex());
    // Walks back towards the start of the book and stops at the first chapter that yields a title,
    // so a chapter split over several files can show the title of the part before it.
    while (title.isEmpty() && position != kNotFound && position > 0) {
        --position;
        const auto earlier =
            naviPointWithChapter(chapterAry_[size_t(position)]->chapterIndex(), kNotFound);
        title = earlier ? earlier->title() : QString();
    }
    if (title.isEmpty()) {
        title = stripExtension(chapter->itemRef());
    }
    return title;
}

qint64 EPub::paraIdxInChapterFromItisInWholeBook(qint64 paraIdx,
                                                 std::shared_ptr<Chapter>* chapter) {
    // Subtracts the paragraph counts of the chapters passed. With counts 10, 5 and 8, index 12
    // becomes 2 in the second chapter. A negative index comes back unchanged with the first
    // chapter, so callers have to check the result.
    for (const auto& candidate : chapterAry_) {
        const qint64 count = candidate->parasCount();
        if (paraIdx < count) {
            if (chapter) {
                *chapter = candidate;
            }
            return paraIdx;
        }
        paraIdx -= count;
    }
    if (chapterAry_.empty()) {
        if (chapter) {
            *chapter = nullptr;
        }
        return -1;
    }
    if (chapter) {
        *chapter = chapterAry_.back();
    }
    // An index past the end is moved to the last paragraph of the last chapter: with the counts
    // above, 30 gives 7. If that chapter has no paragraphs, the result is -1.
    return chapterAry_.back()->parasCount() - 1;
}

// Turns a paragraph index counted over the whole book into an item reference and an index within
// the chapter, then stores it. The bookmark is changed in place, so a second call would take the
// chapter's index for a book-wide one. On failure it is left untouched.
bool EPub::updateBookMark(ReadBookmark& bookmark) {
    std::shared_ptr<Chapter> chapter;
    const qint64 index = paraIdxInChapterFromItisInWholeBook(bookmark.paraIdx(), &chapter);
    if (!chapter || index < 0 || index >= chapter->parasCount()) {
        return false;
    }
    bookmark.setChapterItemRef(chapter->itemRef());
    bookmark.setParaIdx(index);
    bookmark.setChapterTitle(chapter->title());
    RXDBManager::sharedInstance().updateQVMarkToRxMark(bookmark);
    return true;
}

// The same conversion for the reading position, with the same single use, but nothing is saved
// here: storing the changed progress is left to the caller.
bool EPub::updateReadProgress(EBookReadProgress& progress) {
    std::shared_ptr<Chapter> chapter;
    const qint64 index = paraIdxInChapterFromItisInWholeBook(progress.paraIdx(), &chapter);
    if (!chapter || index < 0 || index >= chapter->parasCount()) {
        return false;
    }
    progress.setChapterItemRef(chapter->itemRef());
    progress.setParaIdx(index);
    return true;
}

bool EPub::isBookLocalURL(const QUrl& url) const {
    // The directory's path ends in a slash, so with the book in "/books/a" a path under
    // "/books/ab" doesn't match. A URL with neither host nor path counts as local only if it has a
    // fragment, that is, a jump within the chapter.
    if (!url.host().isEmpty() || !url.path().isEmpty()) {
        return url.path().startsWith(directoryURL(unzippedDirPath_).path());
    }
    return url.hasFragment();
}

// ---- Pagination state ----

bool EPub::hasUncalculatedChapters(qint64 readStyle) const {
    // Compares the number of paginations saved for this style with the number of chapters.
    // Paginations that exist only in memory are not counted.
    return RXDBManager::sharedInstance().cachedPagesInfoCount(ebookEntityID_, readStyle) !=
           qint64(chapterAry_.size());
}

bool EPub::hasCompletePagesInfoCalculation() const {
    return !hasUncalculatedChapters(ReaderLayoutProvider::current()->readStyle());
}

void EPub::unloadChapterPagesInfoExcept(qint64 chapterIndex, qint64 nearByCount) {
    // Books of one or two chapters keep everything.
    if (chapterAry_.size() < 3) {
        return;
    }
    const qint64 style = ReaderLayoutProvider::current()->readStyle();
    for (qint64 i = 0; i < qint64(chapterAry_.size()); ++i) {
        // The range includes both ends: chapter 10 with a nearby count of 1 keeps 9, 10 and 11.
        if (i >= chapterIndex - nearByCount && i <= chapterIndex + nearByCount) {
            continue;
        }
        const auto& chapter = chapterAry_[size_t(i)];
        if (!chapter->hasLoadPagesInfoInMemory(style)) {
            continue;
        }
        // A pagination without text is one read back from the cache (or an empty one):
        // nothing is lost by dropping it, and its completeness is not worth a layout.
        const auto pagesInfo = chapter->chapterPagesInfoWithType(style);
        // A pagination that has text but is unfinished stays, even far from the current chapter:
        // its progress is held only in memory, and dropping it would make the next run start over.
        if (!pagesInfo->heldAttriStr() || pagesInfo->hasCompletedPageBreak()) {
            chapter->unloadAllPagesInfo();
        }
    }
}
