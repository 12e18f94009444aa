/*
 * Shows an image view's picture large over a black backdrop, with zooming and buttons to save and
 * share, and lets it fly back when dismissed. A tap on an installed view calls
 * showFromImageView(), which builds one content view holding the backdrop, a scroll view with the
 * picture, and the buttons. The nested Zoomer places the picture while it is zoomed; finalFrame_
 * is its place at scale 1. Only one showing runs at a time: the members that point to its views
 * are set there and cleared by dismiss() or removeContent(). The delegate may choose the picture,
 * the container, the final frame and a URL to load in place of the first picture.
 */
#include "platform/components/ImageZoomView.h"

#include "platform/components/ImageLoader.h"
#include "platform/views/Label.h"
#include "platform/views/TapGestureRecognizer.h"
#include "platform/views/ViewController.h"

#include <algorithm>

namespace platform {

namespace {

// Marks the recognizer added by installOnImageView(), so that uninstalling leaves a view's other
// recognizers alone.
constexpr const char* kRecognizerName = "ImageZoomViewTap";
constexpr qreal kButtonWidth = 56;
constexpr qreal kButtonHeight = 32;
constexpr qreal kButtonMargin = 12;
constexpr qreal kSpringDamping = 0.75;
const QColor kButtonTitle(252, 252, 252);
const QColor kButtonBackground(255, 255, 255, 40);

// The largest rectangle of the size's proportions centred in the box: 300 x 400 in a box of 600 x
// 1000 gives 600 x 800 with its top at 100. An empty size or box gives the box itself, which also
// avoids dividing by zero.
QRectF aspectFit(const QSizeF& size, const QRectF& box) {
    if (size.isEmpty() || box.isEmpty()) {
        return box;
    }
    const QSizeF fitted = size.scaled(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
}

Button* makeButton(const char* title) {
    auto* button = new Button(Button::Type::Custom);
    button->setTitle(QString::fromUtf8(title));
    button->setTitleColor(kButtonTitle);
    button->titleLabel()->setFont(systemFont(14));
    button->setBackgroundColor(kButtonBackground);
    button->setCornerRadius(4);
    return button;
}

} // namespace

// These defaults let a delegate override only what it needs: the view's own picture, a frame
// fitted to the container, the window as container and no media to load.
Image ImageZoomViewDelegate::imageZoomViewImageForView(ImageZoomView*, ImageView* view) {
    return view != nullptr ? view->image() : Image();
}
std::optional<QRectF> ImageZoomViewDelegate::imageZoomViewFinalFrameForView(ImageZoomView*,
                                                                            ImageView*) {
    return std::nullopt;
}
ViewController* ImageZoomViewDelegate::imageZoomViewParentViewController(ImageZoomView*) {
    return nullptr;
}
QUrl ImageZoomViewDelegate::imageZoomViewMediaURLForView(ImageZoomView*, ImageView*) {
    return {};
}
void ImageZoomViewDelegate::imageZoomViewWillShow(ImageZoomView*, ImageView*) {}
void ImageZoomViewDelegate::imageZoomViewSaveImage(ImageZoomView*, const Image&) {}
void ImageZoomViewDelegate::imageZoomViewShareImage(ImageZoomView*, const Image&) {}

// Zooms the picture and keeps it centred while it is smaller than the screen.
class ImageZoomView::Zoomer : public ScrollViewDelegate {
public:
    explicit Zoomer(ImageZoomView& owner)
        : owner_(owner) {}

    View* viewForZoomingInScrollView(ScrollView*) override { return owner_.picture_; }
    void scrollViewDidZoom(ScrollView* scrollView) override {
        ImageView* const picture = owner_.picture_;
        // The small margin takes a scale of 1 with a rounding error as 1. The picture then returns
        // to exactly finalFrame_ and the content to the page's size, so no offset is left over
        // from zooming.
        if (picture == nullptr || scrollView->zoomScale() <= 1.0001) {
            if (picture != nullptr) {
                picture->setFrame(owner_.finalFrame_);
                scrollView->setContentSize(scrollView->bounds().size());
            }
            return;
        }
        const QSizeF page = scrollView->bounds().size();
        QRectF frame = picture->frame();
        // Each axis on its own: on a page of 400 x 800, a picture zoomed to 800 x 600 starts at
        // left 0, where it can be scrolled, and at top 100, centred.
        frame.moveLeft(frame.width() < page.width() ? (page.width() - frame.width()) / 2 : 0);
        frame.moveTop(frame.height() < page.height() ? (page.height() - frame.height()) / 2 : 0);
        // Moves the picture by its centre only, leaving the size that zooming gave it.
        picture->setCenter(frame.center());
    }

private:
    ImageZoomView& owner_;
};

ImageZoomView::ImageZoomView(ImageZoomViewDelegate* delegate, QObject* parent)
    : QObject(parent)
    , zoomer_(std::make_unique<Zoomer>(*this)) {
    delegate_.reset(delegate);
}

ImageZoomView::~ImageZoomView() {
    // The load's completion captures a plain `this`, so it must be dropped before the object goes.
    if (mediaToken_ != 0) {
        ImageLoader::sharedLoader().cancel(mediaToken_);
    }
    removeContent();
    for (const auto& view : installed_) {
        if (view) {
            uninstallFromImageView(view);
        }
    }
}

// A second install on the same view is ignored, as two recognizers would both answer one tap.
void ImageZoomView::installOnImageView(ImageView* view) {
    if (view == nullptr || isInstalledOnImageView(view)) {
        return;
    }
    view->setUserInteractionEnabled(true);
    auto* tap = new TapGestureRecognizer();
    tap->setName(QString::fromLatin1(kRecognizerName));
    // The recognizer's action may run when the view is already being torn down, so it holds the
    // view weakly.
    const QPointer<ImageView> target = view;
    tap->addTarget(this, [this, target](GestureRecognizer*) {
        if (target) {
            showFromImageView(target);
        }
    });
    view->addGestureRecognizer(tap);
    installed_.emplace_back(view);
}

void ImageZoomView::uninstallFromImageView(ImageView* view) {
    if (view == nullptr) {
        return;
    }
    for (GestureRecognizer* recognizer : view->gestureRecognizers()) {
        if (recognizer->name() == QLatin1String(kRecognizerName)) {
            view->removeGestureRecognizer(recognizer);
            // Deleted on a later turn of the event loop, since this may be called while the
            // recognizer is still handling its own tap.
            recognizer->deleteLater();
        }
    }
    // Entries whose view has been deleted are dropped on the way.
    installed_.erase(std::remove_if(installed_.begin(), installed_.end(),
                                    [view](const QPointer<ImageView>& v) {
                                        return v.isNull() || v.data() == view;
                                    }),
                     installed_.end());
}

bool ImageZoomView::isInstalledOnImageView(const ImageView* view) const {
    return std::any_of(installed_.begin(), installed_.end(),
                       [view](const QPointer<ImageView>& v) { return v.data() == view; });
}

// Null when no parent is given and the view is in no window; showFromImageView() then refuses.
View* ImageZoomView::containerFor(ImageView* view) {
    if (ImageZoomViewDelegate* const target = delegate()) {
        if (ViewController* const parent = target->imageZoomViewParentViewController(this)) {
            return parent->view();
        }
    }
    return view->window();
}

// Answers false and builds nothing when there is no view, no picture or no container, when the
// view is off the window, or when a showing is on already. On success the views are built first,
// then the members set, then the content attached and animated, and the media load comes last.
bool ImageZoomView::showFromImageView(ImageView* view, bool animated) {
    if (view == nullptr || isShowing()) {
        return false;
    }
    ImageZoomViewDelegate* target = delegate();
    const Image image =
        target != nullptr ? target->imageZoomViewImageForView(this, view) : view->image();
    View* const container = containerFor(view);
    if (image.isNull() || container == nullptr || view->window() == nullptr) {
        return false;
    }
    const QPointer<ImageZoomView> self(this);
    if (target != nullptr) {
        target->imageZoomViewWillShow(this, view);
    }
    // The delegate's code has just run and may have deleted this object or started another
    // showing. `self` is tested first because isShowing() needs a living object.
    if (self.isNull() || isShowing()) {
        return false;
    }
    // Read again, as the delegate may have been replaced or dropped during its own callback.
    target = delegate();
    source_ = view;

    const QRectF bounds = container->bounds();
    auto* content = new View(bounds);
    content->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    auto* backdrop = new View(QRectF(QPointF(0, 0), bounds.size()));
    backdrop->setBackgroundColor(Qt::black);
    backdrop->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    content->addSubview(backdrop);

    auto* scroll = new ScrollView(QRectF(QPointF(0, 0), bounds.size()));
    scroll->setDelegate(zoomer_.get());
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->setShowsVerticalScrollIndicator(false);
    scroll->setContentSize(bounds.size());
    content->addSubview(scroll);

    const std::optional<QRectF> wanted =
        target != nullptr ? target->imageZoomViewFinalFrameForView(this, view) : std::nullopt;
    // In the content's coordinates and not kept inside the bounds when the delegate chooses it;
    // the Zoomer returns the picture here whenever the scale falls back to 1.
    finalFrame_ = wanted ? *wanted : aspectFit(image.size(), QRectF(QPointF(0, 0), bounds.size()));
    const QRectF start =
        content->convertRectFromView(view->convertRectToView(view->bounds(), nullptr), nullptr);
    auto* picture = new ImageView(image);
    picture->setContentMode(ContentMode::ScaleAspectFit);
    picture->setFrame(animated ? start : finalFrame_);
    scroll->addSubview(picture);

    auto* save = makeButton(kSaveTitle);
    auto* share = makeButton(kShareTitle);
    // In bounds of 400 x 800 the buttons' top is 756, share starts at 332 and save one button and
    // one margin further left, at 264.
    const qreal buttonsTop = bounds.height() - kButtonMargin - kButtonHeight;
    share->setFrame(QRectF(bounds.width() - kButtonMargin - kButtonWidth, buttonsTop, kButtonWidth,
                           kButtonHeight));
    save->setFrame(share->frame().translated(-(kButtonWidth + kButtonMargin), 0));
    for (Button* button : {save, share}) {
        // Flexible left and top margins keep the buttons in the bottom right corner when the
        // container changes size.
        button->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleTopMargin);
        content->addSubview(button);
    }
    save->addAction(
        [this](Control*, Event*) {
            // Delegate and picture are read at the time of the tap, so once the media has loaded
            // it is that picture which is handed over.
            if (ImageZoomViewDelegate* const d = delegate(); d != nullptr && picture_) {
                d->imageZoomViewSaveImage(this, picture_->image());
            }
        },
        Control::TouchUpInside);
    share->addAction(
        [this](Control*, Event*) {
            if (ImageZoomViewDelegate* const d = delegate(); d != nullptr && picture_) {
                d->imageZoomViewShareImage(this, picture_->image());
            }
        },
        Control::TouchUpInside);

    auto* doubleTap = new TapGestureRecognizer();
    doubleTap->setNumberOfTapsRequired(2);
    doubleTap->addTarget(this, [this](GestureRecognizer* recognizer) {
        if (picture_) {
            handleDoubleTap(recognizer->locationInView(picture_));
        }
    });
    scroll->addGestureRecognizer(doubleTap);
    auto* singleTap = new TapGestureRecognizer();
    // Without this the first tap of a double tap would already dismiss the picture.
    singleTap->requireGestureRecognizerToFail(doubleTap);
    singleTap->addTarget(this, [this](GestureRecognizer*) { dismiss(true); });
    scroll->addGestureRecognizer(singleTap);

    // Set before the zoom limits, because setting those may make the scroll view call the Zoomer,
    // which reads picture_.
    content_ = content;
    scroll_ = scroll;
    picture_ = picture;
    save_ = save;
    share_ = share;
    scroll->setMinimumZoomScale(1);
    scroll->setMaximumZoomScale(kMaximumZoom);
    container->addSubview(content);

    if (animated) {
        backdrop->setAlpha(0);
        save->setAlpha(0);
        share->setAlpha(0);
        const QRectF to = finalFrame_;
        // Captures the views and the target frame by value, so the animation does not depend on
        // members that a dismissal clears.
        const auto grow = [picture, backdrop, save, share, to] {
            picture->setFrame(to);
            backdrop->setAlpha(1);
            save->setAlpha(1);
            share->setAlpha(1);
        };
        if (elastic_) {
            View::animateWithSpring(kAnimationSeconds, 0, kSpringDamping, 0, AnimationOptions(),
                                    grow);
        } else {
            View::animate(kAnimationSeconds, grow);
        }
    }
    if (target != nullptr) {
        const QUrl media = target->imageZoomViewMediaURLForView(this, view);
        if (media.isValid() && !media.isEmpty()) {
            loadMedia(media);
        }
    }
    return true;
}

void ImageZoomView::loadMedia(const QUrl& url) {
    const QPointer<View> shownIn = content_;
    // A picture held in memory completes inside load(), which then returns 0, and a later answer
    // sets 0 itself. A non-zero token thus means a load still to be answered, which dismiss() and
    // the destructor cancel.
    mediaToken_ =
        ImageLoader::sharedLoader().load(url, 0, [this, shownIn](const ImageLoadResult& result) {
            mediaToken_ = 0;
            // Only the showing that asked for it takes the picture.
            if (shownIn.isNull() || shownIn != content_ || !picture_ || !result.isSuccess()) {
                return;
            }
            // The frame stays as it is, so a picture of other proportions is fitted into the place
            // of the first one. After a failed load the first picture simply remains.
            picture_->setImage(result.image);
        });
}

void ImageZoomView::handleDoubleTap(const QPointF& point) {
    if (!scroll_ || !picture_) {
        return;
    }
    if (scroll_->zoomScale() > 1.0001) {
        scroll_->setZoomScale(1, true);
        return;
    }
    // Halfway between 1 and the maximum: a maximum of 3 would give 2, and a scroll view of 400 x
    // 800 would then show 200 x 400 of the picture's points.
    const qreal target = (1 + kMaximumZoom) / 2;
    const QRectF pictureBounds = picture_->bounds();
    const QSizeF visible(scroll_->bounds().width() / target, scroll_->bounds().height() / target);
    // A tap beside the picture is moved to its nearest edge, so that the zoom does not aim at
    // empty backdrop.
    const QPointF centre(std::clamp(point.x(), pictureBounds.left(), pictureBounds.right()),
                         std::clamp(point.y(), pictureBounds.top(), pictureBounds.bottom()));
    scroll_->zoomToRect(
        QRectF(centre - QPointF(visible.width() / 2, visible.height() / 2), visible), true);
}

// Without animation, or when the source view is gone or off the window, there is nowhere to fly
// back to and the content is removed at once.
void ImageZoomView::dismiss(bool animated) {
    if (!isShowing()) {
        return;
    }
    if (mediaToken_ != 0) {
        ImageLoader::sharedLoader().cancel(mediaToken_);
        mediaToken_ = 0;
    }
    View* const content = content_;
    ImageView* const source = source_;
    if (!animated || source == nullptr || source->window() == nullptr || !picture_) {
        removeContent();
        return;
    }
    // The picture returns to the image view from where it shows now.
    scroll_->setZoomScale(1);
    // Detached only after the scale was reset, so that the Zoomer could still put the picture back
    // in finalFrame_; from here on the scroll view must not steer a picture that is flying.
    scroll_->setDelegate(nullptr);
    // Goes through window coordinates, since the source and the content need not share a parent.
    const QRectF to =
        content->convertRectFromView(source->convertRectToView(source->bounds(), nullptr), nullptr);
    const QPointer<View> leaving = content;
    // The members are cleared before the animation runs, so a new showing can start while the old
    // content still fades; from here on that content is known only to the animation's blocks.
    content_ = nullptr;
    scroll_ = nullptr;
    ImageView* const picture = picture_;
    picture_ = nullptr;
    save_ = nullptr;
    share_ = nullptr;
    source_ = nullptr;
    // The leaving buttons and recognizers still point to this object, so taps on them are shut
    // off.
    content->setUserInteractionEnabled(false);
    View::animate(
        kAnimationSeconds,
        [content, picture, to] {
            picture->setFrame(to);
            for (View* child : content->subviews()) {
                // The picture's parent, the scroll view, stays opaque, as fading it would fade the
                // picture too; the backdrop and the buttons disappear around it.
                if (child != picture->superview()) {
                    child->setAlpha(0);
                }
            }
        },
        [leaving](bool) {
            // The container may have been destroyed during the animation and have taken the
            // content with it.
            if (leaving) {
                leaving->removeFromSuperview();
            }
        });
}

// Ends a showing without animation. It also works when nothing shows, as the destructor calls it
// in either case.
void ImageZoomView::removeContent() {
    // The scroll view outlives us until the next turn; it must not call back into us.
    if (scroll_) {
        scroll_->setDelegate(nullptr);
    }
    if (content_) {
        content_->removeFromSuperview();
    }
    content_ = nullptr;
    scroll_ = nullptr;
    picture_ = nullptr;
    save_ = nullptr;
    share_ = nullptr;
    source_ = nullptr;
}

} // namespace platform
