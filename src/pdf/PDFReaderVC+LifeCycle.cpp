// The PDF reading screen around rotation, reappearing from under another screen, and closing.

#include "pdf/PDFReaderVC.h"

#include "app/QVGuideViewManager.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookModel.h"
#include "data/EBookReadProgress.h"
#include "platform/components/SidePanelController.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/UserDefaults.h"
#include "platform/views/Button.h"
#include "platform/views/KeyCommand.h"
#include "platform/views/ScrollView.h"
#include "platform/views/Window.h"

#include <vector>

namespace {

bool isPhone() {
    return !platform::DeviceProfile::current().isPad();
}

bool isLandscape(platform::Application::Orientation orientation) {
    using Orientation = platform::Application::Orientation;
    return orientation == Orientation::LandscapeLeft || orientation == Orientation::LandscapeRight;
}

} // namespace

// Quiets the page before the bounds change; didRotateFromInterfaceOrientation starts it again
// through reAdjustScrollView once the new size is in place.
void PDFReaderVC::willRotateToInterfaceOrientation(platform::Application::Orientation orientation,
                                                   double duration) {
    BaseReadBookVC::willRotateToInterfaceOrientation(orientation, duration);
    cleanUpScrollView();
    if (isPhone()) {
        if (auto* panels = platform::SidePanelController::revealSideViewController(this)) {
            panels->popViewControllerAnimated(false);
        }
    }
    // Takes the orientation being turned to, since that decides whether the button may show.
    placeLockBtn(orientation);
}

void PDFReaderVC::didRotateFromInterfaceOrientation(platform::Application::Orientation from) {
    BaseReadBookVC::didRotateFromInterfaceOrientation(from);
    reAdjustScrollView();
    changeGuideCoverOfPdf(from);
}

// Puts the page to rest while its geometry is about to change. The pause set here is also the mark
// viewDidAppear looks for, so each call needs a later reAdjustScrollView to make the page usable
// again.
void PDFReaderVC::cleanUpScrollView() {
    if (PDFScrollView* container = containerView_ ? container_ : nullptr) {
        container->setPause(true);
        container->scrollView()->setScrollEnabled(false);
        container->setPsDelegate(nullptr);
    }
    // Queued renders were asked for at the old size, and the size is part of an image's cache key.
    ReaderManager::sharedManager().queue().cancelAllOperations();
    // The frames are fitted to the view's old bounds; pageFrames builds them afresh on the next
    // request.
    pageFrames_.reset();
}

// Undoes cleanUpScrollView. The delegate is back before the scroll view is set up and the page
// shown, so this screen can answer the container during both.
void PDFReaderVC::reAdjustScrollView() {
    PDFScrollView* container = pdfScrollView();
    container->scrollView()->setScrollEnabled(true);
    container->setPause(false);
    container->setPsDelegate(this);
    if (didCalculation_) {
        setupScrollView();
        // The page comes from the stored position, not from the container, whose offset belongs to
        // the old layout.
        showDocumentPage(currentEbook()->progress()->pdfPage());
    }
}

void PDFReaderVC::changeGuideCoverOfPdf(platform::Application::Orientation from) {
    using Orientation = platform::Application::Orientation;
    const QString key = QString::fromLatin1(QVGuideViewManager::kRotateGuide);
    QVGuideViewManager& guides = QVGuideViewManager::sharedInstance();
    // Leaves the cover alone once the guide's flag is stored, or while a different guide is up.
    if (platform::UserDefaults::standard().boolForKey(key) || guides.guideKey() != key) {
        return;
    }
    platform::View* background = guides.guideCoverBgView();
    platform::View* cover = guides.guideCover();
    const platform::Window* window = platform::Application::shared().keyWindow();
    if (!background || !cover || !window) {
        return;
    }
    const QRectF bounds = window->bounds();
    const qreal ww = bounds.width();
    const qreal wh = bounds.height();
    // The cover drawn for the other orientation, turned across the window.
    const QRectF swapped((ww - wh) / 2, -(ww - wh) / 2, wh, ww);
    const Orientation now = platform::Application::shared().statusBarOrientation();
    // The value is the orientation just left. In an 800 by 400 window the swapped frame is (200,
    // -200, 400, 800), which shares the window's centre at (400, 200).
    switch (from) {
    case Orientation::Portrait:
        background->setFrame(bounds);
        cover->setFrame(swapped);
        break;
    case Orientation::LandscapeRight:
        background->setFrame(bounds);
        cover->setFrame(isLandscape(now) ? swapped : bounds);
        break;
    case Orientation::LandscapeLeft:
        // A turn from this side to the other landscape side leaves both frames as they are.
        if (!isLandscape(now)) {
            background->setFrame(bounds);
            cover->setFrame(bounds);
        }
        break;
    case Orientation::PortraitUpsideDown:
        break;
    }
}

void PDFReaderVC::viewWillAppear(bool animated) {
    BaseReadBookVC::viewWillAppear(animated);
    // Coming back from under a screen presented over the reader: a rotation may have happened
    // meanwhile.
    if (isPhone() && presentedViewController()) {
        // This pauses the container, and viewDidAppear then lays the page out again for the bounds
        // it finds.
        cleanUpScrollView();
    }
}

void PDFReaderVC::viewDidAppear(bool animated) {
    BaseReadBookVC::viewDidAppear(animated);
    // A set pause means cleanUpScrollView ran without its counterpart; a plain first appearance
    // skips the extra layout.
    if (isPhone() && containerView_ && container_->pause()) {
        reAdjustScrollView();
    }
    // The keys turn pages while the reader shows, as in the EPUB reader.
    std::vector<platform::KeyCommand> commands;
    // The actions hold a bare pointer to this screen, which is why viewWillDisappear takes the
    // commands away again. Whether a turn is possible at that moment is checked in turnPageByKey.
    for (const int key : {int(Qt::Key_Left), int(Qt::Key_PageUp)}) {
        commands.emplace_back(key, Qt::NoModifier, [this] { turnPageByKey(-1); });
    }
    for (const int key : {int(Qt::Key_Right), int(Qt::Key_PageDown), int(Qt::Key_Space)}) {
        commands.emplace_back(key, Qt::NoModifier, [this] { turnPageByKey(+1); });
    }
    platform::KeyCommands::shared().setCommands(this, std::move(commands));
}

void PDFReaderVC::viewWillDisappear(bool animated) {
    platform::KeyCommands::shared().removeCommands(this);
    BaseReadBookVC::viewWillDisappear(animated);
}

// Closes in a fixed order: callbacks into this screen are cut first, then the position is saved,
// then the panel and the document are let go, and the shelf is told last.
void PDFReaderVC::backToShelf() {
    platform::DelayedCalls::cancelAll(this);
    if (PDFScrollView* container = containerView_ ? container_ : nullptr) {
        container->setPsDelegate(nullptr);
    }
    auto* panels = platform::SidePanelController::revealSideViewController(this);
    if (panels) {
        panels->setDelegate(nullptr);
    }
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // Has to come before document_ is reset: saveLocalProgress divides the page by the document's
    // total and stores 0 percent when there is no document.
    if (bookLoaded()) {
        saveLocalProgressAndUpload();
        saveReadStatisticToDB();
    }
    if (panels) {
        // On the phone this is the side where onTapCatalogBtn preloaded the catalogue panel.
        panels->unloadViewControllerForSide(platform::SidePanelController::Side::Left);
    }
    setCurrPopover(nullptr);
    document_.reset();
    BaseReadBookVC::backToShelf();
    if (OpenBookDelegate* shelf = delegate()) {
        shelf->onWillCloseCurrentReading(currentEbook());
    }
}
