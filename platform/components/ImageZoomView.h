#pragma once
// The image zoom view: installed on image views, a tap on one shows its picture full screen over
// a black backdrop, growing from the image view to its final frame; there it zooms (pinch,
// double tap), offers save and share buttons, and a tap shrinks it back. A larger picture from a
// media URL replaces the shown one when it arrives. The delegate supplies the picture, the final
// frame, the screen to show over and the URL, hears of the showing, and does the saving and the
// sharing.
//
// Main thread only. The zoom view keeps no image view alive; the delegate is not owned.

#include "platform/views/Button.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/ScrollView.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QUrl>

#include <cstdint>
#include <optional>

namespace platform {

class ImageZoomView;
class ViewController;

class ImageZoomViewDelegate {
public:
    virtual ~ImageZoomViewDelegate() = default;
    // The picture to show for `view`; its own picture by default.
    virtual Image imageZoomViewImageForView(ImageZoomView* zoomView, ImageView* view);
    // Where the picture rests at zoom 1, in the shown screen's coordinates; nothing (the default)
    // fits it to the screen.
    virtual std::optional<QRectF> imageZoomViewFinalFrameForView(ImageZoomView* zoomView,
                                                                 ImageView* view);
    // The screen whose view the zoom view covers; none (the default) covers the image view's
    // window.
    virtual ViewController* imageZoomViewParentViewController(ImageZoomView* zoomView);
    // A larger picture to load for `view`; none by default.
    virtual QUrl imageZoomViewMediaURLForView(ImageZoomView* zoomView, ImageView* view);
    virtual void imageZoomViewWillShow(ImageZoomView* zoomView, ImageView* view);
    virtual void imageZoomViewSaveImage(ImageZoomView* zoomView, const Image& image);
    virtual void imageZoomViewShareImage(ImageZoomView* zoomView, const Image& image);
};

class ImageZoomView : public QObject {
    Q_OBJECT

public:
    static constexpr double kAnimationSeconds = 0.3;
    static constexpr qreal kMaximumZoom = 3;
    static constexpr const char* kSaveTitle = "保存";
    static constexpr const char* kShareTitle = "分享";

    explicit ImageZoomView(ImageZoomViewDelegate* delegate = nullptr, QObject* parent = nullptr);
    ~ImageZoomView() override;

    ImageZoomViewDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(ImageZoomViewDelegate* delegate) { delegate_.reset(delegate); }
    // A springy growth and shrink (the default) or a plain one.
    bool elasticAnimation() const { return elastic_; }
    void setElasticAnimation(bool elastic) { elastic_ = elastic; }

    // Turns on touches of `view` and lets a tap on it show the zoom view.
    void installOnImageView(ImageView* view);
    void uninstallFromImageView(ImageView* view);
    bool isInstalledOnImageView(const ImageView* view) const;

    // Shows `view`'s picture full screen; false when it has none or it is not on a screen.
    bool showFromImageView(ImageView* view, bool animated = true);
    // Shrinks back to the image view (when it is still shown) and goes away.
    void dismiss(bool animated = true);
    bool isShowing() const { return !content_.isNull(); }

    // While showing: the full-screen view (sheets are shown in it), its zooming scroll view and
    // the picture.
    View* contentView() const { return content_; }
    ScrollView* scrollView() const { return scroll_; }
    ImageView* zoomedImageView() const { return picture_; }
    Button* saveButton() const { return save_; }
    Button* shareButton() const { return share_; }
    ImageView* sourceImageView() const { return source_; }
    // Where the picture rests at zoom 1 while showing, in the content view's coordinates.
    QRectF finalFrame() const { return finalFrame_; }

    // What a double tap at `point` (in the picture's coordinates) does: zoom in there, or out.
    void handleDoubleTap(const QPointF& point);

private:
    class Zoomer;
    View* containerFor(ImageView* view);
    void loadMedia(const QUrl& url);
    void removeContent();

    WeakDelegate<ImageZoomViewDelegate> delegate_;
    bool elastic_ = true;
    std::vector<QPointer<ImageView>> installed_;
    QPointer<ImageView> source_;
    QPointer<View> content_;
    QPointer<ScrollView> scroll_;
    QPointer<ImageView> picture_;
    QPointer<Button> save_;
    QPointer<Button> share_;
    std::unique_ptr<Zoomer> zoomer_;
    QRectF finalFrame_;
    std::uint64_t mediaToken_ = 0;
};

} // namespace platform
