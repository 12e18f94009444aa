#pragma once
// The object the app holds for one PDF file: it opens the document through the wrapper (after
// installing the downloaded fonts), answers its facts, turns its outline into catalogue rows
// and renders whole pages and zoomed tiles with one arithmetic, so that page images, tiles and
// covers line up pixel for pixel. Always held by std::shared_ptr. The document handle is shared
// too: a render holds it while it runs, and it closes when its last user lets it go.

#include "pdf/PDFBookInfo.h"
#include "pdf/PDFCatalog.h"
#include "platform/views/Image.h"

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class BookModel;
struct document;
struct fz_context;
struct fz_pixmap;

class PDFAPI : public std::enable_shared_from_this<PDFAPI> {
public:
    // The book's file: an imported document's fileFullPath, else the book's own.
    explicit PDFAPI(const std::shared_ptr<BookModel>& bookModel);
    explicit PDFAPI(const QString& filePath);
    // Closes the document (close()).
    ~PDFAPI();
    PDFAPI(const PDFAPI&) = delete;
    PDFAPI& operator=(const PDFAPI&) = delete;

    // Installs the downloaded fonts (checkLocalFonts), then opens the stored path.
    bool open();
    bool openWithFilePath(const QString& path);
    void checkLocalFonts();
    // Queues on the render queue, behind the renders queued before, an operation that holds a
    // share in the handle and, when it runs, makes the object forget the handle (from then on
    // it answers as without a document). The handle closes once its last user has let it go:
    // the object, that operation (run, or dropped unrun by a cancel-all) or a render holding it.
    void close();

    // ---- Document facts (answers for a missing document: 0, empty, null) ----
    int pageTotal() const;
    QSizeF pageSizeWithPage(int page) const;
    // Entry 0..7 of the information dictionary; a null string without a document or for bytes
    // that are not UTF-8; empty for an absent entry.
    QString docInfoWithKey(int32_t key) const;
    PDFBookInfo bookInfo() const;
    // The outline rows, built once; none without a document.
    const std::optional<std::vector<PDFCatalog>>& catalogList();
    // The title of the row holding the 1-based page; null without rows.
    QString chapterTitle(qint64 page);
    // The index of the row holding the 1-based page; -1 without rows.
    qint64 catalogID(qint64 page);

    // The handle; null before a successful open and once a close() has run.
    document* doc() const;
    // The handle with a share in it, for work that uses the handle itself (the handle stays
    // open while the share lives); null like doc().
    std::shared_ptr<document> sharedDoc() const;
    QString filePath() const { return filePath_; }
    void setFilePath(const QString& path) { filePath_ = path; }

    // ---- Rendering (any thread; null images without a document) ----
    static QSizeF fitPageToScreenWithPageSize(const QSizeF& pageSize, const QSizeF& screenSize);
    platform::Image renderPageWithPage(int page, const QSizeF& screenSize);
    platform::Image renderTileWithPage(int page, const QSizeF& screenSize, const QRectF& tileRect,
                                       double zoom);
    platform::Image coverImageWithCoverSize(const QSizeF& size);
    platform::Image thumbImageFormThumbCacheWithPage(int page, const QSizeF& size) const;
    void saveThumbImageWithPage(int page, const platform::Image& image, const QSizeF& size);

private:
    // Forgets the handle when it still is the object's.
    void forgetDoc(const document* handle);

    fz_context* const ctx_;
    // Guards doc_, which renders read on the render queue.
    mutable std::mutex docMutex_;
    std::shared_ptr<document> doc_;
    std::optional<std::vector<PDFCatalog>> catalogList_;
    QString filePath_;
};

// The page's size in points through the wrapper.
QSizeF PDFPageSizeForPage(document* handle, int page);
// The x and y scale factors that fit the page into the screen.
QSizeF PDFFitPageToScreen(const QSizeF& pageSize, const QSizeF& screenSize);
// An image over the pixmap's samples that drops the pixmap when the image goes. Takes the
// pixmap over.
platform::Image PDFImageFromPixmap(fz_pixmap* pixmap);
