// Opening the folder over a picture of the shelf and closing it again, and the class-wide flag
// that keeps two folder screens from opening or closing at the same time.

#include "src/controller/bookshelf/ShelfDirectoryVC.h"

#include "src/controller/bookshelf/DirectoryFullscreenDelegate.h"
#include "src/controller/bookshelf/WQReorderableCollectionViewFlowLayout.h"
#include "src/data/BookshelfDirItem.h"
#include "src/ui/Screenshot.h"

#include "platform/core/DelayedCalls.h"
#include "platform/views/CollectionView.h"
#include "platform/views/TextField.h"

#include <memory>
#include <utility>

namespace {

// Set while a folder screen opens or closes; main thread only.
bool gAnimating = false;

constexpr char kHeaderCall[] = "buildNameHeader";
constexpr qreal kPaneAlpha = 0.5;

// The part of `picture` (of a whole view) under `rect` of that view, which this screen covers:
// on a tablet it leaves the tab bar out.
platform::Image pictureUnder(const platform::Image& picture, const QRectF& rect) {
    const qreal scale = picture.scale();
    const QRect pixels = QRectF(rect.topLeft() * scale, rect.size() * scale)
                             .toAlignedRect()
                             .intersected(picture.qimage().rect());
    if (picture.isNull() || pixels == picture.qimage().rect() || pixels.isEmpty()) {
        return picture;
    }
    return platform::Image(picture.qimage().copy(pixels), scale);
}

} // namespace

bool ShelfDirectoryVC::isAnimating() {
    return gAnimating;
}

void ShelfDirectoryVC::setAnimating(bool animating) {
    gAnimating = animating;
}

void ShelfDirectoryVC::markAnimating(bool animating) {
    animates_ = animating;
    setAnimating(animating);
}

void ShelfDirectoryVC::showInView(platform::View* view) {
    if (isAnimating() || visible_ || !view || !dirItem_) {
        return;
    }
    visible_ = true;
    markAnimating(true);

    // The picture is of the shelf alone, without this screen's dimmed view over it.
    platform::View* own = this->view();
    const bool wasHidden = own->isHidden();
    own->setHidden(true);
    const platform::Image picture =
        pictureUnder(Screenshot::screenshot(*view), own->convertRectToView(own->bounds(), view));
    own->setHidden(wasHidden);

    const QRectF bounds = own->bounds();
    auto* folder = new platform::FolderOpeningView();
    folder->setContentView(collectionView_);
    folder->setContainerView(own);
    folder->setPosition(QPointF(bounds.width() / 2, bounds.height() / 2));
    folder->setDirection(platform::FolderOpeningView::Direction::Down);
    folder->setContentBackgroundColor(QColor::fromRgbF(0, 0, 0, kPaneAlpha));
    folder->setShowsShadows(false);
    folder->setDarkensBackground(true);
    folder->setScreenshot(picture);
    folder->setShowsNotch(false);
    folder->setTransparentPane(true);
    folder->setDelegate(this);
    QPointer<ShelfDirectoryVC> self(this);
    folder->setCloseBlock([self] {
        if (self) {
            self->onFolderClosing();
        }
    });
    folder->setCompletionBlock([self] {
        if (self) {
            self->onFolderClosed();
        }
    });
    folder_ = folder;

    platform::DelayedCalls::perform(this, QString::fromLatin1(kHeaderCall), kHeaderDelayMs, [this] {
        markAnimating(false);
        if (!nameTextView_) {
            buildNameHeader();
        }
    });

    if (DirectoryFullscreenDelegate* delegate = delegate_.get()) {
        delegate->willShowDirDetailView(this);
    }
    if (!folder->open()) {
        // Nothing took the view: it goes with this call.
        std::unique_ptr<platform::View> unused(folder);
    }
}

void ShelfDirectoryVC::folderWillClose(platform::FolderOpeningView* /*folder*/) {
    if (nameTextView_) {
        nameTextView_->setHidden(true);
    }
}

void ShelfDirectoryVC::onFolderClosing() {
    // A header built now would stand over a closing folder and clear the flag too early.
    platform::DelayedCalls::cancel(this, QString::fromLatin1(kHeaderCall));
    DirectoryFullscreenDelegate* delegate = delegate_.get();
    if (!delegate) {
        return;
    }
    if (nameTextField_ && nameTextField_->isFirstResponder()) {
        nameTextField_->resignFirstResponder();
    } else {
        commitName();
    }
    if (DirectoryFullscreenDelegate* still = delegate_.get()) {
        still->willDismissDirDetailView(this);
    }
}

void ShelfDirectoryVC::onFolderClosed() {
    finishClosing();
}

void ShelfDirectoryVC::dismissAnimated(bool animated) {
    if (nameTextView_) {
        nameTextView_->setHidden(true);
    }
    if (visible_ && animated) {
        markAnimating(true);
        if (folder_) {
            folder_->close(true);
            return;
        }
        QPointer<ShelfDirectoryVC> self(this);
        platform::View::animate(
            kDismissFadeSeconds,
            [self] {
                if (self) {
                    self->view()->setAlpha(0);
                }
            },
            [self](bool) {
                if (self) {
                    self->finishClosing();
                }
            });
        return;
    }
    finishClosing();
}

void ShelfDirectoryVC::finishClosing() {
    platform::DelayedCalls::cancel(this, QString::fromLatin1(kHeaderCall));
    const bool wasVisible = std::exchange(visible_, false);
    tearDown();
    markAnimating(false);
    if (isViewLoaded()) {
        view()->removeFromSuperview();
    }
    if (wasVisible) {
        if (DirectoryFullscreenDelegate* delegate = delegate_.get()) {
            delegate->didDismissDirView(this);
        }
    }
}

void ShelfDirectoryVC::tearDown() {
    dirItem_.reset();
    if (collectionView_) {
        collectionView_->setDataSource(nullptr);
        collectionView_->setDelegate(nullptr);
    }
}
