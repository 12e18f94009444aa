#pragma once
// The paged PDF container: pages side by side, one screen wide each, shown by three reusable
// page views (previous, current, next) that change roles as the pages turn. A slow short drag
// snaps back; a flick or a longer drag turns the page even where paging alone would not.

#include "pdf/PDFScrollView.h"

#include "platform/views/ScrollView.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>

#include <vector>

class PDFContentView;

class PDFHorizontalScrollView : public platform::ScrollView,
                                public PDFScrollView,
                                private platform::ScrollViewDelegate {
    Q_OBJECT

public:
    // A drag whose paging target lies this close to where it began would snap back.
    static constexpr qreal kSnapBackSlack = 6;
    // Points per millisecond, as the scroll view reports a release.
    static constexpr qreal kTurnVelocity = 0.1;
    static constexpr qreal kTurnDistance = 40;

    explicit PDFHorizontalScrollView(const QRectF& frame = QRectF());
    ~PDFHorizontalScrollView() override;

    // Previous, current, next; made on first use.
    const std::vector<QPointer<PDFContentView>>& contentViews();
    PDFContentView* currentPDFContentView();
    PDFContentView* leftPDFContentView();
    PDFContentView* rightPDFContentView();
    qint32 scrollDirection() const { return scrollDirection_; }
    void setScrollDirection(qint32 direction) { scrollDirection_ = direction; }

    platform::ScrollView* scrollView() override { return this; }
    void nextPage() override;
    void prePage() override;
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
    double currentPageScale() const override;
    QPointF currentPageOffset() const override;

    // Shows `page` in `view`: the delegate's extra view, its image, or the page's fitted size.
    void loadPage(qint64 page, PDFContentView* view);
    // The neighbours follow the current page's zoom, so the next page shows at the same zoom.
    void updateContentsZoomScale(PDFContentView* sender, double scale);

protected:
    void layoutSubviews() override;
    bool panShouldBegin(platform::PanGestureRecognizer* pan) override;

private:
    void scrollViewDidScroll(platform::ScrollView* scrollView) override;
    void scrollViewWillBeginDragging(platform::ScrollView* scrollView) override;
    void scrollViewWillEndDragging(platform::ScrollView* scrollView, const QPointF& velocity,
                                   QPointF* targetContentOffset) override;

    // The paging of every scroll: the view roles rotate once the middle of another page
    // slot is on show.
    void checkPage();
    PDFContentView* viewAt(std::size_t index);

    std::vector<QPointer<PDFContentView>> contentViews_;
    bool pause_ = false;
    qint32 scrollDirection_ = 0;
    platform::WeakDelegate<PDFScrollViewDelegate> psDelegate_;
    qint64 pageCount_ = 0;
    qint64 currentPage_ = 0;
    // Where the content was when the running drag began, and how far the finger had gone
    // by then.
    qreal dragStartX_ = 0;
    qreal hysteresisX_ = 0;
};
