#pragma once
// What the PDF reading screen asks of either page container (paged sideways or one continuous
// column), and what a container asks of the screen. Page numbers are 0-based; a container
// holds the document's pages plus one, the end-of-book placeholder. Main thread only.

#include "pdf/PDFPageRect.h"
#include "platform/views/Image.h"

#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtCore/QtGlobal>

#include <memory>
#include <vector>

class PDFAPI;

namespace platform {
class ScrollView;
class View;
} // namespace platform

class PDFScrollViewDelegate {
public:
    virtual ~PDFScrollViewDelegate() = default;
    // A view shown instead of the page (the end page), or none for a PDF page.
    virtual platform::View* viewForPage(qint64 page) = 0;
    // The page image when it is ready; else null (the screen renders it and later calls
    // loadImage(…, page)).
    virtual platform::Image renderImageForPage(qint64 page) = 0;
    // The page's size fitted into `size`.
    virtual QSizeF sizeToFit(const QSizeF& size, qint64 page) = 0;
    // A hint to render the pages [location, location + length) ahead.
    virtual void preLoadPages(qint64 location, qint64 length) = 0;
    virtual void pageDidChange(qint64 page) = 0;
    virtual std::shared_ptr<PDFAPI> api() const = 0;
    // The frame of every page in the unzoomed continuous column.
    virtual const std::vector<PDFPageRect>& pageFrames() = 0;
};

class PDFScrollView {
public:
    virtual ~PDFScrollView() = default;
    // The container as a platform scroll view (frame, bounds, offset, scrolling switch).
    virtual platform::ScrollView* scrollView() = 0;

    virtual void nextPage() = 0;
    virtual void prePage() = 0;
    virtual void jumpToPage(qint64 page) = 0;
    // Zoom and offset (fractions of the page) as a stored reading position gives them.
    virtual void updateScale(double scale, const QPointF& offset) = 0;
    // A double tap at `point` (in the container): zoom in around it, or back to 1.
    virtual void zoomToLocation(const QPointF& point) = 0;
    virtual void loadImage(const platform::Image& image, qint64 page) = 0;
    // One zoom step in or out; the zoom reached.
    virtual double zoomIncrement() = 0;
    virtual double zoomDecrement() = 0;
    virtual PDFScrollViewDelegate* psDelegate() const = 0;
    virtual void setPsDelegate(PDFScrollViewDelegate* delegate) = 0;
    virtual bool pause() const = 0;
    virtual void setPause(bool pause) = 0;
    virtual qint64 pageCount() const = 0;
    virtual void setPageCount(qint64 count) = 0;
    virtual qint64 currentPage() const = 0;
    virtual double currentPageScale() const = 0;
    virtual QPointF currentPageOffset() const = 0;
};
