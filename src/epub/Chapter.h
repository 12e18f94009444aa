#pragma once
// One spine item of an open EPUB book: reads its markup through the book, keeps one
// pagination per reading style, and converts between character offsets, paragraph
// positions and pages of its styled text. Held by std::shared_ptr (paginations and
// table-of-contents entries point back at it weakly).

#include "platform/text/AttributedString.h"
#include "platform/text/TextRange.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class BookNoteItem;
class ChapterPagesInfo;
class KXCSSStylesheet;
class ReadBookmark;
struct ChapterRecord;

// How a chapter reaches its book (the book implements it). Called from the reading thread
// and from the pagination queues.
class EpubInfoDataSource {
public:
    virtual ~EpubInfoDataSource() = default;
    // The book's own CSS text.
    virtual QString epubCSSString() = 0;
    // The style sheet every chapter is laid out with; null only before the book exists.
    virtual std::shared_ptr<KXCSSStylesheet> cssStyleSheet() = 0;
    // The folder of the package document, a directory file URL.
    virtual QUrl ebookBaseURL() const = 0;
    // The whole file as UTF-8 text; nothing when it cannot be read or lies outside the book.
    virtual std::optional<QString> fileContentAtPath(const QString& path) = 0;
    // The path when the book may read it: the book answers only paths inside its unpacked
    // folder. Sources without such a folder take every path.
    virtual std::optional<QString> pathInBook(const QString& path) const { return path; }
    // The unpacked folder every file of the book lies in; empty for sources without one.
    virtual QString bookRootPath() const { return {}; }
};

class Chapter : public std::enable_shared_from_this<Chapter> {
public:
    static constexpr qint64 kNotFound = platform::TextRange::kNotFound;
    // Markup shown in place of a chapter whose file is missing or is not XHTML.
    static constexpr char kMissingFileHTML[] = "<h2>章节文件缺失，无法显示，请继续阅读<h2>";
    static constexpr char kBrokenFileHTML[] = "<h2>章节源文件错误，无法显示，请继续阅读。<h2>";
    // Markup shown in place of a chapter whose file is larger than the conversion ceiling.
    static constexpr char kTooLargeFileHTML[] = "<h2>章节文件过大，无法显示，请继续阅读。</h2>";
    // The largest chapter file converted: a guard against a size no device can hold, not a
    // limit on ordinary books. Below it a chapter of any shape (tens of megabytes of markup, a
    // paragraph of millions of characters) converts and paginates: its styled text is held
    // whole, about two bytes a character, while its conversion and the shaping of its
    // paragraphs take memory a piece at a time. A larger file is not even read and shows
    // kTooLargeFileHTML.
    static constexpr qint64 kDefaultConversionCeiling = qint64(1) << 30;
    // Posted on the caller's thread with no object and the keys below.
    static constexpr char kChapterBookmarksDidChangeNotification[] =
        "Chapter bookmarks did change notification";
    static constexpr char kChapterItemRefKey[] = "chapterItemRef";
    static constexpr char kPlayOrderKey[] = "playOrder";
    static constexpr char kNaviTitlesKey[] = "navi_titles";

    using Notes = std::vector<std::shared_ptr<BookNoteItem>>;
    // Other readers' notes of the chapter by author key (a user id text, or the reader's pin
    // for the reader's own public notes the server sends back).
    using ImportedNotes = std::map<QString, Notes>;
    using Bookmarks = std::vector<std::shared_ptr<ReadBookmark>>;
    using PagesInfoRef = std::shared_ptr<ChapterPagesInfo>;

    // `initWithPath:itemref:title:chapterIdx:entityID:`; callers pass the path as the title.
    // Create with std::make_shared.
    Chapter(const QString& path, const QString& itemref, const QString& title, qint64 chapterIdx,
            qint64 entityID);
    // A chapter of the chapter cache: the record's path, idref and index, then its row id,
    // offset and length.
    static std::shared_ptr<Chapter> fromRecord(const ChapterRecord& record, qint64 entityID);
    // The record the chapter cache stores (paragraph count as last known, -1 when not).
    ChapterRecord record() const;
    ~Chapter();
    Chapter(const Chapter&) = delete;
    Chapter& operator=(const Chapter&) = delete;

    // ---- Text ----

    // The markup from "<html" on, or an error heading; nothing while the title is empty.
    QString html();
    // The same markup in UTF-8, as the builder reads it: the file's own bytes when they are
    // valid UTF-8 and the chapter holds no markup read before, so they are neither decoded nor
    // kept; else html() in UTF-8.
    QByteArray htmlData();
    void unloadHtml();
    // The head's title text, "" when none.
    QString htmlTitle();
    // Characters of the current pagination's styled text; -1 while it has none.
    qint64 length();
    void setLength(qint64 length);
    // Bytes of the chapter's file, read from the disk without loading it; 0 when it is missing.
    // Pagination starts the largest chapters first, so that no large one is left to run alone
    // at the end.
    qint64 sourceSize() const;
    QString description() const;

    // ---- Fields ----

    qint64 dbID() const { return dbID_; }
    void setDbID(qint64 dbID) { dbID_ = dbID; }
    qint64 chapterIndex() const { return chapterIndex_; }
    void setChapterIndex(qint64 index) { chapterIndex_ = index; }
    qint64 ebookEntityID() const { return ebookEntityID_; }
    std::shared_ptr<EpubInfoDataSource> epubDataSource() const { return epubDataSource_.lock(); }
    void setEpubDataSource(const std::weak_ptr<EpubInfoDataSource>& source) {
        epubDataSource_ = source;
    }
    const QString& itemRef() const { return itemRef_; }
    const QString& spinePath() const { return spinePath_; }
    const QString& title() const { return title_; }
    qint64 offsetInBook() const { return offsetInBook_; }
    void setOffsetInBook(qint64 offset) { offsetInBook_ = offset; }
    qint64 numOfHTMLInit() const { return numOfHTMLInit_; }
    qint64 conversionCeiling() const { return conversionCeiling_; }
    void setConversionCeiling(qint64 bytes) { conversionCeiling_ = bytes; }
    // Whether the chapter's file is larger than the conversion ceiling, so that it shows
    // kTooLargeFileHTML (read from the file's size, whether its text was built or not).
    bool isRefusedAsTooLarge() const;

    // Filled and replaced by the reading screen.
    Notes& notes() { return notes_; }
    ImportedNotes& importedNotes() { return importedNotes_; }
    Bookmarks& bookmarks() { return bookmarks_; }

    // ---- Paginations ----

    // The pagination of the current reading style.
    PagesInfoRef pagesInfo();
    // From memory, else from the cache, else a new empty one (kept in memory); never null.
    PagesInfoRef chapterPagesInfoWithType(qint64 type);
    bool hasLoadPagesInfoInMemory(qint64 type) const;
    // Keeps a copy under its type, replacing what was there; stores nothing.
    void setPagesInfoIntoMemory(const PagesInfoRef& pagesInfo);
    // Keeps it in memory (updating a complete one already held) and stores it.
    void savePagesInfo(const PagesInfoRef& pagesInfo);
    void unloadUnusePagesInfo();
    void unloadAllPagesInfo();
    // The current pagination's page count; -1 when it has none.
    qint32 pageCount();
    qint64 currentPageOffsetInBook();

    // ---- Positions ----

    // Counted once and stored in the chapter cache; never below 0.
    qint64 parasCount();
    // One range per paragraph (its characters and its line break).
    std::vector<platform::TextRange> paraRanges();
    QStringList paraStrings();
    qint64 offsetInChapterWithPara(qint64 paraIdx, qint64 offsetInPara, bool validated);
    qint64 offsetInChapterTrimParaNewlineEnd(qint64 paraIdx, qint64 offsetInPara, bool validated);
    // Location = paragraph index, length = offset in it; (0, 0) past the text.
    platform::TextRange paraPositionWithOffsetInChapter(qint64 offset);
    // -1 when no page holds the offset.
    qint64 getPageIdxWithOffset(qint64 offset);
    qint64 getPageIdxWithParaPosition(qint64 paraIdx, qint64 offsetInPara);
    // (0, 0) for a page outside the pagination.
    platform::TextRange getRangeWithPageIdx(qint64 pageIdx);
    platform::TextRange getRangeInLastPage();
    // The page's styled text with its own copies of the text blocks.
    platform::AttributedString getRenderAttrStr(platform::TextRange range);
    qint64 offsetInChapterForAnchorID(const QString& anchorID);
    // The markup of the element's children; nothing when the file does not parse or has no
    // such element.
    std::optional<QString> htmlStringForFootnote(const QString& elementID);

    // ---- Notes and bookmarks ----

    qint64 indexOfNoteList(const BookNoteItem& note) const;
    void removeBookNote(const BookNoteItem& note);
    void updateBookNote(const BookNoteItem& note);
    void validateParaIdxOfNoteItem(BookNoteItem& note);
    void addBookmark(const std::shared_ptr<ReadBookmark>& bookmark);
    void removeBookmarkInRange(platform::TextRange range);
    Bookmarks bookmarksInRange(platform::TextRange range);

    // The paragraph ranges of a text: split at every "\n", each range holding its break; a
    // trailing empty paragraph is dropped.
    static std::vector<platform::TextRange> paragraphRangesOfText(const QString& text,
                                                                  QStringList* strings = nullptr);

private:
    // The current pagination's styled text (built when needed).
    std::shared_ptr<const platform::AttributedString> currentText();
    // The chapter file inside the book, or nothing. Once found it is remembered for the book
    // folder it was found in: the size, the text and the pagination each ask for it, and checking
    // that no link leads out of the book is most of the work.
    std::optional<QString> chapterFilePath() const;
    void ensureParagraphs();
    qint64 bookmarkOffset(ReadBookmark& bookmark);
    void postBookmarksChanged(const QStringList& titles) const;

    qint64 dbID_ = 0;
    qint64 chapterIndex_ = 0;
    const qint64 ebookEntityID_;
    std::weak_ptr<EpubInfoDataSource> epubDataSource_;
    const QString itemRef_;
    const QString spinePath_;
    const QString title_;
    qint64 offsetInBook_ = -1;
    qint64 numOfHTMLInit_ = 0;
    qint64 conversionCeiling_ = kDefaultConversionCeiling;
    Notes notes_;
    ImportedNotes importedNotes_;
    Bookmarks bookmarks_;

    // Guards the lazily computed text fields and the paginations held in memory, which the
    // reading thread and the pagination queues reach at the same time.
    mutable std::recursive_mutex lock_;
    mutable std::optional<QString> filePath_;
    mutable QUrl filePathBase_;
    std::optional<QString> html_;
    std::optional<QString> htmlTitle_;
    qint64 length_ = -1;
    bool hasParagraphs_ = false;
    std::vector<platform::TextRange> paraRanges_;
    qint64 parasCount_ = -1;
    QHash<qint64, PagesInfoRef> pagesInfoDic_;
};
