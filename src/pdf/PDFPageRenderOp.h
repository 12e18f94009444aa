#pragma once
// One page image for the PDF reading screen: the page drawn to fit a size in points, rendered on
// the shared render queue. The operation holds the document, so a document outlives the screen
// until its queued renders have run. Its identifier keys the screen's image cache.

#include "platform/core/Operation.h"
#include "platform/views/Image.h"

#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <memory>

class PDFAPI;

class PDFPageRenderOp : public platform::Operation {
public:
    // The page (0-based) fitted into `screenSize`; runs at the user-initiated quality of
    // service.
    PDFPageRenderOp(qint64 page, const QSizeF& screenSize, std::shared_ptr<PDFAPI> api);

    // "page_width_height_vertical": the size to the nearest whole point and the container kind
    // (1 for the column) at the moment of the call; page 4 in 314 x 480 paged gives
    // "4_314_480_0".
    static QString identifierWithPage(qint64 page, const QSizeF& screenSize);
    QString identifier() const;

    qint64 page() const { return page_; }
    const QSizeF& screenSize() const { return screenSize_; }
    // Null until run, when cancelled first, or when the page could not be drawn. Read it once
    // the operation has finished.
    const platform::Image& image() const { return image_; }

protected:
    void main() override;

private:
    const std::shared_ptr<PDFAPI> api_;
    const qint64 page_;
    const QSizeF screenSize_;
    platform::Image image_;
};
