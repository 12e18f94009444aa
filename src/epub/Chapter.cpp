/*
 * Represents one spine item of a book: it finds and reads the markup, hands out paginations and
 * their text, and converts between paragraph positions, chapter offsets and pages. chapterFilePath
 * feeds html and htmlData, while pagesInfo supplies the text from which the paragraph ranges are
 * cut. Markup, head title, length, paragraph ranges and paginations are worked out on first use
 * and kept under lock_, with database reads and writes done outside it. The note and bookmark
 * lists are used without lock_, so callers must not change them from two threads at once.
 */
#include "src/epub/Chapter.h"

#include "src/data/BookNoteItem.h"
#include "src/data/ChapterRecord.h"
#include "src/data/RXDBManager.h"
#include "src/data/ReadBookmark.h"
#include "src/epub/ChapterPagesInfo.h"
#include "src/epub/EPubXml.h"
#include "src/epub/NSMutableAttributedStringCopyWithLayoutObject.h"
#include "src/epub/ReaderLayoutProvider.h"
#include "src/epub/UnpackingFolders.h"
#include "src/epub/layout/KXCoreTextLayoutFrame.h"
#include "src/epub/layout/KXHTMLAttributedStringBuilder.h"
#include "src/epub/layout/KXHTMLElement.h"
#include "src/epub/layout/KXSvgPicture.h"
#include "src/epub/layout/KXTextAttachment.h"
#include "src/epub/layout/KXTextBlock.h"
#include "src/epub/layout/NSAttributedStringKXCoreText.h"

#include "platform/core/NotificationCenter.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <algorithm>

namespace {

// The closing bracket is left out so that a tag with attributes, such as one with an xmlns, is
// found too. The byte form serves htmlData, which searches the file before any conversion to
// QString; both must name the same tag.
const QString kHtmlTag = QStringLiteral("<html");
constexpr char kHtmlTagBytes[] = "<html";
// The number of leading characters of a note's first line that are compared when its paragraph is
// looked for.
constexpr int kNoteKeyLength = 9;
// Shifts tried, in order, when a note's paragraphs have moved.
constexpr int kNoteShifts[] = {0, 1, -1, 2, -2, 3, -3, 4, -4, 5, -5};

// Gives "c.xhtml" for "a/b/c.xhtml", and the whole string when it has no slash.
QString lastPathComponent(const QString& path) {
    return path.section(u'/', -1);
}

// A spine item that is a picture (JPEG, PNG, GIF ...) or an SVG document is a page showing it,
// fitted to the page and centred across and down.
const QString kPicturePageHTML =
    QStringLiteral("<html><head><title></title></head><body><div style=\"text-align:center\">"
                   "<img src=\"%1\" alt=\"\" style=\"%2: true\"/></div></body></html>");

const QStringList kPictureSuffixes = {QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                      QStringLiteral("png"), QStringLiteral("gif"),
                                      QStringLiteral("bmp"), QStringLiteral("webp")};

// By the file's name: chapters are XHTML whatever their first bytes look like.
bool isPictureFile(const QString& path) {
    return KXSvgPicture::isSvgFile(path) ||
           kPictureSuffixes.contains(QFileInfo(path).suffix().toLower());
}

// The error page of a chapter too large to convert, said once in the log with its size.
QString tooLargeHTML(const QString& path, qint64 bytes, qint64 ceiling) {
    qWarning().noquote() << "chapter" << path << "is too large to show:" << bytes
                         << "bytes, over the ceiling of" << ceiling << "bytes; not read";
    return QString::fromUtf8(Chapter::kTooLargeFileHTML);
}

QString picturePageHTML(const QString& path) {
    // Only the file name is used, so the image address is relative to the folder the picture lies
    // in. It is percent-encoded for the URL and then escaped for the attribute: "my pic.png"
    // becomes "my%20pic.png".
    const QString name = QString::fromLatin1(QUrl::toPercentEncoding(lastPathComponent(path)));
    // Both markers are filled in one call, so a percent sequence in the encoded name is not itself
    // scanned for markers.
    return kPicturePageHTML.arg(name.toHtmlEscaped(), KXTextAttachment::kCentredOnPageProperty);
}

} // namespace

Chapter::Chapter(const QString& path, const QString& itemref, const QString& title,
                 qint64 chapterIdx, qint64 entityID)
    : chapterIndex_(chapterIdx)
    , ebookEntityID_(entityID)
    , itemRef_(itemref)
    , spinePath_(QString(path).replace(u' ', QStringLiteral("%20")))
    , title_(title.isEmpty() ? title : lastPathComponent(path)) {}

Chapter::~Chapter() = default;

std::shared_ptr<Chapter> Chapter::fromRecord(const ChapterRecord& record, qint64 entityID) {
    auto chapter = std::make_shared<Chapter>(record.spinePath, record.itemRef, record.spinePath,
                                             record.chapterIndex, entityID);
    chapter->dbID_ = record.dbID;
    chapter->offsetInBook_ = record.offsetInBook;
    chapter->length_ = record.length;
    // A negative count in the record means it is not known; the member then keeps its initial
    // value and parasCount() works the number out when asked.
    if (record.parasCount >= 0) {
        chapter->parasCount_ = record.parasCount;
    }
    return chapter;
}

ChapterRecord Chapter::record() const {
    ChapterRecord record;
    record.dbID = dbID_;
    record.chapterIndex = chapterIndex_;
    record.itemRef = itemRef_;
    record.spinePath = spinePath_;
    // The count, offset and length are read together under the lock, so the record holds values of
    // one moment. Callers can then pass it to the database without holding the lock.
    const std::scoped_lock guard(lock_);
    record.parasCount = parasCount_;
    record.offsetInBook = offsetInBook_;
    record.length = length_;
    return record;
}

QString Chapter::description() const {
    return QStringLiteral("<Chapter %1> %2 %3 %4 %5")
        .arg(quintptr(this), 0, 16)
        .arg(chapterIndex_)
        .arg(itemRef_, title_, spinePath_);
}

// ---- Text ----

std::optional<QString> Chapter::chapterFilePath() const {
    const auto source = epubDataSource();
    if (!source) {
        return std::nullopt;
    }
    const QUrl base = source->ebookBaseURL();
    if (base.isEmpty()) {
        return std::nullopt;
    }
    {
        const std::scoped_lock guard(lock_);
        // The remembered path counts only for the base it was found under; when the book's base
        // URL changes, the file is looked up again.
        if (filePath_ && filePathBase_ == base) {
            return filePath_;
        }
    }
    // Two spellings of the spine path are tried, first as stored and then re-escaped. Each must
    // resolve against the base, be accepted by pathInBook and name an existing regular file, so a
    // directory does not count as found.
    const auto found = [&]() -> std::optional<QString> {
        if (auto path = EPubXml::resolvedPath(base, spinePath_)) {
            if (auto inside = source->pathInBook(*path); inside && QFileInfo(*inside).isFile()) {
                return inside;
            }
        }
        // Names with characters a URL does not take as they are: unescape, then escape anew.
        const QString reescaped = QString::fromLatin1(QUrl::toPercentEncoding(
            QUrl::fromPercentEncoding(spinePath_.toUtf8()), QByteArrayLiteral("/")));
        if (auto path = EPubXml::resolvedPath(base, reescaped)) {
            if (auto inside = source->pathInBook(*path); inside && QFileInfo(*inside).isFile()) {
                return inside;
            }
        }
        return std::nullopt;
    }();
    // A file not found now may be there later: only a found one is remembered.
    if (found) {
        const std::scoped_lock guard(lock_);
        filePath_ = found;
        filePathBase_ = base;
    }
    return found;
}

bool Chapter::isRefusedAsTooLarge() const {
    const auto path = chapterFilePath();
    // Pictures are exempt because their markup is a short page that names the file, whatever the
    // file's size. A file of exactly the ceiling is still accepted, as in html() and htmlData().
    return path && !isPictureFile(*path) && QFileInfo(*path).size() > conversionCeiling_;
}

// Returns the markup from the first "<html" on, or a stand-alone page for a picture, an oversized
// file, or one that is missing or broken. The result is kept until unloadHtml, and numOfHTMLInit_
// counts the times it was built from a file that was found.
QString Chapter::html() {
    {
        const std::scoped_lock guard(lock_);
        if (html_) {
            return *html_;
        }
    }
    if (const auto pending = chapterFilePath()) {
        // A chapter of a book still unpacking is read once it is there.
        UnpackingFolders::shared().waitUntilReady(*pending);
    }
    const std::scoped_lock guard(lock_);
    // Checked a second time because another thread may have built the markup during the wait,
    // which runs without the lock so that it does not hold up the chapter's other users.
    if (html_) {
        return *html_;
    }
    const auto path = chapterFilePath();
    if (!path) {
        html_ = QString::fromUtf8(kMissingFileHTML);
        return *html_;
    }
    if (title_.isEmpty()) {
        return {};
    }
    if (isPictureFile(*path)) {
        html_ = picturePageHTML(*path);
        ++numOfHTMLInit_;
        return *html_;
    }
    const qint64 bytes = QFileInfo(*path).size();
    // The size is tested before the content is read, so an oversized chapter is never loaded into
    // memory here.
    if (bytes > conversionCeiling_) {
        html_ = tooLargeHTML(*path, bytes, conversionCeiling_);
        ++numOfHTMLInit_;
        return *html_;
    }
    const auto source = epubDataSource();
    const std::optional<QString> text = source ? source->fileContentAtPath(*path) : std::nullopt;
    // Whatever stands before the tag, such as an XML declaration or a doctype, is dropped. A file
    // that could not be read and one without the tag both give -1 and so the broken-file page.
    const qsizetype start = text ? text->indexOf(kHtmlTag) : -1;
    html_ = start < 0 ? QString::fromUtf8(kBrokenFileHTML) : text->mid(start);
    ++numOfHTMLInit_;
    return *html_;
}

// Gives the same markup as html() in UTF-8, but takes it straight from the file's bytes when it
// can. That road does not fill html_, so a large chapter is not also held as a UTF-16 string; each
// such call reads the file again.
QByteArray Chapter::htmlData() {
    {
        const std::scoped_lock guard(lock_);
        if (html_) {
            return html_->toUtf8();
        }
    }
    // A chapter over the conversion ceiling, a broken or a non-UTF-8 one takes the text road,
    // which shows the right page for each.
    const auto path = chapterFilePath();
    if (path) {
        // A chapter of a book still unpacking is read once it is there.
        UnpackingFolders::shared().waitUntilReady(*path);
    }
    const qint64 size = path ? QFileInfo(*path).size() : 0;
    if (path && !title_.isEmpty() && !isPictureFile(*path) && size <= conversionCeiling_) {
        QFile file(*path);
        if (file.open(QIODevice::ReadOnly)) {
            QByteArray bytes = file.readAll();
            const qsizetype start = bytes.indexOf(kHtmlTagBytes);
            // Only the part from the tag on has to be valid UTF-8, since the bytes before it are
            // thrown away. If the check fails, control falls through to html(), which reads
            // through the data source instead.
            if (start >= 0 && QByteArrayView(bytes).sliced(start).isValidUtf8()) {
                // Cut in place: a copy would hold a large chapter's markup twice.
                bytes.remove(0, start);
                const std::scoped_lock guard(lock_);
                ++numOfHTMLInit_;
                return bytes;
            }
        }
    }
    return html().toUtf8();
}

void Chapter::unloadHtml() {
    const std::scoped_lock guard(lock_);
    // The head title, the length and the paragraph ranges have their own members and stay; the
    // next html() call reads the file again.
    html_.reset();
}

QString Chapter::htmlTitle() {
    {
        const std::scoped_lock guard(lock_);
        if (htmlTitle_) {
            return *htmlTitle_;
        }
    }
    // html() takes the lock itself and may wait for unpacking, so it is called with no lock held.
    // Two threads may both parse the title here; the later one simply stores it again.
    const QString title = EPubXml::htmlHeadTitle(html());
    const std::scoped_lock guard(lock_);
    htmlTitle_ = title;
    return title;
}

std::shared_ptr<const platform::AttributedString> Chapter::currentText() {
    // The text belongs to the pagination of the current read style, so asking for it may first
    // create or load that pagination.
    return pagesInfo()->attriStr();
}

qint64 Chapter::length() {
    {
        const std::scoped_lock guard(lock_);
        // -1 stands for a length not yet known. When there is no text the member stays -1, so a
        // later call tries again instead of keeping a false 0.
        if (length_ != -1) {
            return length_;
        }
    }
    const auto text = currentText();
    const std::scoped_lock guard(lock_);
    length_ = text ? text->length() : -1;
    return length_;
}

qint64 Chapter::sourceSize() const {
    const auto path = chapterFilePath();
    return path ? QFileInfo(*path).size() : 0;
}

void Chapter::setLength(qint64 length) {
    const std::scoped_lock guard(lock_);
    length_ = length;
}

// ---- Paginations ----

Chapter::PagesInfoRef Chapter::pagesInfo() {
    return chapterPagesInfoWithType(ReaderLayoutProvider::current()->readStyle());
}

// Looks in memory first, then in the database, and last makes a fresh pagination of that type, so
// the result is not null. The database is asked without the lock held, which is why the map is
// checked again before inserting.
Chapter::PagesInfoRef Chapter::chapterPagesInfoWithType(qint64 type) {
    {
        const std::scoped_lock guard(lock_);
        if (auto held = pagesInfoDic_.value(type)) {
            return held;
        }
    }
    PagesInfoRef pagesInfo = RXDBManager::sharedInstance().pagesInfoOfChapterInStyle(*this, type);
    if (!pagesInfo) {
        pagesInfo = ChapterPagesInfo::initWithType(type);
    }
    // shared_from_this() needs a chapter already owned by a shared_ptr, as fromRecord makes it;
    // calling this on a chapter on the stack or inside its constructor would throw.
    pagesInfo->setBelongedChapter(shared_from_this());
    const std::scoped_lock guard(lock_);
    // Another thread may have put one in while the cache was read; the first one stays.
    if (auto held = pagesInfoDic_.value(type)) {
        return held;
    }
    pagesInfoDic_.insert(type, pagesInfo);
    return pagesInfo;
}

bool Chapter::hasLoadPagesInfoInMemory(qint64 type) const {
    const std::scoped_lock guard(lock_);
    return pagesInfoDic_.contains(type);
}

void Chapter::setPagesInfoIntoMemory(const PagesInfoRef& pagesInfo) {
    if (!pagesInfo) {
        return;
    }
    // A copy goes into the map, so later changes to the caller's object do not reach the one in
    // memory. Unlike savePagesInfo, this replaces the held object and writes nothing to the
    // database.
    auto copy = pagesInfo->copy();
    const std::scoped_lock guard(lock_);
    // A run's pagination carries the page offset of when the run began; the book-wide passes
    // since then set the one in memory, which stays.
    if (const PagesInfoRef held = pagesInfoDic_.value(pagesInfo->type());
        held && held->pageOffsetInBook() >= 0) {
        copy->resetPageOffsetInBook(held->pageOffsetInBook());
    }
    pagesInfoDic_.insert(pagesInfo->type(), std::move(copy));
}

void Chapter::savePagesInfo(const PagesInfoRef& pagesInfo) {
    if (!pagesInfo) {
        return;
    }
    const qint64 type = pagesInfo->type();
    PagesInfoRef held;
    {
        const std::scoped_lock guard(lock_);
        held = pagesInfoDic_.value(type);
    }
    // An object is updated in place only if it already has pages; one still empty, as
    // chapterPagesInfoWithType creates it, is replaced by a copy.
    if (held && held != pagesInfo && held->pageCount() > 0) {
        // The object in memory stays, so views holding it see the new ranges.
        if (held->pageCount() != pagesInfo->pageCount()) {
            held->setPageRanges(pagesInfo->pagesRanges());
        }
        // The offset a run carries is as old as the run: it only fills in an unknown one.
        if (held->pageOffsetInBook() < 0 && pagesInfo->pageOffsetInBook() >= 0) {
            held->resetPageOffsetInBook(pagesInfo->pageOffsetInBook());
        }
    } else {
        auto copy = pagesInfo->copy();
        const std::scoped_lock guard(lock_);
        pagesInfoDic_.insert(type, std::move(copy));
    }
    // The database receives the pagination that was passed in, not the held one, and is written
    // after the lock is released.
    RXDBManager::sharedInstance().saveChapterInfoToDatabase(*this, pagesInfo);
}

void Chapter::unloadUnusePagesInfo() {
    const qint64 current = ReaderLayoutProvider::current()->readStyle();
    const std::scoped_lock guard(lock_);
    // Taken out before the clear and put back after it, so the pagination on screen stays the same
    // object. If none is held for the current style, the map simply ends up empty.
    const PagesInfoRef kept = pagesInfoDic_.value(current);
    pagesInfoDic_.clear();
    if (kept) {
        pagesInfoDic_.insert(current, kept);
    }
}

void Chapter::unloadAllPagesInfo() {
    const std::scoped_lock guard(lock_);
    pagesInfoDic_.clear();
}

qint32 Chapter::pageCount() {
    return pagesInfo()->pageCount();
}

qint64 Chapter::currentPageOffsetInBook() {
    return pagesInfo()->pageOffsetInBook();
}

// ---- Positions ----

std::vector<platform::TextRange> Chapter::paragraphRangesOfText(const QString& text,
                                                                QStringList* strings) {
    // Each range counts its line break, and the last one counts a break even where the text has
    // none. "ab\ncd" gives {0, 3} and {3, 3}, which add up to 6 for a text of 5 characters. A
    // closing break opens no further paragraph: "ab\n" gives just {0, 3}. Code that uses a range's
    // length as text must therefore take one off.
    std::vector<platform::TextRange> ranges;
    if (strings) {
        strings->clear();
    }
    // Found by scanning, not by splitting: a long chapter's paragraphs are not copied unless
    // their texts are asked for.
    const qsizetype length = text.size();
    qsizetype start = 0;
    while (start < length) {
        const qsizetype newline = text.indexOf(u'\n', start);
        const qsizetype end = newline < 0 ? length : newline;
        ranges.push_back({start, end - start + 1});
        // The strings leave the line break out, so a string is one shorter than its range.
        if (strings) {
            strings->append(text.mid(start, end - start));
        }
        start = end + 1;
    }
    // An empty text is one empty paragraph, as a split of it is.
    if (length == 0) {
        ranges.push_back({0, 1});
        if (strings) {
            strings->append(QString());
        }
    }
    return ranges;
}

void Chapter::ensureParagraphs() {
    {
        const std::scoped_lock guard(lock_);
        if (hasParagraphs_) {
            return;
        }
    }
    // Built outside the lock: the pagination takes its own lock and reads the markup.
    const auto text = currentText();
    auto ranges = paragraphRangesOfText(text ? text->string() : QString());
    const std::scoped_lock guard(lock_);
    // Another thread may have finished first; its ranges then stay. The flag, not the vector,
    // tells whether the ranges have been built.
    if (!hasParagraphs_) {
        paraRanges_ = std::move(ranges);
        hasParagraphs_ = true;
    }
}

std::vector<platform::TextRange> Chapter::paraRanges() {
    ensureParagraphs();
    const std::scoped_lock guard(lock_);
    return paraRanges_;
}

QStringList Chapter::paraStrings() {
    // Made when asked, not kept: a long chapter's text is held once, by its pagination.
    const auto text = currentText();
    QStringList strings;
    paragraphRangesOfText(text ? text->string() : QString(), &strings);
    return strings;
}

// Takes the count from memory, then from the database, and only then from the paragraph ranges,
// which need the whole text. A count obtained by the last road is saved, so that a later session
// can skip the layout.
qint64 Chapter::parasCount() {
    {
        const std::scoped_lock guard(lock_);
        if (parasCount_ >= 0) {
            return parasCount_;
        }
    }
    RXDBManager& database = RXDBManager::sharedInstance();
    qint64 count = database.savedChapterParasCount(record(), ebookEntityID_);
    if (count == -1) {
        count = qint64(paraRanges().size());
        // The record is a snapshot taken before the count is known, so the new count is put in by
        // hand before saving.
        ChapterRecord counted = record();
        counted.parasCount = count;
        database.saveChapterParasCountToDatabase(counted, ebookEntityID_);
    }
    count = std::max<qint64>(count, 0);
    const std::scoped_lock guard(lock_);
    parasCount_ = count;
    return count;
}

// Adds the lengths of the paragraphs before paraIdx to the offset inside it. With the ranges {0,
// 3} and {3, 3}, paragraph 1 at offset 1 gives 3 + 1 = 4, and paragraph 0 at offset 2, its line
// break, gives 0 + 2 + 1 = 3. Passing validated as false first pulls an index or offset that is
// too large back into range.
qint64 Chapter::offsetInChapterWithPara(qint64 paraIdx, qint64 offsetInPara, bool validated) {
    const auto ranges = paraRanges();
    const qint64 n = qint64(ranges.size());
    if (!validated) {
        if (paraIdx >= n) {
            paraIdx = parasCount() - 1;
        } else if (paraIdx >= 0 && offsetInPara >= ranges[size_t(paraIdx)].length) {
            offsetInPara = ranges[size_t(paraIdx)].length - 1;
        }
    }
    // A negative paragraph counts as past the end, as an unsigned index would.
    const bool pastEnd = paraIdx < 0 || paraIdx >= n;
    const qint64 before = pastEnd ? n : paraIdx;
    qint64 start = 0;
    for (qint64 k = 0; k < before; ++k) {
        start += ranges[size_t(k)].length;
    }
    // A position past the last paragraph gives the sum of all the ranges, which includes the break
    // counted for the last paragraph.
    if (pastEnd) {
        return start;
    }
    const qint64 length = ranges[size_t(paraIdx)].length;
    // An offset on the paragraph's line break is the next paragraph's first character.
    return start + std::min(length - 1, offsetInPara) + (offsetInPara == length - 1 ? 1 : 0);
}

// Differs from offsetInChapterWithPara in two ways: an offset on the line break stays there, so
// paragraph 0 at offset 2 of {0, 3} gives 2 and not 3, and an unvalidated position that is too
// large gives kNotFound instead of being clamped.
qint64 Chapter::offsetInChapterTrimParaNewlineEnd(qint64 paraIdx, qint64 offsetInPara,
                                                  bool validated) {
    const auto ranges = paraRanges();
    const qint64 n = qint64(ranges.size());
    if (!validated &&
        (paraIdx >= n || (paraIdx >= 0 && offsetInPara >= ranges[size_t(paraIdx)].length))) {
        return kNotFound;
    }
    const bool pastEnd = paraIdx < 0 || paraIdx >= n;
    const qint64 before = pastEnd ? n : paraIdx;
    qint64 start = 0;
    for (qint64 k = 0; k < before; ++k) {
        start += ranges[size_t(k)].length;
    }
    if (pastEnd) {
        return start;
    }
    return start + std::min(ranges[size_t(paraIdx)].length - 1, offsetInPara);
}

// The result uses a text range as a pair: location is the paragraph's index and length the offset
// inside it. With the ranges {0, 3} and {3, 3}, offset 4 gives {1, 1}. An offset past the end
// gives {0, 0}, which is also the answer for the chapter's first character.
platform::TextRange Chapter::paraPositionWithOffsetInChapter(qint64 offset) {
    const auto ranges = paraRanges();
    qint64 start = 0;
    for (size_t k = 0; k < ranges.size(); ++k) {
        const qint64 end = start + ranges[k].length;
        if (end > offset) {
            return {qsizetype(k), offset - start};
        }
        start = end;
    }
    return {0, 0};
}

qint64 Chapter::getPageIdxWithOffset(qint64 offset) {
    const auto ranges = pagesInfo()->pagesRanges();
    for (size_t k = 0; k < ranges.size(); ++k) {
        if (ranges[k].contains(offset)) {
            return qint64(k);
        }
    }
    return -1;
}

qint64 Chapter::getPageIdxWithParaPosition(qint64 paraIdx, qint64 offsetInPara) {
    const qint64 offset = offsetInChapterWithPara(paraIdx, offsetInPara, false);
    if (offset == kNotFound) {
        return kNotFound;
    }
    const qint64 page = getPageIdxWithOffset(offset);
    // getPageIdxWithOffset reports a miss as -1, while callers of this method test for kNotFound,
    // so the value is translated here.
    return page < 0 ? kNotFound : page;
}

platform::TextRange Chapter::getRangeWithPageIdx(qint64 pageIdx) {
    const auto ranges = pagesInfo()->pagesRanges();
    if (pageIdx < 0 || pageIdx >= qint64(ranges.size())) {
        return {0, 0};
    }
    return ranges[size_t(pageIdx)];
}

platform::TextRange Chapter::getRangeInLastPage() {
    const auto ranges = pagesInfo()->pagesRanges();
    return ranges.empty() ? platform::TextRange{0, 0} : ranges.back();
}

// Cuts one page out of the chapter's text and marks what the cut itself changes: top margins that
// must not repeat, a first line that continues a paragraph, and a last line that ends inside a
// word. A start outside the text gives an empty string.
platform::AttributedString Chapter::getRenderAttrStr(platform::TextRange range) {
    const auto text = currentText();
    if (!text) {
        return {};
    }
    const qsizetype total = text->length();
    const qsizetype start = range.location;
    if (start < 0 || start >= total) {
        return {};
    }
    // A range with a negative length or one reaching past the end gives the whole chapter, without
    // any of the page marks below.
    if (range.length < 0 || start + range.length > total) {
        return *text;
    }
    platform::AttributedString page =
        NSMutableAttributedStringCopyWithLayoutObject::copyWithLayoutObject(text->substring(range));
    if (start >= 2) {
        // A page that begins inside blocks opened on an earlier page does not repeat their
        // top margins.
        platform::TextRange run;
        // The search covers start - 2 to start, so it looks past a line break at start - 1. The
        // blocks continue only if the run found also includes start: for a page starting at 10, a
        // run {8, 3} does, since 10 - 8 is less than 3, while {8, 2} ends before it.
        const auto* earlier = text->attribute(KXHTMLElement::kTextBlocksKey, start - 2, &run,
                                              platform::TextRange{start - 2, 3});
        const bool continues = earlier && earlier->objects() && !earlier->objects()->empty() &&
                               start >= run.location && start - run.location < run.length;
        if (continues && !page.isEmpty()) {
            if (const auto* blocks = page.attribute(KXHTMLElement::kTextBlocksKey, 0);
                blocks && blocks->objects()) {
                for (const auto& block :
                     platform::sharedObjectsOf<KXTextBlock>(*blocks->objects())) {
                    block->margin(KXTextBlock::MarginTop).setValue(0);
                }
            }
        }
    }
    // A nonzero offset inside the paragraph means the page starts in its middle; the mark goes on
    // the page's first character.
    if (paraPositionWithOffsetInChapter(start).length != 0 && !page.isEmpty()) {
        page.addAttribute(kKXStartWithPageBreak, platform::AttributeValue(qint64(1)), {0, 1});
    }
    // The pagination broke the page's last line inside a word (hyphenation moves only whole
    // letters of English words): the page shows the hyphen as lines within a page do.
    const qsizetype end = range.end();
    // Both sides of the cut must be ASCII letters. A page ending in "read" before "ing" is marked,
    // while one ending at a space, a digit or a Chinese character is not.
    const auto isWordLetter = [](QChar c) { return c.isLetter() && c.unicode() < 0x80; };
    if (range.length > 0 && end < total && isWordLetter(text->string().at(end - 1)) &&
        isWordLetter(text->string().at(end))) {
        page.addAttribute(kKXEndWithHyphen, platform::AttributeValue(qint64(1)),
                          {range.length - 1, 1});
    }
    return page;
}

qint64 Chapter::offsetInChapterForAnchorID(const QString& anchorID) {
    const auto text = currentText();
    if (!text) {
        return kNotFound;
    }
    // The whole anchor table hangs on the first character as one map, so a known anchor needs no
    // search. An anchor missing from the table is looked for in the text's own attributes.
    if (const auto* table = text->attribute(KXHTMLAttributedStringBuilder::kAnchorOffsetKey, 0);
        table && table->map() && !table->map()->isEmpty() && table->map()->contains(anchorID)) {
        return table->map()->value(anchorID).toLongLong();
    }
    return NSAttributedStringKXCoreText::rangeOfAnchorNamed(*text, anchorID).location;
}

std::optional<QString> Chapter::htmlStringForFootnote(const QString& elementID) {
    const auto source = epubDataSource();
    if (!source) {
        return std::nullopt;
    }
    const auto path = EPubXml::resolvedPath(source->ebookBaseURL(), spinePath_);
    if (!path) {
        return std::nullopt;
    }
    // Read afresh from the source and not taken from html(), which may hold a substitute page
    // instead of the chapter's own markup.
    const auto text = source->fileContentAtPath(*path);
    if (!text) {
        return std::nullopt;
    }
    return EPubXml::htmlChildrenOfElementWithID(*text, elementID);
}

// ---- Notes ----

qint64 Chapter::indexOfNoteList(const BookNoteItem& note) const {
    // A note without a positive id matches nothing, so two such notes are not mistaken for each
    // other, and removeBookNote and updateBookNote leave the list as it is.
    if (note.noteID() <= 0) {
        return kNotFound;
    }
    for (size_t k = 0; k < notes_.size(); ++k) {
        if (notes_[k] && notes_[k]->noteID() == note.noteID()) {
            return qint64(k);
        }
    }
    return kNotFound;
}

void Chapter::removeBookNote(const BookNoteItem& note) {
    const qint64 index = indexOfNoteList(note);
    if (index != kNotFound) {
        notes_.erase(notes_.begin() + index);
    }
}

void Chapter::updateBookNote(const BookNoteItem& note) {
    const qint64 index = indexOfNoteList(note);
    if (index != kNotFound) {
        // The list keeps its own copy, so the caller may go on changing the note without altering
        // the one held here.
        notes_[size_t(index)] = note.copy();
    }
}

// Finds the paragraphs a note belongs to again when they have moved by up to five places. For a
// note on paragraph 12 it tries 12, 13, 11, 14 and so on, comparing the text at the start offset
// with the beginning of the digest. The nearest match wins and both indexes move by the same
// shift; without a match they stay.
void Chapter::validateParaIdxOfNoteItem(BookNoteItem& note) {
    if (note.endParaIdx() < note.startParaIdx()) {
        note.setEndParaIdx(note.startParaIdx());
    }
    const QString key = note.digest().section(u'\n', 0, 0).left(kNoteKeyLength);
    const auto ranges = paraRanges();
    const auto text = currentText();
    const QString chapterText = text ? text->string() : QString();
    const qint64 count = qint64(ranges.size());
    // The note's indexes are converted to signed numbers so that a negative shift near the
    // chapter's start gives a value below zero, which the range test rejects, instead of wrapping
    // round to a huge one.
    const qint64 start = qint64(note.startParaIdx());
    const qint64 end = qint64(note.endParaIdx());
    const qint64 startOffset = qint64(note.startOffsetInPara());
    const qint64 endOffset = qint64(note.endOffsetInPara());
    for (const int shift : kNoteShifts) {
        const qint64 e = end + shift;
        const qint64 s = start + shift;
        if (e >= count || s < 0 || e < 0 || s >= count) {
            continue;
        }
        // The end offset may equal the paragraph's length, as it lies just behind the selection,
        // but the start must fall inside its paragraph.
        if (ranges[size_t(e)].length < endOffset || startOffset >= ranges[size_t(s)].length) {
            continue;
        }
        // The paragraph's text without its line break.
        const QStringView paragraph =
            QStringView(chapterText)
                .mid(ranges[size_t(s)].location,
                     std::min(ranges[size_t(s)].length - 1,
                              chapterText.size() - ranges[size_t(s)].location));
        const qsizetype remaining = paragraph.size() - startOffset;
        // With fewer than 10 characters left, all of them are taken, otherwise the first 9. A note
        // starting 5 characters before the paragraph's end is thus compared by those 5, just as
        // the digest's first line stops at the line break.
        const QStringView found =
            paragraph.mid(startOffset, remaining < kNoteKeyLength + 1 ? -1 : kNoteKeyLength);
        if (found == key) {
            note.setStartParaIdx(quint64(s));
            note.setEndParaIdx(quint64(e));
            return;
        }
    }
}

// ---- Bookmarks ----

qint64 Chapter::bookmarkOffset(ReadBookmark& bookmark) {
    // The chapter offset is worked out once and stored in the bookmark, so even a plain lookup
    // such as bookmarksInRange may change the bookmarks it examines.
    if (bookmark.offsetInChapter() == ReadBookmark::kOffsetNotFound) {
        bookmark.setOffsetInChapter(
            offsetInChapterWithPara(bookmark.paraIdx(), bookmark.offsetInPara(), true));
    }
    return bookmark.offsetInChapter();
}

Chapter::Bookmarks Chapter::bookmarksInRange(platform::TextRange range) {
    Bookmarks found;
    for (const auto& bookmark : bookmarks_) {
        if (bookmark && range.contains(bookmarkOffset(*bookmark))) {
            found.push_back(bookmark);
        }
    }
    return found;
}

void Chapter::removeBookmarkInRange(platform::TextRange range) {
    QStringList titles;
    Bookmarks kept;
    for (const auto& bookmark : bookmarks_) {
        // The order of the conditions matters: the database is asked to delete only a bookmark
        // inside the range, and one whose deletion fails stays in the list, so memory and database
        // keep agreeing.
        if (bookmark && range.contains(bookmarkOffset(*bookmark)) &&
            RXDBManager::sharedInstance().deleteBookmarkWithID(bookmark->bookmarkID())) {
            titles.append(bookmark->chapterTitle());
            continue;
        }
        kept.push_back(bookmark);
    }
    // Equal sizes mean that nothing was removed, and observers are then not told.
    if (kept.size() == bookmarks_.size()) {
        return;
    }
    bookmarks_ = std::move(kept);
    postBookmarksChanged(titles);
}

void Chapter::addBookmark(const std::shared_ptr<ReadBookmark>& bookmark) {
    if (!bookmark) {
        return;
    }
    // A bookmark whose id is already held is ignored without a notification. The bookmark is added
    // to memory alone; this method does not write it to the database.
    for (const auto& held : bookmarks_) {
        if (held && held->bookmarkID() == bookmark->bookmarkID()) {
            return;
        }
    }
    bookmarks_.push_back(bookmark);
    postBookmarksChanged({bookmark->chapterTitle()});
}

void Chapter::postBookmarksChanged(const QStringList& titles) const {
    // Carries the item reference and chapter index so that an observer can tell which chapter
    // changed, along with the titles of the bookmarks added or removed. It is posted after the
    // list has been updated, so an observer that reads the bookmarks sees the new state.
    platform::NotificationCenter::defaultCenter().post(
        QString::fromUtf8(kChapterBookmarksDidChangeNotification), {},
        {{QString::fromUtf8(kChapterItemRefKey), itemRef_},
         {QString::fromUtf8(kPlayOrderKey), chapterIndex_},
         {QString::fromUtf8(kNaviTitlesKey), titles}});
}
