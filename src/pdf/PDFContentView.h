#pragma once
// One page of the paged PDF container: a zoomable scroll view holding the page image, a sharp
// tile of the visible part once the page is zoomed, and a busy wheel while the image is
// missing. Tiles are asked for when scrolling or zooming stops and jump ahead of the waiting
// renders; a tile that arrives after the request changed is dropped.

#include "pdf/PDFContentContainer.h"

#include "platform/views/ActivityIndicator.h"
#include "platform/views/ImageView.h"
#include "platform/views/ScrollView.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>

#include <atomic>
#include <functional>
#include <memory>

class PDFAPI;

class PDFContentView : public platform::View,
                       public PDFContentContainer,
                       private platform::ScrollViewDelegate {
    Q_OBJECT

public:
    // The gap left of every page of the paged container.
    static constexpr qreal kPageGap = 6;

    using ZoomedCallBack = std::function<void(PDFContentView* view, double scale)>;

    PDFContentView(const QRectF& frame, std::shared_ptr<PDFAPI> api);
    ~PDFContentView() override;

    platform::ScrollView* scrollView() const { return scrollView_; }
    platform::ImageView* imageView() const { return imageView_; }
    platform::ImageView* tileView() const { return tileView_; }
    platform::ActivityIndicator* indictor() const { return indictor_; }
    platform::View* extraView() const { return extraView_; }
    QRectF tileFrame() const { return tileFrame_; }
    double tileScale() const { return tileScale_; }
    const std::shared_ptr<PDFAPI>& api() const { return api_; }
    void setApi(std::shared_ptr<PDFAPI> api) { api_ = std::move(api); }
    // Told when a zoom of the page ends.
    void setZoomedCallBack(ZoomedCallBack callBack) { zoomedCallBack_ = std::move(callBack); }

    void reuse() override;
    void loadImage(const platform::Image& image) override;
    void loadImageBounds(const QSizeF& size) override;
    void displayExtraView(platform::View* view) override;
    void zoomToLocation(const QPointF& point) override;
    qint64 page() const override { return page_; }
    void setPage(qint64 page) override { page_ = page; }
    QPointF pdfContentOffset() const override;

    // Zoom (at least 1) and offset as fractions of the content, not animated.
    void setZoomScale(double scale, const QPointF& offset);
    // Asks for a tile of the visible part at the zoom, or drops the tile below the threshold.
    void loadTile();
    void removeTile();

protected:
    void layoutSubviews() override;

private:
    platform::View* viewForZoomingInScrollView(platform::ScrollView* scrollView) override;
    void scrollViewDidScrollToTop(platform::ScrollView* scrollView) override;
    void scrollViewDidEndScrollingAnimation(platform::ScrollView* scrollView) override;
    void scrollViewDidEndDecelerating(platform::ScrollView* scrollView) override;
    void scrollViewDidEndDragging(platform::ScrollView* scrollView, bool willDecelerate) override;
    void scrollViewWillBeginZooming(platform::ScrollView* scrollView,
                                    platform::View* view) override;
    void scrollViewDidEndZooming(platform::ScrollView* scrollView, platform::View* view,
                                 qreal scale) override;
    void scrollViewDidZoom(platform::ScrollView* scrollView) override;

    QRectF innerFrame() const;
    void layoutImageView();
    // Gives the image view `size` (unzoomed) at the current zoom, and the content its size.
    void sizeImageView(const QSizeF& size);
    void startIndicatorUnlessPaging();
    // A new tile request (or none): results of earlier requests no longer apply.
    void setTileRequest(const QRectF& frame, double scale);
    void showTile(const QRectF& frame, double scale, const platform::Image& image);

    QPointer<platform::ScrollView> scrollView_;
    QPointer<platform::ImageView> imageView_;
    QPointer<platform::ImageView> tileView_;
    QPointer<platform::View> extraView_;
    QRectF tileFrame_;
    double tileScale_ = 1;
    QPointer<platform::ActivityIndicator> indictor_;
    qint64 page_ = 0;
    ZoomedCallBack zoomedCallBack_;
    std::shared_ptr<PDFAPI> api_;
    // Bumped with every tile request; a queued render reads it to skip a request that is no
    // longer wanted, without waiting for the main thread.
    std::shared_ptr<std::atomic<quint64>> tileStamp_ = std::make_shared<std::atomic<quint64>>(0);
};
