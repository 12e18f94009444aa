/*
 * Shows photos one per page in a horizontal pager, between a top bar and a bottom bar that fade
 * out after a while. Photos come from a list or from the delegate, and the rest of the code
 * reaches them through the same two accessors. The current index drives everything: scrolling,
 * layout and explicit jumps update it, then tile pages around it and refresh the bars. Loading is
 * asynchronous in form: a page asks its photo to load, and a notification later leads back to the
 * page by the photo's identity. Scroll callbacks count only after the first layout.
 */
#include "platform/components/PhotoBrowser.h"

#include "platform/components/PhotoBrowserPage.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

const QColor kBarColor(0, 0, 0, 153);
const QColor kBarTextColor(252, 252, 252);
const QColor kMarkColor(30, 178, 90);
constexpr qreal kMarkSize = 26;
constexpr double kBarsFadeSeconds = 0.3;
constexpr double kOpeningSeconds = 0.3;

// Draws at two pixels per point: a mark of 26 points fills 52 x 52 pixels, and the scale handed to
// Image carries that ratio along. The painter is scaled too, so the coordinates below are in
// points.
Image drawMark(bool selected) {
    const qreal scale = 2;
    QImage pixels(QSize(int(kMarkSize * scale), int(kMarkSize * scale)),
                  QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    QPainter painter(&pixels);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    const QRectF disc(2, 2, kMarkSize - 4, kMarkSize - 4);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(selected ? QBrush(kMarkColor) : QBrush(QColor(0, 0, 0, 60)));
    painter.drawEllipse(disc);
    if (selected) {
        QPainterPath tick;
        tick.moveTo(disc.left() + disc.width() * 0.27, disc.center().y());
        tick.lineTo(disc.left() + disc.width() * 0.44, disc.top() + disc.height() * 0.68);
        tick.lineTo(disc.left() + disc.width() * 0.74, disc.top() + disc.height() * 0.33);
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    }
    painter.end();
    return Image(pixels, scale);
}

// Largest rectangle of the picture's proportions centred in the box: 400 x 200 in a 100 x 100 box
// at the origin gives 100 x 50 at y 25. An empty size has no proportions, so the box itself is
// returned.
QRectF aspectFit(const QSizeF& size, const QRectF& box) {
    if (size.isEmpty() || box.isEmpty()) {
        return box;
    }
    const QSizeF fitted = size.scaled(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
}

} // namespace

Image PhotoBrowser::selectionMarkImage(bool selected) {
    // Both marks are drawn once, on the first call, and reused by later calls.
    static const Image marks[2] = {drawMark(false), drawMark(true)};
    return marks[selected ? 1 : 0];
}

// The defaults describe an empty source with nothing selected, so a delegate of a browser built
// from a list can override just the callbacks it wants.
int PhotoBrowserDelegate::numberOfPhotosInPhotoBrowser(PhotoBrowser*) {
    return 0;
}
std::shared_ptr<PhotoBrowserPhoto> PhotoBrowserDelegate::photoBrowserPhotoAtIndex(PhotoBrowser*,
                                                                                  int) {
    return nullptr;
}
void PhotoBrowserDelegate::photoBrowserDidDisplayPhotoAtIndex(PhotoBrowser*, int) {}
bool PhotoBrowserDelegate::photoBrowserIsPhotoSelectedAtIndex(PhotoBrowser*, int) {
    return false;
}
void PhotoBrowserDelegate::photoBrowserPhotoAtIndexSelectedChanged(PhotoBrowser*, int, bool) {}
void PhotoBrowserDelegate::photoBrowserDidFinish(PhotoBrowser*) {}

PhotoBrowser::PhotoBrowser(std::vector<std::shared_ptr<PhotoBrowserPhoto>> photos, QObject* parent)
    : ViewController(parent)
    , photos_(std::move(photos)) {
    observePhotos();
}

PhotoBrowser::PhotoBrowser(PhotoBrowserDelegate* delegate, QObject* parent)
    : ViewController(parent)
    , usesDataSource_(true) {
    delegate_.reset(delegate);
    observePhotos();
}

// The timer and the notification handlers capture this browser, so both are withdrawn before it
// goes.
PhotoBrowser::~PhotoBrowser() {
    cancelControlHiding();
    NotificationCenter::defaultCenter().removeObserver(this);
}

void PhotoBrowser::observePhotos() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // No particular photo is named here; the handlers look the sender up among the tiled pages and
    // ignore photos that have no page.
    center.addObserver(
        QString::fromUtf8(PhotoBrowserPhoto::kLoadingDidEndNotification), nullptr,
        [this](const Notification& notification) { handlePhotoLoadingDidEnd(notification); }, this);
    center.addObserver(
        QString::fromUtf8(PhotoBrowserPhoto::kThumbLoadingDidEndNotification), nullptr,
        [this](const Notification& notification) { handlePhotoThumbLoadingDidEnd(notification); },
        this);
}

// ---- Photos and pages ----

int PhotoBrowser::numberOfPhotos() const {
    if (usesDataSource_) {
        PhotoBrowserDelegate* const source = delegate();
        // A delegate that is gone counts as no photos, and a negative answer is raised to 0, so
        // the index arithmetic elsewhere can rely on a count of at least 0.
        return source
                   ? std::max(0,
                              source->numberOfPhotosInPhotoBrowser(const_cast<PhotoBrowser*>(this)))
                   : 0;
    }
    return static_cast<int>(photos_.size());
}

std::shared_ptr<PhotoBrowserPhoto> PhotoBrowser::photoAtIndex(int index) const {
    if (index < 0 || index >= numberOfPhotos()) {
        return nullptr;
    }
    if (usesDataSource_) {
        PhotoBrowserDelegate* const source = delegate();
        return source ? source->photoBrowserPhotoAtIndex(const_cast<PhotoBrowser*>(this), index)
                      : nullptr;
    }
    return photos_[static_cast<size_t>(index)];
}

void PhotoBrowser::setPhotos(std::vector<std::shared_ptr<PhotoBrowserPhoto>> photos) {
    photos_ = std::move(photos);
    // From here on the list supplies the photos, but the delegate is kept and still hears about
    // display, selection and finishing.
    usesDataSource_ = false;
    reloadData();
}

void PhotoBrowser::reloadData() {
    for (auto& [index, page] : pages_) {
        if (page) {
            page->removeFromSuperview();
        }
    }
    pages_.clear();
    // Forgetting the last reported index makes the next tiling tell the delegate about the current
    // photo again, even when its index has not changed.
    reportedIndex_ = -1;
    // Index 5 in a set cut to 3 photos becomes 2. With no photos the inner max keeps the upper
    // bound at 0, since clamp needs its bounds in order.
    currentIndex_ = std::clamp(currentIndex_, 0, std::max(0, numberOfPhotos() - 1));
    if (isViewLoaded()) {
        view()->setNeedsLayout();
        viewDidLayoutSubviews();
    }
}

void PhotoBrowser::setCurrentPhotoIndex(int index, bool animated) {
    currentIndex_ = std::clamp(index, 0, std::max(0, numberOfPhotos() - 1));
    // Before the first layout there is nothing to scroll; the stored index is picked up by
    // viewDidLayoutSubviews().
    if (!pager_ || !laidOut_) {
        return;
    }
    // A page's frame starts one padding inside its slot, so taking the padding off gives the
    // slot's own left edge, a whole multiple of the pager's width.
    pager_->setContentOffset(
        frameForPageAtIndex(currentIndex_).topLeft() - QPointF(kPagePadding, 0), animated);
    tilePages();
    updateBars();
}

void PhotoBrowser::showNextPhoto(bool animated) {
    if (currentIndex_ + 1 < numberOfPhotos()) {
        setCurrentPhotoIndex(currentIndex_ + 1, animated);
    }
}

void PhotoBrowser::showPreviousPhoto(bool animated) {
    if (currentIndex_ > 0) {
        setCurrentPhotoIndex(currentIndex_ - 1, animated);
    }
}

PhotoBrowserPage* PhotoBrowser::pageDisplayingPhoto(const PhotoBrowserPhoto* photo) const {
    for (const auto& [index, page] : pages_) {
        // A null photo matches no page, not even one whose photo is missing, so callers may pass
        // null.
        if (page && page->photo().get() == photo && photo != nullptr) {
            return page;
        }
    }
    return nullptr;
}

PhotoBrowserPage* PhotoBrowser::pageAtIndex(int index) const {
    const auto it = pages_.find(index);
    return it == pages_.end() ? nullptr : it->second.data();
}

// The pager is wider than the view by one padding on each side, which leaves a gap of two paddings
// between neighbouring photos while each page is exactly as wide as the view. If the padding were
// 10 and the view 320 wide, the pager would be 340 wide and page 2 would start at 2 * 340 + 10 =
// 690.
QRectF PhotoBrowser::pagingFrame() {
    return view()->bounds().adjusted(-kPagePadding, 0, kPagePadding, 0);
}

QRectF PhotoBrowser::frameForPageAtIndex(int index) {
    const QRectF paging = pagingFrame();
    return QRectF(paging.width() * index + kPagePadding, 0, paging.width() - 2 * kPagePadding,
                  paging.height());
}

// Keeps pages for the current photo and its neighbours; the others go.
void PhotoBrowser::tilePages() {
    if (!pager_) {
        return;
    }
    const int count = numberOfPhotos();
    const int first = std::max(0, currentIndex_ - 1);
    // Without photos this is -1 and the first index is 0, so the loop below drops the pages there
    // are and the next one makes none.
    const int last = std::min(count - 1, currentIndex_ + 1);
    for (auto it = pages_.begin(); it != pages_.end();) {
        // An entry whose page has been destroyed elsewhere is dropped too, and the loop below
        // makes a new page if the index is still in range.
        if (it->first < first || it->first > last || !it->second) {
            if (it->second) {
                it->second->removeFromSuperview();
            }
            it = pages_.erase(it);
        } else {
            ++it;
        }
    }
    for (int index = first; index <= last; ++index) {
        PhotoBrowserPage* page = pageAtIndex(index);
        if (page == nullptr) {
            page = new PhotoBrowserPage(frameForPageAtIndex(index));
            page->setIndex(index);
            page->setSingleTapHandler([this] { toggleControls(); });
            pager_->addSubview(page);
            // The page is registered and given its photo before the image is asked for: the
            // request can start a load, and the handler for its end finds the page only through
            // this map and the page's photo.
            pages_[index] = page;
            page->setPhoto(photoAtIndex(index));
            displayPhotoOnPage(page);
        } else if (page->frame() != frameForPageAtIndex(index)) {
            page->setFrame(frameForPageAtIndex(index));
        }
    }
    if (reportedIndex_ != currentIndex_ && count > 0) {
        // Recorded before the delegate is called, so a callback that leads back into tiling does
        // not report the same index twice.
        reportedIndex_ = currentIndex_;
        didStartViewingPageAtIndex(currentIndex_);
    }
}

void PhotoBrowser::displayPhotoOnPage(PhotoBrowserPage* page) {
    if (page == nullptr || !page->photo()) {
        return;
    }
    bool isThumb = false;
    const Image image = imageForPhoto(page->photo().get(), &isThumb);
    if (!image.isNull()) {
        page->displayImage(image);
        if (isThumb) {
            // A placeholder is a stage on the way: the progress stays visible over it until the
            // full image has ended loading.
            page->showProgress();
        } else {
            page->hideProgress();
        }
    } else {
        page->displayImage(Image());
        page->showProgress();
    }
}

// Gives the best image at hand, and starts a load as a side effect when the full one is missing.
// The order is full image, then placeholder with isThumb set, then an empty image.
Image PhotoBrowser::imageForPhoto(PhotoBrowserPhoto* photo, bool* isThumb) {
    if (photo == nullptr) {
        return {};
    }
    if (isThumb != nullptr) {
        *isThumb = false;
    }
    const Image underlying = photo->underlyingImage();
    if (!underlying.isNull()) {
        return underlying;
    }
    const std::optional<Image> placeholder = photo->placeholderImage();
    photo->loadUnderlyingImageAndNotify();
    if (placeholder && !placeholder->isNull()) {
        if (isThumb != nullptr) {
            *isThumb = true;
        }
        return *placeholder;
    }
    return {};
}

void PhotoBrowser::loadAdjacentPhotosIfNecessary(PhotoBrowserPhoto* photo) {
    PhotoBrowserPage* const page = pageDisplayingPhoto(photo);
    // Goes on only for the photo being viewed, so a neighbour that finishes loading does not set
    // off loads of its own neighbours.
    if (page == nullptr || page->index() != currentIndex_) {
        return;
    }
    for (const int index : {currentIndex_ - 1, currentIndex_ + 1}) {
        // photoAtIndex() gives null below 0 and past the end, so the first and last photos need no
        // special case.
        if (const auto neighbour = photoAtIndex(index)) {
            if (neighbour->underlyingImage().isNull()) {
                neighbour->loadUnderlyingImageAndNotify();
            }
        }
    }
}

void PhotoBrowser::handlePhotoLoadingDidEnd(const Notification& notification) {
    // The sender's address is only compared with the photos of the pages, not followed; the work
    // below uses the photo that the page itself holds.
    const auto* photo = static_cast<const PhotoBrowserPhoto*>(notification.object.identity());
    PhotoBrowserPage* const page = pageDisplayingPhoto(photo);
    if (page == nullptr) {
        return;
    }
    page->hideProgress();
    const Image image = page->photo()->underlyingImage();
    // The end of loading is announced for failures as well, and a missing image is how one is
    // recognised.
    if (image.isNull()) {
        page->displayImageFailure();
        return;
    }
    page->displayImage(image);
    loadAdjacentPhotosIfNecessary(page->photo().get());
}

void PhotoBrowser::handlePhotoThumbLoadingDidEnd(const Notification& notification) {
    const auto* photo = static_cast<const PhotoBrowserPhoto*>(notification.object.identity());
    PhotoBrowserPage* const page = pageDisplayingPhoto(photo);
    if (page == nullptr) {
        return;
    }
    bool isThumb = false;
    // The full image is preferred if it has arrived meanwhile; otherwise the placeholder is used
    // and the full load is asked for. The progress is left alone here, since the end of the full
    // load hides it.
    const Image image = imageForPhoto(page->photo().get(), &isThumb);
    if (image.isNull()) {
        page->displayImageFailure();
    } else {
        page->displayImage(image);
    }
}

void PhotoBrowser::didStartViewingPageAtIndex(int index) {
    updateBars();
    if (PhotoBrowserDelegate* const target = delegate()) {
        target->photoBrowserDidDisplayPhotoAtIndex(this, index);
    }
}

// ---- Bars ----

void PhotoBrowser::setDisplayCounterLabel(bool display) {
    displayCounter_ = display;
    updateBars();
}

QString PhotoBrowser::counterText() const {
    const int count = numberOfPhotos();
    if (count == 0) {
        return {};
    }
    // Indexes start at 0 and the text counts from 1: index 2 of 12 fills in 3 and 12.
    return QString::fromUtf8(kCounterFormat).arg(currentIndex_ + 1).arg(count);
}

void PhotoBrowser::setDisplaySelectionButtons(bool display) {
    displaySelection_ = display;
    updateBars();
}

void PhotoBrowser::toggleSelectionOfCurrentPhoto() {
    if (!displaySelection_ || numberOfPhotos() == 0) {
        return;
    }
    PhotoBrowserDelegate* const target = delegate();
    // The browser keeps no selection of its own: it asks the delegate, announces the opposite, and
    // updateBars() then asks again, so the button shows what the delegate accepted.
    const bool selected =
        target != nullptr && target->photoBrowserIsPhotoSelectedAtIndex(this, currentIndex_);
    if (target != nullptr) {
        target->photoBrowserPhotoAtIndexSelectedChanged(this, currentIndex_, !selected);
    }
    updateBars();
    hideControlsAfterDelay();
}

void PhotoBrowser::updateBars() {
    if (counter_) {
        counter_->setText(counterText());
        counter_->setHidden(!displayCounter_);
    }
    if (selectionButton_) {
        selectionButton_->setHidden(!displaySelection_);
        PhotoBrowserDelegate* const target = delegate();
        // The count is checked before the delegate is asked, so it is not asked about index 0 of
        // an empty set.
        selectionButton_->setSelected(
            displaySelection_ && target != nullptr && numberOfPhotos() > 0 &&
            target->photoBrowserIsPhotoSelectedAtIndex(this, currentIndex_));
    }
}

void PhotoBrowser::done() {
    cancelControlHiding();
    // Dismissing may destroy the browser, so the guarded pointer is checked before any member is
    // touched again. The finish callback comes last for the same reason: nothing after it uses the
    // browser.
    const QPointer<PhotoBrowser> self(this);
    if (presentingViewController() != nullptr) {
        dismissViewControllerAnimated(true);
    }
    if (self) {
        if (PhotoBrowserDelegate* const target = delegate()) {
            target->photoBrowserDidFinish(this);
        }
    }
}

void PhotoBrowser::setControlsHidden(bool hidden, bool animated) {
    // Set first, because hideControlsAfterDelay() returns early while the bars count as hidden. It
    // is also kept when the bars do not exist yet.
    controlsHidden_ = hidden;
    if (!hidden) {
        hideControlsAfterDelay();
    } else {
        cancelControlHiding();
    }
    if (!topBar_ || !toolbar_) {
        return;
    }
    const qreal alpha = hidden ? 0 : 1;
    const auto apply = [this, alpha] {
        topBar_->setAlpha(alpha);
        toolbar_->setAlpha(alpha);
    };
    if (animated) {
        View::animate(kBarsFadeSeconds, apply);
    } else {
        apply();
    }
}

void PhotoBrowser::toggleControls() {
    setControlsHidden(!controlsHidden_, true);
}

void PhotoBrowser::hideControlsAfterDelay() {
    // Cancelling first means that one timer at most is pending, and each call starts the full
    // delay anew.
    cancelControlHiding();
    if (controlsHidden_) {
        return;
    }
    hideTimer_ = Clock::current().schedule(
        kControlsHideDelayMs,
        [this] {
            // The timer has fired, so its id is cleared before setControlsHidden() reaches
            // cancelControlHiding(), which would otherwise cancel an id that is no longer pending.
            hideTimer_ = 0;
            setControlsHidden(true, true);
        },
        this);
}

void PhotoBrowser::cancelControlHiding() {
    if (hideTimer_ != 0) {
        Clock::current().cancel(hideTimer_);
        hideTimer_ = 0;
    }
}

// ---- Saving ----

void PhotoBrowser::saveCurrentPhoto(PhotoBrowserAlbum::Completion completion) {
    const auto photo = currentPhoto();
    // Only the full image is handed over, not a placeholder; without a current photo an empty
    // image goes in, and the outcome is left to the completion.
    PhotoBrowserAlbum::saveImage(photo ? photo->underlyingImage() : Image(), std::move(completion));
    hideControlsAfterDelay();
}

// ---- View ----

void PhotoBrowser::loadView() {
    ViewController::loadView();
    View* const root = view();
    root->setBackgroundColor(Qt::black);
    root->setClipsToBounds(true);

    auto* pager = new ScrollView(pagingFrame());
    pager->setPagingEnabled(true);
    pager->setShowsHorizontalScrollIndicator(false);
    pager->setShowsVerticalScrollIndicator(false);
    pager->setBackgroundColor(Qt::black);
    pager->setDelegate(this);
    root->addSubview(pager);
    pager_ = pager;

    // The bars are added after the pager so that they lie above the photos. Their frames stay
    // empty until layoutBars() runs.
    auto* topBar = new View(QRectF());
    topBar->setBackgroundColor(kBarColor);
    auto* done = new Button(Button::Type::Custom);
    done->setTitle(QString::fromUtf8(kDoneTitle));
    done->setTitleColor(kBarTextColor);
    done->titleLabel()->setFont(systemFont(16));
    // The local button hides the method of the same name, so the call needs the explicit this.
    done->addAction([this](Control*, Event*) { this->done(); }, Control::TouchUpInside);
    topBar->addSubview(done);
    auto* counter = new Label();
    counter->setTextColor(kBarTextColor);
    counter->setFont(systemFont(17, QFont::DemiBold));
    counter->setTextAlignment(TextAlignment::Center);
    topBar->addSubview(counter);
    auto* mark = new Button(Button::Type::Custom);
    mark->setImage(selectionMarkImage(false));
    mark->setImage(selectionMarkImage(true), Control::StateSelected);
    mark->addAction([this](Control*, Event*) { toggleSelectionOfCurrentPhoto(); },
                    Control::TouchUpInside);
    topBar->addSubview(mark);
    root->addSubview(topBar);
    topBar_ = topBar;
    doneButton_ = done;
    counter_ = counter;
    selectionButton_ = mark;

    auto* toolbar = new View(QRectF());
    toolbar->setBackgroundColor(kBarColor);
    root->addSubview(toolbar);
    toolbar_ = toolbar;
}

void PhotoBrowser::viewDidLoad() {
    ViewController::viewDidLoad();
    updateBars();
}

void PhotoBrowser::layoutBars() {
    const QRectF bounds = view()->bounds();
    // The counter keeps 70 free on both sides, which centres it in the view. At a width of 320 the
    // done button spans 8 to 68, the counter 70 to 250 and the mark 268 to 312.
    topBar_->setFrame(QRectF(0, 0, bounds.width(), kBarHeight));
    doneButton_->setFrame(QRectF(8, 0, 60, kBarHeight));
    counter_->setFrame(QRectF(70, 0, bounds.width() - 140, kBarHeight));
    selectionButton_->setFrame(QRectF(bounds.width() - 52, 0, 44, kBarHeight));
    toolbar_->setFrame(QRectF(0, bounds.height() - kBarHeight, bounds.width(), kBarHeight));
}

// Also called directly by reloadData() and viewWillAppear(), so it has to bear repeating: pages
// already in place are reused, and the delegate hears of an index once.
void PhotoBrowser::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    if (!pager_) {
        return;
    }
    const QRectF paging = pagingFrame();
    if (pager_->frame() != paging) {
        pager_->setFrame(paging);
    }
    pager_->setContentSize(QSizeF(paging.width() * numberOfPhotos(), paging.height()));
    layoutBars();
    // Set after the pager has its size and before it is moved: scroll callbacks during the first
    // sizing are ignored and cannot overwrite an index chosen earlier.
    laidOut_ = true;
    const QPointF wanted = frameForPageAtIndex(currentIndex_).topLeft() - QPointF(kPagePadding, 0);
    // After a change of width the same index lies at another offset. A drag or its run-out is left
    // alone, so a layout pass does not pull the pager from under the finger.
    if (pager_->contentOffset() != wanted && !pager_->isDragging() && !pager_->isDecelerating()) {
        pager_->setContentOffset(wanted);
    }
    tilePages();
    updateBars();
}

void PhotoBrowser::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // The explicit call after this one tiles the pages even when no layout was pending, so the
    // photo is in place before the view appears.
    view()->layoutIfNeeded();
    viewDidLayoutSubviews();
}

void PhotoBrowser::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (animated) {
        playOpeningAnimation();
    }
    hideControlsAfterDelay();
}

void PhotoBrowser::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // Keeps the timer from firing while the browser is off screen; viewDidAppear() starts it
    // again.
    cancelControlHiding();
}

// The picture grows from the source view to where the page shows it.
void PhotoBrowser::playOpeningAnimation() {
    View* const source = sourceView_;
    if (source == nullptr || source->window() == nullptr || !pager_) {
        return;
    }
    Image picture = scaleImage_;
    // Without a picture set for the purpose, the source's own image is used if it is an image
    // view; otherwise the browser opens without the effect.
    if (picture.isNull()) {
        if (auto* imageView = qobject_cast<ImageView*>(source)) {
            picture = imageView->image();
        }
    }
    if (picture.isNull()) {
        return;
    }
    // The two conversions meet in the space that null stands for, and a source outside a window
    // has been turned away above.
    const QRectF from =
        view()->convertRectFromView(source->convertRectToView(source->bounds(), nullptr), nullptr);
    const QRectF to = aspectFit(picture.size(), view()->bounds());
    auto* flying = new ImageView(picture);
    flying->setContentMode(ContentMode::ScaleAspectFill);
    flying->setClipsToBounds(true);
    flying->setFrame(from);
    view()->insertSubviewAbove(flying, pager_);
    // The pager is hidden during the flight so the picture is not seen twice. The completion shows
    // it again and removes the flying copy, through guarded pointers because either view may be
    // gone by then.
    pager_->setAlpha(0);
    const QPointer<ScrollView> pager = pager_;
    const QPointer<ImageView> flyingView = flying;
    View::animate(
        kOpeningSeconds, [flying, to] { flying->setFrame(to); },
        [pager, flyingView](bool) {
            if (pager) {
                pager->setAlpha(1);
            }
            if (flyingView) {
                flyingView->removeFromSuperview();
            }
        });
}

// ---- Paging ----

void PhotoBrowser::scrollViewDidScroll(ScrollView* scrollView) {
    if (scrollView != pager_ || !laidOut_) {
        return;
    }
    const qreal width = pagingFrame().width();
    if (width <= 0) {
        return;
    }
    // Adding half a width picks the page that covers the middle: at a width of 340, offset 169
    // gives page 0 and 170 gives page 1. Pulling past the start, say to -200, gives -1, which the
    // clamp turns into 0.
    const int index =
        std::clamp(static_cast<int>(std::floor((pager_->contentOffset().x() + width / 2) / width)),
                   0, std::max(0, numberOfPhotos() - 1));
    // Scrolling calls this for many small steps; tiles and bars change only when another page
    // takes the middle.
    if (index != currentIndex_) {
        currentIndex_ = index;
        tilePages();
        updateBars();
    }
}

void PhotoBrowser::scrollViewWillBeginDragging(ScrollView*) {
    // Hiding also cancels the pending timer, so the bars stay away until a tap or another call
    // shows them.
    setControlsHidden(true, true);
}

} // namespace platform
