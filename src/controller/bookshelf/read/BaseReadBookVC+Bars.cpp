// The reading screens' bars: the top bar with its back, bookmark and buy buttons, their theme
// bindings, the bottom bar's jump button, and the bars coming and going.

#include "controller/bookshelf/read/BaseReadBookVC.h"

#include "app/QVGuideViewManager.h"
#include "controller/bookshelf/read/OpenBookDelegate.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookModel.h"
#include "data/EBookReadProgress.h"
#include "notes/BookmarkBtn.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Notification.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Application.h"
#include "reader-tools/ARAnnotatedSliderView.h"
#include "reader-tools/ReaderNavigationBar.h"
#include "reader-tools/VNSimpleBtn.h"
#include "ui/PopupNavigationBar.h"
#include "ui/RoundCornerButton.h"
#include "ui/VNThemeObj.h"

namespace {

// The usage label of a tap on the bookmark button.
constexpr char kBookmarkTapLabel[] = "图书阅读_书签_PV";

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

// Books read without being owned: they get a buy button.
bool isReadWithoutOwning(const BookModel* book) {
    // A missing book counts as owned, so the top bar is then set up without a target for its buy
    // button.
    if (!book) {
        return false;
    }
    switch (book->bookSource()) {
    case BookModel::SourceSubscription:
    case BookModel::SourceStoreBorrow:
    case BookModel::SourceTrial:
    case BookModel::SourceBuyBorrow:
        return true;
    default:
        return false;
    }
}

} // namespace

// A tablet has one fixed height, while on a phone the height depends on the status bar's
// orientation and can change while the screen is open. That is why resetBarsframe() asks for it
// again instead of keeping the bar's first height.
qreal BaseReadBookVC::topBarHeight() {
    if (isPad()) {
        return 44;
    }
    return ReaderNavigationBar::isStatusBarPortrait() ? 64 : 52;
}

// Hidden means moved up by exactly the bar's own height: a bar 64 high goes to y = -64, so its
// lower edge touches the top of the view. The height comes from the existing bar, and
// topBarHeight() serves only before there is one. The width is 0 until the view is loaded.
QRectF BaseReadBookVC::topBarFrame(bool hidden) {
    const qreal width = isViewLoaded() ? view()->bounds().width() : 0;
    const qreal height = topNaviBar_ ? topNaviBar_->frame().height() : topBarHeight();
    return QRectF(0, hidden ? -height : 0, width, height);
}

// Runs once for the screen: the early return keeps a second call from stacking another bar and
// adding the theme bindings and button targets twice. The view must be able to give its bounds
// here, and viewDidLoad() is where the call is made.
void BaseReadBookVC::setupTopNaviBarItems() {
    if (topNaviBar_) {
        return;
    }
    auto* bar = new ReaderNavigationBar(QRectF(0, 0, view()->bounds().width(), topBarHeight()));
    bar->setAutoresizingMask(platform::View::FlexibleWidth);
    view()->addSubview(bar);
    topNaviBar_ = bar;

    VNSimpleBtn* back = bar->backBtn();
    BookmarkBtn* bookmark = bar->bookMarkBtn();
    changeableObjs_.push_back(
        VNThemeObj::target(static_cast<PopupNavigationBar*>(bar), &PopupNavigationBar::setBGImage,
                           ReaderManager::ReaderColorKeyBackground,
                           QString::fromLatin1(PopupNavigationBar::kBackgroundImage)));
    changeableObjs_.push_back(
        VNThemeObj::target(back, &VNSimpleBtn::setTintColor, ReaderManager::ReaderColorKeyText));
    changeableObjs_.push_back(VNThemeObj::target(bookmark, &VNSimpleBtn::setTintColor,
                                                 ReaderManager::ReaderColorKeyText));

    back->addTarget(this, &BaseReadBookVC::backToShelf, platform::Control::TouchUpInside);
    bookmark->addTarget(this, &BaseReadBookVC::onTapBookMarkBtn, platform::Control::TouchUpInside);
    bookmarkBtn_ = bookmark;
    // Decided once, from the book that is open while the bar is built. For other sources the
    // button gets no target at all.
    if (isReadWithoutOwning(currentEbook().get())) {
        bar->buyBtn()->addTarget(this, &BaseReadBookVC::onTapBuyBookBtn,
                                 platform::Control::TouchUpInside);
    }
    // A bar that starts hidden is made visible again by setBarsHidden(), which clears this flag
    // before it slides the bar in.
    bar->setHidden(!showWithHUD());
    applyChangeableObjs();
}

// Brings the bound views to the current theme, but only if the reader says that the theme last
// applied, curTheme_, is out of date. The theme is recorded in either case, so a repeated call
// without a theme change leaves the views alone.
void BaseReadBookVC::applyChangeableObjs() {
    ReaderManager& reader = ReaderManager::sharedManager();
    if (reader.needUpdateUIWithOldTheme(curTheme_)) {
        // A copy: a setter may add or remove bindings while they are applied.
        const VNThemeObjList bindings = changeableObjs_;
        for (const auto& binding : bindings) {
            if (binding) {
                binding->applyChanges();
            }
        }
    }
    curTheme_ = reader.readerTheme();
}

void BaseReadBookVC::showBars() {
    setBarsHidden(false, true);
}

void BaseReadBookVC::hideBars() {
    setBarsHidden(true, true);
}

void BaseReadBookVC::hideBarsOnPageChange() {
    if (dontAutoHideBars_) {
        // A jump to the cover or the end page reports two page changes (the page beside it,
        // then the cover or the end page): the request holds for every change reported in this
        // turn of the run loop and ends after it.
        if (!dontAutoHideBarsEnding_) {
            // Marks the reset as already queued, so the second page change of the same jump does
            // not queue another one.
            dontAutoHideBarsEnding_ = true;
            const QPointer<BaseReadBookVC> self(this);
            // The queued call runs only after control has returned to the event loop. A direct
            // call would clear the request at once, and the second page change of the jump would
            // hide the bars.
            QMetaObject::invokeMethod(
                this,
                [self] {
                    if (self) {
                        self->dontAutoHideBars_ = false;
                        self->dontAutoHideBarsEnding_ = false;
                    }
                },
                Qt::QueuedConnection);
        }
        return;
    }
    // While another screen is presented over this one, a page change leaves the bars as they are.
    if (!presentedViewController()) {
        hideBars();
    }
}

void BaseReadBookVC::didPressedMiddle() {
    // Toggles the state the bars are heading for, not the one they have reached, so a tap in the
    // middle of the animation turns them round.
    setBarsHidden(!barsTargetHidden_, true);
}

// The one way in for showing and hiding. barsTargetHidden_ changes at once and tells where the
// bars are going, while isBarsHidden() changes only on arrival. A request for the state already
// aimed at does nothing, even while the bars are still moving.
void BaseReadBookVC::setBarsHidden(bool hidden, bool animated) {
    if (hidden == barsTargetHidden_) {
        return;
    }
    barsTargetHidden_ = hidden;
    // Numbers each change so that only the latest one settles the state. If a hide gets 5 and a
    // show follows as 6 during the animation, the hide's arrival finds 5 against 6 and does
    // nothing, and the show's arrival stores the visible state.
    const unsigned change = ++barsChange_;
    platform::Application& app = platform::Application::shared();
    const auto statusBarAnimation = animated ? platform::Application::StatusBarAnimation::Slide
                                             : platform::Application::StatusBarAnimation::None;
    if (hidden) {
        // A popover over the page goes with the bars.
        if (const QPointer<platform::PopoverPresenter> popover = currPopover_) {
            // Forgotten before it is dismissed, so another change during the dismissal does not
            // find the same popover and dismiss it again.
            currPopover_ = nullptr;
            popover->dismissPopoverAnimated(animated, [popover] {
                if (popover) {
                    popover->deleteLater();
                }
            });
        }
        if (statusBarHidesWithBars()) {
            app.setStatusBarHidden(true, statusBarAnimation);
        }
        if (progressView_) {
            progressView_->hide(animated);
        }
    } else {
        // The bar may still carry the hidden flag from its setup, and moving its frame alone would
        // not make it appear.
        if (topNaviBar_) {
            topNaviBar_->setHidden(false);
        }
        app.setStatusBarHidden(false, statusBarAnimation);
        if (progressView_) {
            progressView_->show(animated);
        }
    }
    const QPointer<BaseReadBookVC> self(this);
    // Holds the screen weakly, as does the arrival step below, because an animation can finish
    // after the screen is gone.
    const auto move = [self, hidden] {
        if (!self) {
            return;
        }
        // The jump button is brought up to date only as the bars come in, so it compares the
        // position the reader has reached by then.
        if (!hidden) {
            self->updateJumpBtnState();
        }
        if (self->topNaviBar_) {
            self->topNaviBar_->setFrame(self->topBarFrame(hidden));
        }
        if (self->progressView_) {
            self->progressView_->setFrame(self->bottomBarFrame(hidden));
        }
    };
    const auto arrived = [self, hidden, change](bool) {
        // A later change overtook this one: its own arrival settles the state.
        if (self && change == self->barsChange_) {
            self->setIsBarsHidden(hidden);
            // The status bar the screen asks for follows the settled state.
            self->setNeedsStatusBarAppearanceUpdate();
        }
    };
    if (animated) {
        platform::View::animate(kBarsAnimationDuration, move, arrived);
    } else {
        // Without animation the same two steps run directly, in the same order, so the state is
        // settled before the method returns.
        move();
        arrived(true);
    }
}

// Hidden puts the bar's top edge on the view's lower edge. In a view 800 high, a bar of 100 sits
// at y = 700 when shown and at y = 800 when hidden.
QRectF BaseReadBookVC::bottomBarFrame(bool hidden) {
    const QRectF bounds = isViewLoaded() ? view()->bounds() : QRectF();
    const qreal height = progressView_ ? progressView_->frame().height() : 0;
    return QRectF(0, hidden ? bounds.height() : bounds.height() - height, bounds.width(), height);
}

// Refits both bars after the status bar's frame has changed. The top bar's height is taken afresh,
// not from its old frame: a hidden phone bar going from 64 to 52 also moves from y = -64 to y =
// -52, or a gap would be left. Frames that already fit are not set again.
void BaseReadBookVC::resetBarsframe() {
    if (topNaviBar_) {
        const qreal height = topBarHeight();
        const QRectF frame(0, isBarsHidden() ? -height : 0, view()->bounds().width(), height);
        if (frame != topNaviBar_->frame()) {
            topNaviBar_->setFrame(frame);
        }
    }
    if (progressView_) {
        const QRectF frame = bottomBarFrame(isBarsHidden());
        if (frame != progressView_->frame()) {
            progressView_->setFrame(frame);
        }
    }
}

ARAnnotatedSliderView* BaseReadBookVC::progressView() const {
    return progressView_;
}

void BaseReadBookVC::setProgressView(ARAnnotatedSliderView* view) {
    progressView_ = view;
    // The new slider's jump button has no target yet, so the next updateJumpBtnState() must add
    // one.
    jumpBtnTargetAdded_ = false;
}

// Keeps a copy, so later changes to the caller's record do not shift the position to jump back to.
// Null clears it, and the jump button then goes to its none state.
void BaseReadBookVC::setSavedProgress(const std::shared_ptr<EBookReadProgress>& progress) {
    savedProgress_ = progress ? progress->copy() : nullptr;
}

void BaseReadBookVC::updateJumpBtnState() {
    VNJumpBtn* button = progressView_ ? progressView_->jumpBtn() : nullptr;
    if (!button) {
        return;
    }
    qint32 state = VNJumpBtn::JumpStateNone;
    const std::shared_ptr<EBookReadProgress> current =
        currentEbook() ? currentEbook()->progress() : nullptr;
    if (savedProgress_ && current) {
        // With a result of 1 the button offers the way back to the saved position, with -1 the way
        // forward. Equal positions, or a missing record on either side, leave the button without a
        // direction.
        switch (current->compareWithOtherProgress(*savedProgress_)) {
        case 1:
            state = VNJumpBtn::JumpStateBack;
            break;
        case -1:
            state = VNJumpBtn::JumpStateForward;
            break;
        default:
            break;
        }
    }
    button->setJumpState(state);
    // This method runs each time the bars are shown. Without the flag every run would add a
    // target, and one tap would jump several times.
    if (!jumpBtnTargetAdded_) {
        jumpBtnTargetAdded_ = true;
        button->addTarget(
            this,
            [this](platform::Control* sender, platform::Event*) { jumpToPreviousProgress(sender); },
            platform::Control::TouchUpInside);
    }
}

void BaseReadBookVC::jumpToPreviousProgress(QObject* /*sender*/) {
    if (!savedProgress_) {
        return;
    }
    // Held here: the jump saves the position it leaves, replacing the record.
    const std::shared_ptr<EBookReadProgress> target = savedProgress_;
    jumpToReadProgress(target);
}

void BaseReadBookVC::onWillHideSlideVC(platform::ViewController* /*page*/) {
    hideBars();
}

// The button's mark decides between adding and removing, and a null button counts as unmarked. The
// tap is logged in both cases.
void BaseReadBookVC::onTapBookMarkBtn(BookmarkBtn* button) {
    if (button && button->isMarked()) {
        removeBookmarkFromCurrentPage();
    } else {
        addBookmarkToCurrentPage();
    }
    platform::AnalyticsClient::eventsAndPages().event(
        QString::fromUtf8(BaseReadBookVC::kReadBookEvent), QString::fromUtf8(kBookmarkTapLabel));
}

void BaseReadBookVC::addBookmarkToCurrentPage() {
    if (bookmarkBtn_) {
        bookmarkBtn_->setMarked(true);
    }
}

void BaseReadBookVC::removeBookmarkFromCurrentPage() {
    if (bookmarkBtn_) {
        bookmarkBtn_->setMarked(false);
    }
}

void BaseReadBookVC::onBookmarkDeletion(const platform::Notification& notification) {
    bool isNumber = false;
    const double number = notification.object.value().toDouble(&isNumber);
    // Only a negative number stands for a deletion: -1 goes on to onBookmarksDeleted(), while 2, 0
    // or a value that is no number is ignored.
    if (isNumber && number < 0) {
        onBookmarksDeleted();
    }
}

void BaseReadBookVC::onTapBuyBookBtn() {
    QVGuideViewManager::sharedInstance().dismissGuideView();
    if (OpenBookDelegate* shelf = delegate()) {
        shelf->onNeedAddBookToBookCart(currentEbook());
    }
}
