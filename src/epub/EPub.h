#pragma once
// One open EPUB book: finds the package document through the container file, builds the
// spine's chapters (or takes them from the chapter cache), reads the table of contents and
// the book's style sheets, and answers the lookups of the reading screen, the catalogue and
// the pagination. Every file of the book is read through fileContentAtPath(), which refuses
// paths that leave the unpacked folder. Held by std::shared_ptr (chapters reach it weakly).

#include "platform/views/WeakDelegate.h"
#include "src/epub/Chapter.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class BookModel;
class EBookReadProgress;
class EPub;
class KXCSSStylesheet;
class NaviPoint;
class ReadBookmark;

// Receives the result of EPub::parse(), on the thread that ran it.
class EpubLoadDelegate {
public:
    virtual ~EpubLoadDelegate() = default;
    virtual void onEpubDidLoaded(EPub& epub) = 0;
    // The book passes a null error.
    virtual void onEpubDidFailToLoad(EPub& epub, const QString& error) = 0;
};

class EPub : public EpubInfoDataSource, public std::enable_shared_from_this<EPub> {
public:
    static constexpr qint64 kNotFound = std::numeric_limits<qint64>::max();
    static constexpr char kContainerPath[] = "META-INF/container.xml";
    // Language classes of languageType.
    static constexpr qint32 kLanguageUnknown = 0;
    static constexpr qint32 kLanguageOther = 1;
    static constexpr qint32 kLanguageEnglish = 2;

    using Chapters = std::vector<std::shared_ptr<Chapter>>;
    using NaviPoints = std::vector<std::shared_ptr<NaviPoint>>;

    // `initWithEPubPath:bookModel:andDelegate:`: the unpacked folder is the path without its
    // extension when it has one. The delegate is not owned (watched when it is a QObject).
    static std::shared_ptr<EPub> initWithEPubPath(const QString& path,
                                                  std::shared_ptr<BookModel> bookModel,
                                                  EpubLoadDelegate* delegate);
    EPub(const QString& path, std::shared_ptr<BookModel> bookModel, EpubLoadDelegate* delegate);
    // Unloads the fonts the book's style sheets registered.
    ~EPub() override;
    EPub(const EPub&) = delete;
    EPub& operator=(const EPub&) = delete;

    // ---- Loading ----

    // Reads the container, the package document and the chapter list, then tells the
    // delegate. Runs on the caller's thread; call once.
    void parse();
    // The package document named by the container; nothing when there is no container, it
    // does not parse, names nothing, or names a path outside the book.
    std::optional<QUrl> parseManifestFile();
    void parseOPF(const QUrl& opfURL);

    // ---- EpubInfoDataSource ----

    QString epubCSSString() override { return localCSSString(); }
    std::shared_ptr<KXCSSStylesheet> cssStyleSheet() override;
    QUrl ebookBaseURL() const override;
    // The file's text, when the path lies inside the unpacked folder and can be read.
    std::optional<QString> fileContentAtPath(const QString& path) override;

    // ---- Paths ----

    // The absolute path of a URL relative to `base`, when it stays inside the book; "#..."
    // and "?..." are dropped.
    std::optional<QString> resolvedPathInBook(const QUrl& base, const QString& relative) const;
    // The path when it lies inside the unpacked folder (through links too).
    std::optional<QString> pathInBook(const QString& path) const override;
    QString bookRootPath() const override { return unzippedDirPath_; }

    // ---- Fields ----

    bool loadRXReadCSS() const { return loadRXReadCSS_; }
    qint32 languageType() const { return languageType_; }
    qint32 totalLength() const { return totalLength_; }
    const std::shared_ptr<BookModel>& bookModel() const { return bookModel_; }
    Chapters chapterAry() const;
    QUrl opfURL() const { return opfURL_; }
    qint64 ebookEntityID() const { return ebookEntityID_; }
    EpubLoadDelegate* delegate() const { return delegate_.get(); }
    quint64 totalPageCount() const { return totalPageCount_; }
    void setTotalPageCount(quint64 count) { totalPageCount_ = count; }
    const QString& unzippedDirPath() const { return unzippedDirPath_; }
    QUrl ncxTocURL() const { return ncxTocURL_; }
    QUrl cssUrl() const;

    // ---- Chapters ----

    std::shared_ptr<Chapter> chapterWithChapterID(qint64 index) const;
    std::shared_ptr<Chapter> chapterWithItemRef(const QString& itemRef) const;
    std::shared_ptr<Chapter> chapterWithSpinePath(const QString& path) const;
    qint64 chapterIDWithItemRef(const QString& itemRef) const;
    qint64 firstChapterID() const;
    qint64 lastValidateChapterIDInBook() const;
    qint64 playorderIdxWithChapterID(qint64 index) const;

    // ---- Style sheets and cover ----

    QString localCSSString();
    QString localCSSStringForIPhone();
    QString localCSSString_forceLoadIPhone(bool forceIPhone);
    QUrl coverImgURL();
    // 0 fill, 1 aspect fit, 2 aspect fill, from the book's ".rx-cover" rule.
    qint32 coverImgContentMode();

    // ---- Table of contents and positions ----

    NaviPoints allNaviPoints();
    double percentInBook(qint64 chapterIndex, qint64 paraIdx, qint64 offsetInPara);
    std::shared_ptr<NaviPoint> naviPointWithChapter(qint64 chapterIndex, qint64 offsetInChapter);
    QString naviTitleOfChapter(const std::shared_ptr<Chapter>& chapter, qint64 offset);
    qint64 paraIdxInChapterFromItisInWholeBook(qint64 paraIdx, std::shared_ptr<Chapter>* chapter);
    bool updateBookMark(ReadBookmark& bookmark);
    bool updateReadProgress(EBookReadProgress& progress);
    bool isBookLocalURL(const QUrl& url) const;

    // ---- Pagination state ----

    bool hasUncalculatedChapters(qint64 readStyle) const;
    bool hasCompletePagesInfoCalculation() const;
    void unloadChapterPagesInfoExcept(qint64 chapterIndex, qint64 nearByCount);

private:
    // "~iphone" variant of a style sheet entry when present, else the entry; nothing when
    // neither file exists.
    std::optional<QUrl> iPhoneCSSURLFromPath(const QString& entry) const;
    void setupDict();
    NaviPoints parseNavigationFile();
    // The table of contents of an EPUB 3 navigation document: the links of its "toc" nav, in
    // document order, each list inside an entry one level deeper.
    NaviPoints parseNavigationDocument();

    const QString unzippedDirPath_;
    const std::shared_ptr<BookModel> bookModel_;
    const qint64 ebookEntityID_;
    platform::WeakDelegate<EpubLoadDelegate> delegate_;
    bool loadRXReadCSS_ = false;
    qint32 languageType_ = kLanguageUnknown;
    const qint32 totalLength_ = -1;
    quint64 totalPageCount_ = 0;
    QUrl opfURL_;
    QUrl ebookBaseURL_;
    QUrl ncxTocURL_;
    // The package's navigation document, read for the table of contents when there is no NCX.
    QUrl navDocumentURL_;

    // Fixed once parse() has run.
    Chapters chapterAry_;
    QHash<QString, std::shared_ptr<Chapter>> chapterItemRefDict_;
    QHash<QString, std::shared_ptr<Chapter>> naviPointDict_;

    // The lazily built values, asked for from the reading thread and the pagination queues.
    mutable std::recursive_mutex lazyLock_;
    std::optional<NaviPoints> allNaviPoints_;
    std::optional<QString> localCSSString_;
    std::shared_ptr<KXCSSStylesheet> cssStyleSheet_;
    QUrl coverImgURL_;
    QUrl cssUrl_;
    bool loadedFonts_ = false;
};
