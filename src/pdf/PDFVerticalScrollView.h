#pragma once
// The continuous PDF container: every page in one column that scrolls freely and zooms as a
// whole. Only the pages on show have page views (spares wait hidden); the page showing more
// than twice as much as the one above it counts as current; the end page lies one screen below
// the column. Once zoomed, one tile render covers the visible part of every page on show.

#include "pdf/PDFScrollView.h"
#include "pdf/PDFTileView.h"

#include "platform/views/ScrollView.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>

#include <memory>
#include <vector>

class PDFPageView;
class PDFTileRender;

class PDFVerticalScrollView : public platform::ScrollView,
                              public PDFScrollView,
                              private platform::ScrollViewDelegate {
    Q_OBJECT

public:
    // The gap below every page of the column.
    static constexpr qreal kPageGap = 6;
    // A page view whose width differs more from the container's belongs to another layout.
    static constexpr qreal kWidthTolerance = 6;

    explicit PDFVerticalScrollView(const QRectF& frame = QRectF());
    ~PDFVerticalScrollView() override;

    platform::View* wrapper() const { return wrapper_; }
    PDFTileView* tileView() const { return tileView_; }
    const std::shared_ptr<PDFTileRender>& tileRenderOp() const { return tileRenderOp_; }
    platform::View* extraView() const { return extraView_; }
    // The page views of the column, shown or spare.
    std::vector<PDFPageView*> pageViews() const;

    platform::ScrollView* scrollView() override { return this; }
    void nextPage() override {}
    void prePage() override {}
    void jumpToPage(qint64 page) override;
    void updateScale(double scale, const QPointF& offset) override;
    void zoomToLocation(const QPointF& point) override;
    void loadImage(const platform::Image& image, qint64 page) override;
    double zoomIncrement() override;
    double zoomDecrement() override;
    PDFScrollViewDelegate* psDelegate() const override { return psDelegate_.get(); }
    void setPsDelegate(PDFScrollViewDelegate* delegate) override { psDelegate_.reset(delegate); }
    bool pause() const override { return pause_; }
    void setPause(bool pause) override { pause_ = pause; }
    qint64 pageCount() const override { return pageCount_; }
    void setPageCount(qint64 count) override;
    qint64 currentPage() const override { return currentPage_; }
    double currentPageScale() const override { return zoomScale(); }
    QPointF currentPageOffset() const override;

    // The page at `y` (wrapper coordinates), and every page that meets `rect`, in order.
    qint64 idxForPosition(qreal y);
    std::vector<qint64> pageIdxsForRect(const QRectF& rect);

    void loadTile();
    void removeTile();

private:
    platform::View* viewForZoomingInScrollView(platform::ScrollView* scrollView) override;
    void scrollViewDidScroll(platform::ScrollView* scrollView) override;
    void scrollViewDidScrollToTop(platform::ScrollView* scrollView) override;
    void scrollViewDidEndScrollingAnimation(platform::ScrollView* scrollView) override;
    void scrollViewDidEndDecelerating(platform::ScrollView* scrollView) override;
    void scrollViewDidEndDragging(platform::ScrollView* scrollView, bool willDecelerate) override;
    void scrollViewWillBeginDragging(platform::ScrollView* scrollView) override;
    void scrollViewWillBeginZooming(platform::ScrollView* scrollView,
                                    platform::View* view) override;
    void scrollViewDidEndZooming(platform::ScrollView* scrollView, platform::View* view,
                                 qreal scale) override;

    const std::vector<PDFPageRect>& frames();
    // Gives the pages on show their views and finds the current page.
    void arrangePages();
    void placeExtraView();
    void endZoomPause();
    void showTiles(const std::shared_ptr<PDFTileRender>& op,
                   const std::vector<PDFTileImage>& images);

    QPointer<platform::View> wrapper_;
    std::vector<QPointer<PDFPageView>> unusedViews_;
    bool isArranging_ = false;
    QPointer<PDFTileView> tileView_;
    std::shared_ptr<PDFTileRender> tileRenderOp_;
    QPointer<platform::View> extraView_;
    bool pause_ = false;
    platform::WeakDelegate<PDFScrollViewDelegate> psDelegate_;
    qint64 pageCount_ = 0;
    qint64 currentPage_ = 0;
    // An animated zoom back to 1 runs with the arrangement paused; its end (or a finger that
    // stops it) lets the arrangement run again.
    bool unpauseAfterZoom_ = false;
};
