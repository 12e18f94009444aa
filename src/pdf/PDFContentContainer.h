#pragma once
// What the paged container asks of one of its page views. Main thread only.

#include "platform/views/Image.h"

#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtCore/QtGlobal>

namespace platform {
class View;
} // namespace platform

class PDFContentContainer {
public:
    virtual ~PDFContentContainer() = default;
    // Empties the view for another page.
    virtual void reuse() = 0;
    // The page image; a null image shows the busy wheel.
    virtual void loadImage(const platform::Image& image) = 0;
    // Sizes the page before its image exists.
    virtual void loadImageBounds(const QSizeF& size) = 0;
    // A view shown instead of a page (the end page).
    virtual void displayExtraView(platform::View* view) = 0;
    virtual void zoomToLocation(const QPointF& point) = 0;
    virtual qint64 page() const = 0;
    virtual void setPage(qint64 page) = 0;
    // The content offset as fractions of the content size.
    virtual QPointF pdfContentOffset() const = 0;
};
