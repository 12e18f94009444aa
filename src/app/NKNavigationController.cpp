/*
 * Keeps a stack of screen pictures beside the stack of pages and slides the whole top view over
 * the latest picture to go back. Pushing captures the screen about to be covered; popping drops
 * the last picture. A finger drag and the back item share one path: prepareDrag() lays the picture
 * under the top view, moveViewWithX() places and shades, slideTo() animates the rest and
 * finishMove() pops if needed. The flag isMoving_ spans that whole path and keeps a second move
 * from starting before the first has ended.
 */
#include "app/NKNavigationController.h"

#include "ui/PopupNavigationBar.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/AnimationOptions.h"
#include "platform/views/Application.h"
#include "platform/views/ImageView.h"
#include "platform/views/NavigationBar.h"
#include "platform/views/PanGestureRecognizer.h"
#include "platform/views/Snapshot.h"
#include "platform/views/Window.h"

#include <algorithm>
#include <cmath>

using platform::GestureRecognizer;
using platform::Image;
using platform::ImageView;
using platform::PanGestureRecognizer;
using platform::View;
using platform::ViewController;

// Only this constructor sets barBackground_, which viewDidLoad reads to decide whether the bar
// gets its picture; the one taking a factory leaves the bar as it was made.
NKNavigationController::NKNavigationController(ViewController* root, QObject* parent)
    : NavigationController(root, barOfClass<PopupNavigationBar>(), parent)
    , barBackground_(true) {
    screenShotsList_.reserve(2);
}

NKNavigationController::NKNavigationController(BarFactory barFactory, QObject* parent)
    : NavigationController(nullptr, std::move(barFactory), parent) {
    screenShotsList_.reserve(2);
}

NKNavigationController::~NKNavigationController() {
    screenShotsList_.clear();
    // The background sits beside the top view in that view's superview, not inside this
    // controller's view, so it has to be taken out and deleted here. The guarded pointer is null
    // if it was never made or has already been destroyed.
    if (backgroundView_) {
        backgroundView_->removeFromSuperview();
        delete backgroundView_.data();
    }
}

void NKNavigationController::viewDidLoad() {
    NavigationController::viewDidLoad();
    // The drag below replaces the platform's edge swipe; both at once would fight over the page.
    if (PanGestureRecognizer* platformPop = interactivePopGestureRecognizer()) {
        platformPop->setEnabled(false);
    }
    if (barBackground_) {
        navigationBar()->setBackgroundImage(
            Image::named(QString::fromLatin1(kBarBackgroundImage))
                .resizableImage(platform::EdgeInsets::uniform(kBarBackgroundCap),
                                Image::ResizingMode::Stretch));
    }
    auto* pan = new PanGestureRecognizer;
    pan->addTarget(this, &NKNavigationController::paningGestureReceive);
    pan->setDelegate(this);
    view()->addGestureRecognizer(pan);
    panGesture_ = pan;
}

void NKNavigationController::viewDidAppear(bool animated) {
    NavigationController::viewDidAppear(animated);
    // The first page pushed later finds the picture of the screen it covers.
    if (screenShotsList_.empty() && canDragBack_) {
        pictureOwed_ = true;
    }
    // The shadow is a child of the top view, placed just outside its left edge at x from -10 to 0,
    // so it travels with the page and falls on the picture beside it. The guarded pointer lets a
    // new one be made if the old one was destroyed.
    if (!leftShadowView_) {
        View* top = currentTopView();
        auto* shadow = new ImageView(Image::named(QString::fromLatin1(kLeftShadowImage)));
        shadow->setFrame(QRectF(-kShadowWidth, 0, kShadowWidth, top->frame().height()));
        top->addSubview(shadow);
        shadow->setAlpha(kRestShade);
        leftShadowView_ = shadow;
    }
}

bool NKNavigationController::pushViewController(ViewController* controller, bool animated) {
    if (canDragBack_) {
        // The capture has to come before the base class pushes, while the screen about to be
        // covered is still showing. A null capture is not stored.
        Image shot = capture();
        if (!shot.isNull()) {
            // The screen is still the one shown on appearing: the owed picture is this one.
            if (pictureOwed_) {
                screenShotsList_.push_back(shot);
            }
            screenShotsList_.push_back(std::move(shot));
        }
        pictureOwed_ = false;
    } else {
        takeOwedPicture();
    }
    return NavigationController::pushViewController(controller, animated);
}

ViewController* NKNavigationController::popViewControllerAnimated(bool animated) {
    // The picture goes along with the page, so that after captured pushes back() is again the
    // screen beneath the new top page. The drag and the back item also end here, through
    // finishMove().
    if (!screenShotsList_.empty()) {
        screenShotsList_.pop_back();
    }
    // The owed picture is the only one: it goes as a taken one would.
    pictureOwed_ = false;
    return NavigationController::popViewControllerAnimated(animated);
}

std::vector<ViewController*>
NKNavigationController::popToRootViewControllerAnimated(bool animated) {
    screenShotsList_.clear();
    pictureOwed_ = false;
    return NavigationController::popToRootViewControllerAnimated(animated);
}

const std::vector<Image>& NKNavigationController::screenShotsList() {
    takeOwedPicture();
    return screenShotsList_;
}

void NKNavigationController::takeOwedPicture() {
    if (!pictureOwed_) {
        return;
    }
    // Cleared before the capture, so a capture that yields nothing is not tried again by the next
    // caller; only another appearance with an empty list makes a picture owed again.
    pictureOwed_ = false;
    Image shot = capture();
    if (!shot.isNull()) {
        screenShotsList_.insert(screenShotsList_.begin(), std::move(shot));
    }
}

View* NKNavigationController::currentTopView() {
    platform::Window* window = platform::Application::shared().keyWindow();
    ViewController* root = window ? window->rootViewController() : nullptr;
    if (!root) {
        return view();
    }
    if (ViewController* presented = root->presentedViewController()) {
        return presented->view();
    }
    return root->view();
}

Image NKNavigationController::capture() {
    View* top = currentTopView();
    // A view without a size gives a null image, which the callers test for before storing.
    if (!top || top->bounds().isEmpty()) {
        return {};
    }
    return platform::Snapshot::image(*top, platform::DeviceProfile::current().scale());
}

qreal NKNavigationController::windowWidth() {
    View* top = currentTopView();
    // Until the top view is in a window, the screen's width stands in for the window's.
    View* window = top ? top->window() : nullptr;
    if (window) {
        return window->frame().width();
    }
    return platform::DeviceProfile::current().screenSize().width();
}

void NKNavigationController::moveViewWithX(float x) {
    const qreal width = windowWidth();
    // Clamping keeps a drag to the left of its starting point from pulling the page off the left
    // side.
    qreal placed = std::clamp<qreal>(x, 0, width);
    View* top = currentTopView();
    QRectF frame = top->frame();
    frame.moveLeft(placed);
    top->setFrame(frame);
    // The shade falls evenly from 0.1 to 0 across the width: for a width of 400, x = 0 gives 0.1,
    // x = 200 gives 0.05 and x = 400 gives 0.
    const qreal shade = placed / (width * -10) + kRestShade;
    if (blackMask_) {
        blackMask_->setAlpha(shade);
    }
    if (leftShadowView_) {
        leftShadowView_->setAlpha(shade);
    }
}

void NKNavigationController::prepareDrag() {
    View* top = currentTopView();
    // The background and its mask are made once and kept hidden between moves; only the picture
    // view is replaced each time. The background goes directly below the top view, so sliding that
    // view aside uncovers it.
    if (!backgroundView_) {
        const QRectF frame = top->frame();
        const QRectF local(0, 0, frame.width(), frame.height());
        auto* background = new View(local);
        if (View* holder = top->superview()) {
            holder->insertSubviewBelow(background, top);
        }
        auto* mask = new View(local);
        mask->setBackgroundColor(Qt::black);
        background->addSubview(mask);
        backgroundView_ = background;
        blackMask_ = mask;
    }
    backgroundView_->setHidden(false);
    // Must run before back() is read below, or an owed picture would be missing from the list.
    takeOwedPicture();
    if (lastScreenShotView_) {
        lastScreenShotView_->removeFromSuperview();
    }
    auto* shotView = new ImageView(screenShotsList_.empty() ? Image() : screenShotsList_.back());
    shotView->setFrame(QRectF(QPointF(0, 0), backgroundView_->bounds().size()));
    // Placed below the mask so that the shading stays on top of the picture.
    backgroundView_->insertSubviewBelow(shotView, blackMask_);
    lastScreenShotView_ = shotView;
}

bool NKNavigationController::topAllowsDrag() const {
    // A page takes part only if it also implements the delegate interface. One that does not, or
    // an empty stack, allows the drag.
    const auto* page = dynamic_cast<const NKNavigationControllerDelegate*>(topViewController());
    if (!page) {
        return true;
    }
    return page->canDragBackInThisView().value_or(true);
}

bool NKNavigationController::gestureRecognizerShouldBegin(GestureRecognizer* recognizer) {
    auto* pan = qobject_cast<PanGestureRecognizer*>(recognizer);
    if (!pan) {
        return true;
    }
    // The drag starts only when it goes right more than it goes up or down: a translation of (12,
    // 5) begins, while (5, 12) and (-12, 0) do not. Recognisers other than pans are not held back.
    const QPointF translation = pan->translationInView(view());
    return translation.x() > 0 && std::abs(translation.x()) > std::abs(translation.y());
}

bool NKNavigationController::gestureRecognizerShouldReceiveTouch(GestureRecognizer* recognizer,
                                                                 platform::Touch*) {
    if (!topAllowsDrag()) {
        return false;
    }
    if (ViewController* top = topViewController()) {
        panOrigin_ = top->view()->frame().topLeft();
    }
    recognizer->setEnabled(true);
    // Touches are refused from the start of a move until finishMove(), so a new drag cannot begin
    // while the page is still sliding.
    return !isMoving_;
}

bool NKNavigationController::gestureRecognizerShouldRecognizeSimultaneously(
    GestureRecognizer*, GestureRecognizer* other) {
    // Two pans never run together, so a scrolling pan and this drag do not both follow one finger.
    // Other kinds may run alongside while no move is on.
    if (qobject_cast<PanGestureRecognizer*>(other)) {
        return false;
    }
    return !isMoving_;
}

void NKNavigationController::paningGestureReceive(PanGestureRecognizer* recognizer) {
    if (!canDragBack_ || !topAllowsDrag() || viewControllers().size() <= 1) {
        return;
    }
    const QPointF location = recognizer->locationInView(nullptr);
    switch (recognizer->state()) {
    case GestureRecognizer::State::Began:
        isMoving_ = true;
        startTouch_ = location;
        prepareDrag();
        break;
    case GestureRecognizer::State::Ended:
        // The distance is measured from where the drag began, not from the screen's edge: starting
        // at 20, a release at 70 is exactly 50 and springs back, while 71 pops.
        if (location.x() - startTouch_.x() > kPopDistance) {
            slideTo(windowWidth(), true, platform::AnimationOptions::CurveEaseInOut);
        } else {
            slideTo(0, false, platform::AnimationOptions::CurveEaseInOut);
        }
        break;
    case GestureRecognizer::State::Cancelled:
        // A cancelled drag goes back to 0 however far it had come.
        slideTo(0, false, platform::AnimationOptions::CurveEaseInOut);
        break;
    default:
        // Movement counts only after Began has set the starting point and prepared the background.
        if (isMoving_) {
            moveViewWithX(static_cast<float>(location.x() - startTouch_.x()));
        }
        break;
    }
}

void NKNavigationController::slideTo(qreal x, bool popWhenDone, unsigned curve) {
    // The animation may outlast the controller, so both callbacks check the guarded pointer first.
    // The completion ignores its argument, so finishMove() runs and clears isMoving_ whether or
    // not the animation ran to its end.
    QPointer<NKNavigationController> self(this);
    View::animate(
        kAnimationDuration, 0, platform::AnimationOptions(curve),
        [self, x] {
            if (self) {
                self->moveViewWithX(static_cast<float>(x));
            }
        },
        [self, popWhenDone](bool) {
            if (self) {
                self->finishMove(popWhenDone);
            }
        });
}

void NKNavigationController::finishMove(bool popped) {
    if (popped) {
        // Popped without animation because the slide has already shown the page leaving. The top
        // view, still at the right edge, is then put back at 0 with the previous page in it; in
        // the opposite order the old page would come back into place first.
        popViewControllerAnimated(false);
        View* top = currentTopView();
        QRectF frame = top->frame();
        frame.moveLeft(0);
        top->setFrame(frame);
    }
    isMoving_ = false;
    if (backgroundView_) {
        backgroundView_->setHidden(true);
    }
}

void NKNavigationController::backToPreviousWithAnimation() {
    if (!canDragBack_) {
        popViewControllerAnimated(true);
        return;
    }
    // A second tap during a slide is dropped, so one move pops one page.
    if (isMoving_) {
        return;
    }
    isMoving_ = true;
    prepareDrag();
    // Sets the starting shade, since an earlier slide to the right edge left the mask and shadow
    // at 0. With a width of 400 this gives 0.09975, which the slide then fades out.
    moveViewWithX(1);
    slideTo(windowWidth(), true, platform::AnimationOptions::CurveEaseOut);
}

View* NKNavigationController::backgroundView() const {
    return backgroundView_;
}

View* NKNavigationController::blackMask() const {
    return blackMask_;
}

ImageView* NKNavigationController::leftShadowView() const {
    return leftShadowView_;
}

PanGestureRecognizer* NKNavigationController::panGesture() const {
    return panGesture_;
}

ImageView* NKNavigationController::lastScreenShotView() const {
    return lastScreenShotView_;
}

bool NKNavigationController::shouldAutorotate() const {
    // Rotation is the top page's decision; the base class answers only when the stack is empty.
    ViewController* top = topViewController();
    return top ? top->shouldAutorotate() : NavigationController::shouldAutorotate();
}

unsigned NKNavigationController::supportedInterfaceOrientations() const {
    ViewController* top = topViewController();
    return top ? top->supportedInterfaceOrientations()
               : NavigationController::supportedInterfaceOrientations();
}
