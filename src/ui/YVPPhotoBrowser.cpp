/*
 * Puts two toolbar buttons on the base photo browser and decides which picture a page shows and
 * when larger ones are fetched. Viewing a page requests its picture, and the notifications that
 * end a download refresh the page and the buttons. The buttons' selected state carries meaning: on
 * the save button it marks the photo as saved, on the other it follows whether the full-size
 * picture is loaded or loading.
 */
#include "ui/YVPPhotoBrowser.h"

#include "platform/components/PhotoBrowserAlbum.h"
#include "platform/core/Notification.h"
#include "platform/views/Label.h"
#include "ui/RXExtention.h"
#include "ui/SavedToAlbum.h"
#include "util/NetworkUtil.h"

namespace {
constexpr qreal kButtonMargin = 10;
}

YVPPhotoBrowser::YVPPhotoBrowser(std::vector<std::shared_ptr<platform::PhotoBrowserPhoto>> photos,
                                 QObject* parent)
    : PhotoBrowser(std::move(photos), parent) {}

platform::Button* YVPPhotoBrowser::makeToolbarButton(const QString& title) {
    auto* button =
        new platform::Button(platform::Button::Type::Custom, QRectF(QPointF(0, 0), kButtonSize));
    button->titleLabel()->setFont(platform::systemFont(14));
    button->setTitle(title, platform::Control::StateNormal);
    button->setTitleColor(QColor(252, 252, 252), platform::Control::StateNormal);
    button->setTitleColor(QColor(252, 252, 252, 64), platform::Control::StateHighlighted);
    button->setTitleColor(QColor(153, 153, 153), platform::Control::StateSelected);
    toolbar()->addSubview(button);
    return button;
}

void YVPPhotoBrowser::viewDidLoad() {
    PhotoBrowser::viewDidLoad();
    loadOriginBtn_ = makeToolbarButton(QString::fromUtf8(kOriginTitle));
    loadOriginBtn_->addTarget(this, &YVPPhotoBrowser::loadOriginImage,
                              platform::Control::TouchUpInside);
    saveCurrentBtn_ = makeToolbarButton(QString::fromUtf8(kSaveTitle));
    // The selected title doubles as the saved marker: saveCurrentImageToAlbum sets the state on
    // success and refuses to save again while it is set.
    saveCurrentBtn_->setTitle(QString::fromUtf8(kSavedTitle), platform::Control::StateSelected);
    saveCurrentBtn_->addTarget(this, &YVPPhotoBrowser::saveCurrentImageToAlbum,
                               platform::Control::TouchUpInside);
}

void YVPPhotoBrowser::viewDidLayoutSubviews() {
    PhotoBrowser::viewDidLayoutSubviews();
    // Both pointers are null until viewDidLoad has made the buttons, so a layout pass before that
    // must stop here.
    if (!loadOriginBtn_ || !saveCurrentBtn_) {
        return;
    }
    const QRectF bar = toolbar()->bounds();
    // With a 375 x 44 bar, y is (44 - 32) / 2 = 6 and the save button starts at x = 375 - 10 - 44
    // = 321.
    const qreal y = (bar.height() - kButtonSize.height()) / 2;
    loadOriginBtn_->setFrame(QRectF(QPointF(kButtonMargin, y), kButtonSize));
    saveCurrentBtn_->setFrame(
        QRectF(QPointF(bar.width() - kButtonMargin - kButtonSize.width(), y), kButtonSize));
}

platform::Image YVPPhotoBrowser::imageForPhoto(platform::PhotoBrowserPhoto* photo, bool* isThumb) {
    if (photo == nullptr) {
        return {};
    }
    const platform::Image underlying = photo->underlyingImage();
    if (!underlying.isNull()) {
        if (isThumb != nullptr) {
            *isThumb = false;
        }
        return underlying;
    }
    // An optional holding a null image still counts as a placeholder. YVPPhoto answers that way
    // while its thumbnail is missing, so for it the request below is not reached and
    // didStartViewingPageAtIndex asks for the picture instead.
    if (const std::optional<platform::Image> placeholder = photo->placeholderImage()) {
        if (isThumb != nullptr) {
            *isThumb = true;
        }
        return *placeholder;
    }
    photo->loadUnderlyingImageAndNotify();
    return {};
}

void YVPPhotoBrowser::loadAdjacentPhotosIfNecessary(platform::PhotoBrowserPhoto* photo) {
    if (!NetworkUtil::IsEnableWIFI()) {
        return; // nothing is preloaded on mobile data
    }
    PhotoBrowser::loadAdjacentPhotosIfNecessary(photo);
}

void YVPPhotoBrowser::didStartViewingPageAtIndex(int index) {
    PhotoBrowser::didStartViewingPageAtIndex(index);
    // The page shown asks for its picture; the photo waits for its thumbnail when needed.
    if (const auto photo = currentPhoto(); photo && photo->underlyingImage().isNull()) {
        photo->loadUnderlyingImageAndNotify();
    }
    if (const auto photo = currentPhoto()) {
        loadAdjacentPhotosIfNecessary(photo.get());
    }
    updateOriginButton();
    if (saveCurrentBtn_) {
        // The saved marker belongs to the photo just left, so the new page starts without it.
        saveCurrentBtn_->setSelected(false);
    }
}

void YVPPhotoBrowser::updateOriginButton() {
    const auto photo = currentPhoto();
    if (loadOriginBtn_ && photo) {
        // After a failed download both conditions are false, so the button falls back to its
        // normal look.
        loadOriginBtn_->setSelected(photo->isOriginImageLoaded() || photo->isLoadingOriginImage());
    }
}

void YVPPhotoBrowser::handlePhotoLoadingDidEnd(const platform::Notification& notification) {
    PhotoBrowser::handlePhotoLoadingDidEnd(notification);
    const auto* photo =
        static_cast<const platform::PhotoBrowserPhoto*>(notification.object.identity());
    // Only the current photo's state shows on the button.
    if (photo == currentPhoto().get()) {
        updateOriginButton();
    }
}

void YVPPhotoBrowser::handlePhotoThumbLoadingDidEnd(const platform::Notification& notification) {
    const auto* photo =
        static_cast<const platform::PhotoBrowserPhoto*>(notification.object.identity());
    // The photo may have been scrolled away before its thumbnail arrived; without a page there is
    // nothing to refresh.
    platform::PhotoBrowserPage* const page = pageDisplayingPhoto(photo);
    if (page == nullptr) {
        return;
    }
    bool isThumb = false;
    // The photo is taken from the page because the notification yields only a const pointer. A
    // better picture that is already held wins over the thumbnail.
    const platform::Image image = imageForPhoto(page->photo().get(), &isThumb);
    if (image.isNull()) {
        page->displayImageFailure();
    } else {
        page->displayImage(image);
    }
}

void YVPPhotoBrowser::loadOriginImage(platform::Button* sender) {
    const auto photo = currentPhoto();
    if (!photo) {
        return;
    }
    if (!photo->isOriginImageLoaded()) {
        // Progress goes up before the request, so a completion that runs at once finds the page
        // already showing it.
        if (platform::PhotoBrowserPage* page = pageDisplayingPhoto(photo.get())) {
            page->showProgress();
        }
        photo->loadOriginImageAndNotify();
    }
    if (saveCurrentBtn_) {
        // Asking for the full-size picture lifts the saved marker, so the photo can be saved again
        // at the larger size.
        saveCurrentBtn_->setSelected(false);
    }
    sender->setSelected(true);
    hideControlsAfterDelay();
}

void YVPPhotoBrowser::saveCurrentImageToAlbum(platform::Button* sender) {
    if (SavedToAlbum::showDialogIfAlbumDenied(QString::fromUtf8(kDeniedMessage))) {
        return;
    }
    if (sender->isSelected()) {
        return; // this photo was saved
    }
    const auto photo = currentPhoto();
    if (!photo) {
        return;
    }
    hideControlsAfterDelay();
    // The save can finish after the browser and its button are gone; QPointer turns null then,
    // while an error message is still shown.
    QPointer<platform::Button> button(sender);
    platform::PhotoBrowserAlbum::saveImage(
        photo->underlyingImage(), [button](const platform::PhotoAlbumSaveResult& result) {
            if (!result.isSuccess()) {
                RXExtention::showErrorWithStatusDuration(result.localizedDescription, 0);
                return;
            }
            if (button) {
                button->setSelected(true);
            }
        });
}
