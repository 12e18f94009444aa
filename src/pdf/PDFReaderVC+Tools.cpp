// What surrounds the PDF page: the bottom bar and its page slider, the rotation-lock button
// that comes and goes with the bars in landscape, the zoom sheet, the brightness and direction
// sheet, and the side panel with the catalogue and the bookmarks.

#include "pdf/PDFReaderVC.h"

#include "app/ChildVCDirection.h"
#include "app/RXRightSlide.h"
#include "controller/bookshelf/read/ReadBookViewController.h"
#include "data/BookModel.h"
#include "data/EBookReadProgress.h"
#include "notes/EpubBookMarkVC.h"
#include "pdf/PDFAPI.h"
#include "pdf/PDFBookMarkVC.h"
#include "pdf/PDFCatalogVC.h"
#include "pdf/PDFZoomValues.h"
#include "platform/components/SidePanelController.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/ScrollView.h"
#include "platform/views/Switch.h"
#include "reader-tools/ARAnnotatedSliderView.h"
#include "reader-tools/BrightnessSection.h"
#include "reader-tools/EpubCatalogVC.h"
#include "reader-tools/ReadOptionBtn.h"
#include "reader-tools/ReadStyleSection.h"
#include "reader-tools/ReaderSettingSwitchView.h"
#include "reader-tools/SSRNavigationController.h"
#include "ui/QVSegmentedViewController.h"
#include "ui/ZMActionSheet.h"
#include "ui/ZMActionSheetSection.h"

namespace {

using Orientation = platform::Application::Orientation;

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

bool isPortrait(Orientation orientation) {
    return orientation == Orientation::Portrait || orientation == Orientation::PortraitUpsideDown;
}

Orientation statusBarOrientation() {
    return platform::Application::shared().statusBarOrientation();
}

// Every sheet closes, animated, on a press outside it.
void dismissOnOutsidePress(ZMActionSheet* sheet) {
    sheet->setOutsidePressBlock([](ZMActionSheet* shown) { shown->dismissAnimated(true); });
}

// While a side panel shows, the page and both bars ignore touches.
void setPageAndBarsTakeTouches(PDFReaderVC& screen, bool take) {
    PDFScrollView* container = screen.pdfScrollView();
    // Any of the three parts may not exist yet, so null entries are passed over.
    for (platform::View* part :
         {container ? static_cast<platform::View*>(container->scrollView()) : nullptr,
          static_cast<platform::View*>(screen.topNaviBar()),
          static_cast<platform::View*>(screen.progressView())}) {
        if (part) {
            part->setUserInteractionEnabled(take);
        }
    }
}

} // namespace

// ---- The bottom bar ----

void PDFReaderVC::setupReadProgressView() {
    // May run again on the same screen: it builds a fresh bar and replaces the old one. The
    // buttons get their targets while still held here, because the bar takes them over when it is
    // constructed.
    std::unique_ptr<ReadOptionBtn> catalogue = ReadOptionBtnTOC();
    std::unique_ptr<ReadOptionBtn> settings =
        ReadOptionBtnSetting(QString::fromUtf8(kSettingsBtnTitle));
    std::unique_ptr<ReadOptionBtn> more = ReadOptionBtnMore();
    catalogue->addTarget(this, &PDFReaderVC::onTapCatalogBtn, platform::Control::TouchUpInside);
    settings->addTarget(this, &PDFReaderVC::onTapReadSettingsBtn, platform::Control::TouchUpInside);
    more->addTarget(this, &PDFReaderVC::onTapMoreSettings, platform::Control::TouchUpInside);
    std::vector<std::unique_ptr<ReadOptionBtn>> buttons;
    buttons.push_back(std::move(catalogue));
    buttons.push_back(std::move(settings));
    buttons.push_back(std::move(more));

    if (ARAnnotatedSliderView* previous = progressView()) {
        previous->removeFromSuperview();
        // Deletion waits for the event loop, so a call that is still running inside the old bar
        // can return first.
        previous->deleteLater();
    }
    const QRectF bounds = view()->bounds();
    // The frame starts at the view's bottom edge, so the bar begins just out of sight. The
    // flexible top margin and width keep it at that edge when the view is resized.
    auto* bar = new ARAnnotatedSliderView(
        QRectF(0, bounds.height(), bounds.width(), ARAnnotatedSliderView::height()),
        std::move(buttons));
    bar->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleTopMargin);
    bar->setAlwaysShowBubbleView(true);
    bar->setDataSource(this);
    bar->setDelegate(this);
    setProgressView(bar);
    PDFScrollView* container = pdfScrollView();
    // Placed directly over the page, the bar stays under whatever else already lies above the
    // page. When the page is not a direct child of this view, the bar simply goes on top.
    if (platform::View* page = container ? container->scrollView() : nullptr;
        page && page->superview() == view()) {
        view()->insertSubviewAbove(bar, page);
    } else {
        view()->addSubview(bar);
    }

    // A gift book opened near its beginning starts on the giver's words; later they wait for
    // a fresh message.
    if (shouldShowGiftMessageView()) {
        showGiftMessageView();
    } else {
        setMissedGiftMessage(true);
    }
}

bool PDFReaderVC::shouldShowGiftMessageView() {
    if (!BaseReadBookVC::shouldShowGiftMessageView()) {
        return false;
    }
    const std::shared_ptr<BookModel>& book = currentEbook();
    // Near the beginning means no stored position yet, or a stored page of 0 or 1.
    return !book->progress() || book->progress()->pdfPage() < 2;
}

quint64 PDFReaderVC::numberOfPages(ARAnnotatedSliderView* /*view*/) {
    // Clamped before the cast, because a negative total would turn into a huge unsigned count.
    return document_ ? quint64(std::max(document_->pageTotal(), 0)) : 0;
}

bool PDFReaderVC::hasCoverPage(ARAnnotatedSliderView* /*view*/) {
    return false;
}

std::optional<QString>
PDFReaderVC::annotationForPageIdxInPageScrubblerView(ARAnnotatedSliderView* /*view*/,
                                                     qint64 pageIndex) {
    if (!document_) {
        return std::nullopt;
    }
    // The slider's index starts at 0 and chapterTitle takes pages from 1. With 10 pages, index 9
    // asks for the title of page 10, while index 10 is past the end and gets the related-books
    // text. A book without a positive ID asks the document for a title even there.
    if (pageIndex < document_->pageTotal() || ebookID() <= 0) {
        return document_->chapterTitle(pageIndex + 1);
    }
    return QString::fromUtf8(ReadBookViewController::kRelatedBooksText);
}

void PDFReaderVC::pageScrubberViewDidSelectPageAtIndex(ARAnnotatedSliderView* /*view*/,
                                                       qint64 position) {
    autoHideBars_ = false;
    // The place being left is recorded before the page changes, otherwise the way back would lead
    // to the new page.
    setSavedProgress(currentEbook() ? currentEbook()->progress() : nullptr);
    showDocumentPage(position + 1);
    // Comes last, after both the saved place and the shown page have changed.
    updateJumpBtnState();
}

// ---- Bars and the rotation lock ----

platform::Button* PDFReaderVC::lockBtn() const {
    return lockBtn_;
}

// Creates the button hidden and parked at its hidden position; setBarsHidden and placeLockBtn
// decide from then on when it shows.
void PDFReaderVC::setupLockBtn() {
    auto* button = new platform::Button();
    button->setFrame(QRectF(0, 0, kLockBtnSide, kLockBtnSide));
    button->setCornerRadius(kLockBtnCornerRadius);
    button->setClipsToBounds(true);
    button->setBackgroundColor(QColor::fromRgbF(0, 0, 0, kLockBtnVeilAlpha));
    button->setImage(platform::Image::named(QString::fromLatin1(kLockBtnUnlockedImage)),
                     platform::Control::StateNormal);
    button->setImage(platform::Image::named(QString::fromLatin1(kLockBtnLockedImage)),
                     platform::Control::StateSelected);
    // The lock state is kept in ReaderManager, not in this screen, so the button has to pick up
    // what is already set.
    button->setSelected(ReaderManager::isDirectionLocked());
    button->setHidden(true);
    // Flexible margins above and below keep the button at half the height when the view changes
    // size.
    button->setAutoresizingMask(platform::View::FlexibleTopMargin |
                                platform::View::FlexibleBottomMargin);
    button->setCenter(QPointF(kLockBtnHiddenX, view()->bounds().height() / 2));
    view()->addSubview(button);
    button->addTarget(this, &PDFReaderVC::setDirectionalLockEnabled,
                      platform::Control::TouchUpInside);
    lockBtn_ = button;
}

// The orientation is passed in because willRotateToInterfaceOrientation calls this for the
// orientation still to come.
void PDFReaderVC::placeLockBtn(platform::Application::Orientation orientation) {
    platform::Button* button = lockBtn_;
    if (!button) {
        return;
    }
    button->setHidden(isBarsHidden() || isPortrait(orientation));
    // The position is set even while the button is hidden; setBarsHidden moves it back to the
    // hidden position before sliding it in.
    button->setCenter(QPointF(kLockBtnShownX, view()->bounds().height() / 2));
}

void PDFReaderVC::setBarsHidden(bool hidden, bool animated) {
    BaseReadBookVC::setBarsHidden(hidden, animated);
    // The completion below can run after the button is destroyed, so it holds a guarded pointer
    // and tests it.
    const QPointer<platform::Button> button = lockBtn_;
    if (!button) {
        return;
    }
    // An unanimated change takes the same route with its own duration, so the completion that
    // hides the button serves both cases.
    const double duration = animated ? kBarsAnimationDuration : kLockBtnInstantDuration;
    const qreal y = view()->bounds().height() / 2;
    if (hidden) {
        platform::View::animate(
            duration, [button, y] { button->setCenter(QPointF(kLockBtnHiddenX, y)); },
            [button](bool) {
                // Bars shown again meanwhile sent the button back out.
                if (button && button->center().x() == kLockBtnHiddenX) {
                    button->setHidden(true);
                }
            });
        return;
    }
    // In portrait the button stays as it is: the lock applies to landscape sides.
    if (isPortrait(statusBarOrientation())) {
        return;
    }
    button->setHidden(false);
    // Starts the slide from the hidden position, whatever position placeLockBtn or an earlier
    // animation left behind.
    button->setCenter(QPointF(kLockBtnHiddenX, y));
    platform::View::animate(duration,
                            [button, y] { button->setCenter(QPointF(kLockBtnShownX, y)); });
}

// The button's selected state is flipped first and then copied to ReaderManager, so the two agree
// on every way out, including the fallback that switches both off again.
void PDFReaderVC::setDirectionalLockEnabled(platform::Button* button) {
    if (!button) {
        return;
    }
    button->setSelected(!button->isSelected());
    ReaderManager::setDirectionLocked(button->isSelected());
    // Unlocking ends here. The direction stored earlier is left in place, with the flag now saying
    // it is not in force.
    if (!button->isSelected()) {
        return;
    }
    // Only a landscape side can be locked: the one the device is held in.
    switch (statusBarOrientation()) {
    case Orientation::LandscapeLeft:
        ReaderManager::setLockedDirection(platform::ViewController::MaskLandscapeLeft);
        break;
    case Orientation::LandscapeRight:
        ReaderManager::setLockedDirection(platform::ViewController::MaskLandscapeRight);
        break;
    default:
        // Not held in a landscape side, so there is nothing to lock: the tap is taken back in the
        // button and in the stored flag.
        button->setSelected(false);
        ReaderManager::setDirectionLocked(false);
        break;
    }
}

// ---- The sheets ----

ReadStyleSection* PDFReaderVC::zoomOption() const {
    return zoomOption_;
}

void PDFReaderVC::onTapReadSettingsBtn(platform::Control* sender) {
    // The section's levels are the page's zoom.
    auto* section = new ReadStyleSection(
        QRectF(0, 0, view()->bounds().width(), ReadStyleSection::height(false)), false);
    // Kept so that zoomOut and zoomIn can show the new level while the sheet is up.
    zoomOption_ = section;
    // The limits go in before the current level, and updateFontSizeBtnEnable runs after both,
    // since the buttons' state depends on where the level lies between the limits.
    section->setKMinFontSizelv(PDFZoomValues::kMinimumZoom);
    section->setKMaxFontSizelv(PDFZoomValues::kMaximumZoom);
    // The increase button is tied to zoomOut, which calls zoomIncrement, and the decrease button
    // to zoomIn, which calls zoomDecrement. Go by the calls, not the names, when changing either.
    section->increaseFontBtn()->addTarget(this, &PDFReaderVC::zoomOut,
                                          platform::Control::TouchUpInside);
    section->decreaseFontBtn()->addTarget(this, &PDFReaderVC::zoomIn,
                                          platform::Control::TouchUpInside);
    PDFScrollView* container = pdfScrollView();
    // Opens at the zoom the page has now; without a container the minimum stands in.
    section->setCurFontSizeLv(container ? container->currentPageScale()
                                        : PDFZoomValues::kMinimumZoom);
    section->updateFontSizeBtnEnable();
    // The lines show just on a phone held in portrait.
    section->setHideLines(!isPortrait(statusBarOrientation()) || isPad());
    ZMActionSheet* sheet =
        ZMActionSheet::actionSheetWithSections({ZMActionSheetSection::withView(section)});
    dismissOnOutsidePress(sheet);
    showActionSheet(sheet, sender);
}

void PDFReaderVC::zoomOut() {
    PDFScrollView* container = pdfScrollView();
    ReadStyleSection* section = zoomOption_;
    if (!container || !section) {
        return;
    }
    // The level shown is the value the container returns, not one worked out here, so the section
    // follows the zoom the container reports.
    section->setCurFontSizeLv(container->zoomIncrement());
    section->updateFontSizeBtnEnable();
}

void PDFReaderVC::zoomIn() {
    PDFScrollView* container = pdfScrollView();
    ReadStyleSection* section = zoomOption_;
    // Without a page container or a section to update, the press does nothing.
    if (!container || !section) {
        return;
    }
    section->setCurFontSizeLv(container->zoomDecrement());
    section->updateFontSizeBtnEnable();
}

void PDFReaderVC::onTapMoreSettings(platform::Control* sender) {
    const qreal width = view()->bounds().width();
    auto* brightness = new BrightnessSection(QRectF(
        0, 0, width, isPad() ? BrightnessSection::kPadHeight : BrightnessSection::kPhoneHeight));
    // updateBrightness is a member of the base class, so the target is passed as that type to
    // match it.
    brightness->slider()->addTarget(static_cast<BaseReadBookVC*>(this),
                                    &BaseReadBookVC::updateBrightness,
                                    platform::Control::ValueChanged);
    auto* direction = new ReaderSettingSwitchView(
        QRectF(0, 0, width, isPad() ? kSwitchRowPadHeight : kSwitchRowPhoneHeight));
    direction->setName(QString::fromUtf8(kVerticalSwitchName));
    // Set before changeVertical is attached, so putting the switch in its starting state cannot
    // reach the handler as a change.
    direction->sBtn()->setOn(isVertical());
    direction->sBtn()->addTarget(this, &PDFReaderVC::changeVertical,
                                 platform::Control::ValueChanged);
    ZMActionSheet* sheet = ZMActionSheet::actionSheetWithSections(
        {ZMActionSheetSection::withView(brightness), ZMActionSheetSection::withView(direction)});
    dismissOnOutsidePress(sheet);
    showActionSheet(sheet, sender);
}

// ---- Side panels ----

SSRNavigationController* PDFReaderVC::cataloguePanel() const {
    // The pad keeps its own pointer to the panel; on the phone the panel is looked up on the left
    // side of the side panel controller. Null means it has not been built yet, and onTapCatalogBtn
    // then builds it.
    if (isPad()) {
        return padCataloguePanel_;
    }
    return SSRNavigationController::leftPanelOf(this);
}

void PDFReaderVC::onTapCatalogBtn() {
    setCurrPopover(nullptr);
    platform::SidePanelController* container =
        platform::SidePanelController::revealSideViewController(this);
    // The phone cannot show the panel without the side panel controller, whereas the pad reveals
    // it through RXRightSlide and goes on without one.
    if (!document_ || (!isPad() && !container)) {
        return;
    }
    SSRNavigationController* panel = cataloguePanel();
    if (!panel) {
        std::unique_ptr<SSRNavigationController> made =
            SSRNavigationController::naviControllerForReader();
        // The plain pointer is taken first, because ownership is released further down while the
        // panel is still being used.
        panel = made.get();
        ChildVCDirection::setSlideDirection(*panel, true);
        // A document may have no outline; the catalogue then opens with an empty list.
        const std::optional<std::vector<PDFCatalog>>& outline = document_->catalogList();
        auto* catalogue =
            new PDFCatalogVC(currentEbook(), outline.value_or(std::vector<PDFCatalog>{}));
        catalogue->navigationItem()->setTitle(QString::fromUtf8(EpubCatalogVC::kTitle));
        catalogue->setDelegate(this);
        auto* bookmarks = new PDFBookMarkVC(userPin(), ebookID());
        bookmarks->navigationItem()->setTitle(QString::fromUtf8(EpubBookMarkVC::kTitle));
        bookmarks->setDelegate(this);
        if (isPad()) {
            // The slide panel takes the panel when it is revealed.
            panel->setParent(this);
            // From here the screen owns the panel as its parent, and this pointer lets the next
            // tap reuse it.
            padCataloguePanel_ = made.release();
        } else {
            // Hands the panel to the controller's left side, which is where cataloguePanel finds
            // it on the next tap and backToShelf unloads it.
            container->preloadViewController(made.release(),
                                             platform::SidePanelController::Side::Left);
        }
        // The catalogue has to stay first: the lookup below takes the front controller and expects
        // a PDFCatalogVC.
        panel->segmentVC()->setRootViewControllers({catalogue, bookmarks});
    }
    const QVSegmentedViewController::Controllers roots = panel->segmentVC()->rootViewControllers();
    if (auto* catalogue = roots.empty() ? nullptr : qobject_cast<PDFCatalogVC*>(roots.front())) {
        // Done on every opening, not just when the panel is built, so a reused panel marks the
        // entry for the page now being read.
        catalogue->setCurrentEntryID(document_->catalogID(currentPage_));
    }
    // From this point taps and page keys are refused, until onDidHideSlideVC clears the flag. It
    // is set before the slide starts, so they are already blocked while the panel moves in.
    sideVCOpened_ = true;
    if (isPad()) {
        panel->view()->setHidden(false);
        RXRightSlide::revealSlideVC(*this, panel, true);
    } else if (isPortrait(statusBarOrientation())) {
        // In portrait the side panel class supplies the offset; landscape uses a fixed value.
        container->pushViewController(panel, platform::SidePanelController::Side::Left,
                                      BaseReadSideVC::offsetForSlide(), true);
    } else {
        container->pushViewController(panel, platform::SidePanelController::Side::Left,
                                      kLandscapePanelVisibleWidth, true);
    }
}

void PDFReaderVC::onWillRevealSlideVC(platform::ViewController* /*page*/) {
    // Switched off as the reveal begins and back on once the panel is fully hidden, so a touch
    // during either slide does not move the page or press a bar.
    setPageAndBarsTakeTouches(*this, false);
}

void PDFReaderVC::onWillHideSlideVC(platform::ViewController* /*page*/) {}

void PDFReaderVC::onDidHideSlideVC(platform::ViewController* /*page*/) {
    setPageAndBarsTakeTouches(*this, true);
    // Clearing the flag lets gestureRecognizerShouldReceiveTouch and turnPageByKey act again. It
    // waits for the end of the slide, like the touches above.
    sideVCOpened_ = false;
    setReadEndVC(nullptr);
}
