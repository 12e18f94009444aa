#pragma once
// The screen a PDF book or an imported PDF document is read on. Its page engine opens the
// document (after the font check), renders page images on the shared render queue, caches
// them and hands them to one of two page containers (paged sideways or one continuous column),
// and handles taps, zooming, rotation and the end-of-book page. Its tools (bottom bar, sheets,
// rotation lock, side panels), the reading position, page bookmarks and reading statistics
// complete it (PDFReaderVC+Tools and its neighbours). Main thread unless a member says
// otherwise.

#include "controller/bookshelf/read/BaseReadBookVC.h"
#include "controller/bookshelf/read/BookPositionGotoProtocol.h"
#include "controller/bookshelf/read/OpenBookDelegate.h"
#include "pdf/PDFScrollView.h"
#include "platform/views/GestureRecognizer.h"
#include "reader-tools/ARAnnotatedSliderViewDataSource.h"
#include "reader-tools/ARAnnotatedSliderViewDelegate.h"

#include <QtCore/QPointer>

#include <memory>

class PDFAPI;
class ReadBookmark;
class ReadStyleSection;

namespace platform {
class Button;
class TapGestureRecognizer;
} // namespace platform

class PDFReaderVC : public BaseReadBookVC,
                    public PDFScrollViewDelegate,
                    public BookPositionGotoProtocol,
                    public ARAnnotatedSliderViewDataSource,
                    public ARAnnotatedSliderViewDelegate,
                    public platform::GestureRecognizerDelegate {
    Q_OBJECT

public:
    explicit PDFReaderVC(std::shared_ptr<BookModel> ebook = nullptr, QObject* parent = nullptr);
    ~PDFReaderVC() override;

    // ---- Shared by the page engine and the tools ----

    // The document.
    const std::shared_ptr<PDFAPI>& document() const { return document_; }
    // The current page, 1-based; 0 until a page has been shown; pageTotal + 1 is the end
    // placeholder.
    qint64 currentPage() const { return currentPage_; }
    // The page container.
    PDFScrollView* pdfScrollView();

    // Shows the 1-based page (once the book is loaded); the first page shown in a container
    // takes the stored zoom and offset.
    void showDocumentPage(qint64 page);
    void setCurrentPage(qint64 page);
    // The container kind: one continuous column, else paged sideways. Shared by every screen
    // and kept in the user defaults.
    static bool isVertical();
    static void setVertical(bool vertical);

    // ---- The page container's questions (page engine) ----
    platform::View* viewForPage(qint64 page) override;
    platform::Image renderImageForPage(qint64 page) override;
    QSizeF sizeToFit(const QSizeF& size, qint64 page) override;
    void preLoadPages(qint64 location, qint64 length) override;
    void pageDidChange(qint64 page) override;
    std::shared_ptr<PDFAPI> api() const override { return document_; }
    const std::vector<PDFPageRect>& pageFrames() override;

    // (Page engine: declarations here.)

    // ---- The bottom bar (tools) ----
    quint64 numberOfPages(ARAnnotatedSliderView* view) override;
    bool hasCoverPage(ARAnnotatedSliderView* view) override;
    void pageScrubberViewDidSelectPageAtIndex(ARAnnotatedSliderView* view,
                                              qint64 position) override;
    // Builds the bottom bar (set-up).
    void setupReadProgressView();
    // Builds the rotation-lock button (set-up) and places it after a rotation.
    void setupLockBtn();
    void placeLockBtn(platform::Application::Orientation orientation);
    // The bookmark button shows whether the 1-based page, when current, has a bookmark.
    void refreshBookmarkViewWithPage(qint64 page);

    // (Tools: declarations here.)

protected:
    std::shared_ptr<PDFAPI> document_;
    qint64 currentPage_ = 0;
    // The next page change hides the bars.
    bool autoHideBars_ = false;
    // A side panel (catalogue or bookmarks) is open.
    bool sideVCOpened_ = false;
    // The stored zoom and offset have been applied to the current container.
    bool loadedProgress_ = false;
    // The bookmark of the current page, when known.
    std::shared_ptr<ReadBookmark> currentBookmark_;
    // The zoom section of the text sheet while it exists.
    QPointer<ReadStyleSection> zoomOption_;
    // The rotation-lock button.
    QPointer<platform::Button> lockBtn_;

    // (Page engine: members here.)

    // (Tools: members here.)
};
