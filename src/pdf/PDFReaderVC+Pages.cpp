// The page images of the PDF reading screen: renders on the shared render queue, the image
// cache, the sizes pages are fitted to and the column's frames.

#include "pdf/PDFReaderVC.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "pdf/PDFAPI.h"
#include "pdf/PDFPageRenderOp.h"
#include "platform/components/ImageCache.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/OperationQueue.h"
#include "platform/views/ScrollView.h"
#include "ui/RXExtention.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr char kLoadingEndKey[] = "loading-end";
// Queued renders survive a request while their page lies this far around the current one.
constexpr qint64 kKeepBefore = 1;
constexpr qint64 kKeepAfter = 3;

} // namespace

// Page indexes run from 0 to the total less one, so the index equal to the total is the extra page
// after the last. It gets an empty view that lets touches through; other indexes get null.
platform::View* PDFReaderVC::viewForPage(qint64 page) {
    if (!document_ || page != document_->pageTotal()) {
        return nullptr;
    }
    auto* placeholder = new platform::View;
    placeholder->setBackgroundColor(Qt::transparent);
    placeholder->setUserInteractionEnabled(false);
    return placeholder;
}

void PDFReaderVC::pageDidChange(qint64 page) {
    // The container counts from 0, the reader from 1, which leaves 0 in currentPage_ to mean that
    // no page has been shown yet.
    setCurrentPage(page + 1);
}

void PDFReaderVC::preLoadPages(qint64 location, qint64 length) {
    for (qint64 page = location; page < location + length; ++page) {
        // The returned image is dropped on purpose: the call is made to queue the render. Indexes
        // outside the document queue nothing.
        renderImageForPage(page);
    }
}

// Answers from the cache or returns a null image at once. In the second case a render may be
// queued, and its picture arrives later through didGetRenderedImage.
platform::Image PDFReaderVC::renderImageForPage(qint64 page) {
    const QRectF bounds = containerView()->bounds();
    QSizeF size(bounds.width() - kPageGap, bounds.height());
    if (isVertical()) {
        size = sizeToFit(size, page);
    }
    // The key holds both page and size, so an image made for another layout is not picked up after
    // a rotation.
    if (imagesCache_) {
        const platform::Image cached =
            imagesCache_->imageFromMemoryCache(PDFPageRenderOp::identifierWithPage(page, size));
        if (!cached.isNull()) {
            return cached;
        }
    }
    if (!document_ || page < 0 || page >= document_->pageTotal()) {
        return {};
    }
    // Renders of pages far from the current one give way; a page already on its way is not
    // asked for twice, whatever its size.
    const qint64 current = currentPage_ - 1;
    platform::OperationQueue& queue = ReaderManager::sharedManager().queue();
    for (const std::shared_ptr<platform::Operation>& queued : queue.operations()) {
        const auto render = std::dynamic_pointer_cast<PDFPageRenderOp>(queued);
        if (!render) {
            continue;
        }
        // With currentPage_ at 10 the current index is 9, and renders for indexes 8 to 12 stay.
        // Before a first page is shown, queued page renders are cancelled.
        if (currentPage_ == 0 || render->page() < current - kKeepBefore ||
            render->page() > current + kKeepAfter) {
            render->cancel();
        }
        // Tested after the cancelling above, so a render that was just cancelled does not count as
        // on its way and the page is queued anew.
        if (render->page() == page && !render->isCancelled()) {
            return {};
        }
    }
    const auto render = std::make_shared<PDFPageRenderOp>(page, size, document_);
    // The result reaches the main thread in the order the renders finish, without the render
    // queue ever waiting for the main thread.
    const QPointer<PDFReaderVC> self(this);
    // The block is stored in the render itself; a strong pointer here would make the render keep
    // itself alive.
    const std::weak_ptr<PDFPageRenderOp> weakRender = render;
    render->setCompletionBlock([self, weakRender] {
        const std::shared_ptr<PDFPageRenderOp> finished = weakRender.lock();
        if (!finished || finished->image().isNull()) {
            return;
        }
        // The render is held strongly until the main thread has used it, while the screen may be
        // gone by then and is checked there.
        platform::DispatchQueue::main()->async([self, finished] {
            if (self) {
                self->didGetRenderedImage(finished);
            }
        });
    });
    queue.addOperation(render);
    return {};
}

void PDFReaderVC::didGetRenderedImage(const std::shared_ptr<PDFPageRenderOp>& operation) {
    const platform::Image& image = operation->image();
    if (image.isNull() || !imagesCache_) {
        return;
    }
    // A cancelled render that still produced an image is worth caching, though it is not put on
    // the page.
    imagesCache_->storeImage(image, operation->identifier(), false);
    if (!operation->isCancelled()) {
        pdfScrollView()->loadImage(image, operation->page());
    }
    if (loadingAnimationBegin_ > 0 && operation->page() + 1 == currentPage_) {
        // The animation stays up for at least its minimum time: the wait is what remains of it, or
        // 0 when the render took longer.
        const double wait =
            std::max(kMinLoadingAnimation - (absoluteTime() - loadingAnimationBegin_), 0.0);
        platform::DelayedCalls::perform(this, QString::fromLatin1(kLoadingEndKey),
                                        std::llround(wait * 1000),
                                        [] { RXExtention::dismissPagingAnimation(); });
        loadingAnimationBegin_ = kLoadingAnimationEnded;
    }
}

// ---- Fitting ----

QSizeF PDFReaderVC::sizeToFit(const QSizeF& size, qint64 page) {
    const auto entry = pagesSizeInfo_.find(page);
    // Written as a negated comparison so that a NaN width is refused too; the caller then gets its
    // own size back.
    if (entry == pagesSizeInfo_.end() || !(entry->second.width() > 0) ||
        std::isnan(entry->second.height())) {
        return size;
    }
    const QSizeF pageSize = entry->second;
    const float sx = float(size.width() / pageSize.width());
    const float sy = float(size.height() / pageSize.height());
    // The column fits the width and lets the height run on. A 400 by 1600 page in a 200 by 400
    // area has ratios 0.5 and 0.25, giving 200 by 800 in the column and 100 by 400 when paging
    // sideways.
    const double scale = isVertical() ? sx : std::min(sx, sy);
    return {pageSize.width() * scale, pageSize.height() * scale};
}

const std::vector<PDFPageRect>& PDFReaderVC::pageFrames() {
    static const std::vector<PDFPageRect> none;
    // Built on first use and kept until cleanUpScrollView resets it. Before the calculation is
    // done the shared empty list is returned and nothing is stored, so a later call can still
    // build the frames.
    if (!pageFrames_ && didCalculation_) {
        std::vector<PDFPageRect> frames;
        const QSizeF bounds = view()->bounds().size();
        const qint64 total = document_ ? document_->pageTotal() : 0;
        qreal y = 0;
        for (qint64 page = 0; page < total; ++page) {
            const QSizeF fitted = sizeToFit(bounds, page);
            frames.push_back(PDFPageRect::withRect(QRectF(QPointF(0, y), fitted)));
            // Each page starts one gap below the end of the one before: if the first is 800 high,
            // the second begins at 800 plus kPageGap.
            y += fitted.height() + kPageGap;
        }
        pageFrames_ = std::move(frames);
    }
    return pageFrames_ ? *pageFrames_ : none;
}
