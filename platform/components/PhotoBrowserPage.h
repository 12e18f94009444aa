#pragma once
// One page of the photo browser: a zoomable picture (fitted to the page at the smallest zoom,
// up to three times the fit or the picture's own size, whichever is larger), centred while it is
// smaller than the page; a double tap zooms in at the tap or back out. A page shows a progress
// bar while its picture loads and a failure mark when there is none.

#include "platform/components/PhotoBrowserPhoto.h"
#include "platform/views/ImageView.h"
#include "platform/views/ScrollView.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>

namespace platform {

class Label;
class ProgressView;
class TapGestureRecognizer;

class PhotoBrowserPage : public ScrollView, private ScrollViewDelegate {
    Q_OBJECT

public:
    static constexpr qreal kMaximumZoomOverFit = 3;
    // The failure mark's text.
    static constexpr const char* kFailureText = "图片加载失败";

    explicit PhotoBrowserPage(const QRectF& frame = QRectF());
    ~PhotoBrowserPage() override;

    std::shared_ptr<PhotoBrowserPhoto> photo() const { return photo_; }
    // Clears the page; the browser then displays what it has for the photo.
    void setPhoto(std::shared_ptr<PhotoBrowserPhoto> photo);
    int index() const { return index_; }
    void setIndex(int index) { index_ = index; }

    // Shows `image` fitted to the page (a null image shows nothing) and hides the failure mark.
    void displayImage(const Image& image);
    void displayImageFailure();
    bool isShowingFailure() const;
    void showProgress();
    void hideProgress();
    bool isShowingProgress() const;
    void setProgress(float progress);

    ImageView* imageView() const { return imageView_; }
    // The zoom at which the picture fits the page.
    qreal fitZoomScale() const { return fitScale_; }

    // Called on a single tap on the page (the browser shows or hides its bars).
    void setSingleTapHandler(std::function<void()> handler) { singleTap_ = std::move(handler); }
    // What a double tap at `point` (in the page's coordinates) does: zoom in there, or out.
    void handleDoubleTap(const QPointF& point);

protected:
    void layoutSubviews() override;

private:
    View* viewForZoomingInScrollView(ScrollView* scrollView) override;
    void scrollViewDidZoom(ScrollView* scrollView) override;
    void fitImage();
    void centreImage();

    std::shared_ptr<PhotoBrowserPhoto> photo_;
    int index_ = -1;
    QPointer<ImageView> imageView_;
    QPointer<ProgressView> progress_;
    QPointer<Label> failure_;
    qreal fitScale_ = 1;
    QSizeF fittedFor_;
    std::function<void()> singleTap_;
};

} // namespace platform
