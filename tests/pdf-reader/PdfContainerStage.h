#pragma once
// A window hosting one PDF page container the way the reading screen hosts it, over a
// document of fixed page sizes answered by a small delegate that keeps a log of what the
// container told and asked it. Renders go through the reader's shared render queue;
// drainRenders() lets them finish and delivers their results to the main thread.

#include "controller/bookshelf/read/ReaderManager.h"
#include "pdf/PDFHorizontalScrollView.h"
#include "pdf/PDFScrollView.h"
#include "pdf/PDFVerticalScrollView.h"

#include "platform/core/OperationQueue.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Image.h"
#include "platform/views/View.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"
#include "tests/views/ViewControllerTestSupport.h"

#include <QtCore/QSizeF>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace pdfreadertest {

// The page gap of both layouts.
constexpr qreal kGap = 6;

class FixedPagesDelegate : public PDFScrollViewDelegate {
public:
    // `sizes`: the pages' sizes in points; the container holds one slot more, the end page.
    FixedPagesDelegate(std::vector<QSizeF> sizes, bool vertical)
        : sizes_(std::move(sizes))
        , vertical_(vertical) {}

    qint64 pageTotal() const { return qint64(sizes_.size()); }

    // The column's frames for a view of `viewSize`, one page under the other with a gap.
    void buildFrames(const QSizeF& viewSize) {
        frames_.clear();
        qreal y = 0;
        for (qint64 i = 0; i < pageTotal(); ++i) {
            const QSizeF size = sizeToFit(viewSize, i);
            frames_.push_back(PDFPageRect::withRect(QRectF(QPointF(0, y), size)));
            y += size.height() + kGap;
        }
    }

    platform::View* viewForPage(qint64 page) override {
        if (page != pageTotal()) {
            return nullptr;
        }
        auto* end = new platform::View();
        end->setUserInteractionEnabled(false);
        endViews.emplace_back(end);
        return end;
    }
    platform::Image renderImageForPage(qint64 page) override {
        asked.push_back(page);
        if (!imagesReady || page < 0 || page >= pageTotal()) {
            return {};
        }
        return platform::Image::filled(Qt::white, sizeToFit(renderSize, page));
    }
    QSizeF sizeToFit(const QSizeF& size, qint64 page) override {
        if (page < 0 || page >= pageTotal()) {
            return size;
        }
        const QSizeF page_ = sizes_[std::size_t(page)];
        const qreal sx = size.width() / page_.width();
        const qreal sy = size.height() / page_.height();
        const qreal scale = vertical_ ? sx : std::min(sx, sy);
        return page_ * scale;
    }
    void preLoadPages(qint64 location, qint64 length) override {
        preloads.emplace_back(location, length);
    }
    void pageDidChange(qint64 page) override { changes.push_back(page); }
    std::shared_ptr<PDFAPI> api() const override { return api_; }
    const std::vector<PDFPageRect>& pageFrames() override { return frames_; }

    void setApi(std::shared_ptr<PDFAPI> api) { api_ = std::move(api); }

    // The size page images are rendered for.
    QSizeF renderSize;
    // Whether renderImageForPage answers with an image (else the page waits for one).
    bool imagesReady = true;
    std::vector<qint64> asked;
    std::vector<qint64> changes;
    std::vector<std::pair<qint64, qint64>> preloads;
    std::vector<QPointer<platform::View>> endViews;

private:
    std::vector<QSizeF> sizes_;
    bool vertical_;
    std::vector<PDFPageRect> frames_;
    std::shared_ptr<PDFAPI> api_;
};

// Lets every queued render finish and runs what they sent to the main thread.
inline void drainRenders() {
    ReaderManager::sharedManager().queue().waitUntilAllOperationsAreFinished();
    testsupport::processEvents();
}

// A shown window whose screen view is `size` (points), hosting nothing yet.
struct Host {
    explicit Host(const QSizeF& size = QSizeF(320, 480)) {
        screen = new platform::ViewController();
        window = controllertest::showWindow(screen);
        touches = platform::EventInjector(window.get());
        screen->view()->setFrame(QRectF(QPointF(), size));
        area = new platform::View(QRectF(QPointF(), size));
        area->setClipsToBounds(true);
        screen->view()->addSubview(area);
    }
    ~Host() { ReaderManager::sharedManager().queue().setSuspended(false); }

    // `point` of `view` in the window, where touches go.
    QPointF at(const platform::View* view, const QPointF& point) const {
        return window->convertPointFromView(view->convertPointToView(point, nullptr), nullptr);
    }

    platform::ViewController* screen = nullptr;
    std::unique_ptr<platform::Window> window;
    platform::EventInjector touches;
    // The screen's part the container fills, at the window's origin.
    platform::View* area = nullptr;
};

} // namespace pdfreadertest
