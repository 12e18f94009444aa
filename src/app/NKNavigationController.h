#pragma once
// The app's navigation controller with the drag-back gesture: the page on top is dragged to the
// right with a finger over a picture of the screen as it was before the page was pushed;
// released more than 50 points along it pops, released earlier it springs back. One picture is
// taken per pushed page. What moves is the app's whole top view (the key window's root view, or
// what the root presents), so bars and tab bars move with the page. The platform's own
// edge-swipe pop is turned off. Main thread only.

#include "platform/views/GestureRecognizer.h"
#include "platform/views/Image.h"
#include "platform/views/NavigationController.h"

#include <QtCore/QPointF>
#include <QtCore/QPointer>

#include <optional>
#include <vector>

namespace platform {
class ImageView;
class PanGestureRecognizer;
class View;
} // namespace platform

// What a page on top may answer about the drag-back (web pages and editing lists refuse it).
class NKNavigationControllerDelegate {
public:
    virtual ~NKNavigationControllerDelegate() = default;
    // Nothing: the page has no opinion and the drag is allowed.
    virtual std::optional<bool> canDragBackInThisView() const { return std::nullopt; }
};

class NKNavigationController : public platform::NavigationController,
                               public platform::GestureRecognizerDelegate {
    Q_OBJECT

public:
    // A release further than this along the drag pops the page.
    static constexpr qreal kPopDistance = 50;
    static constexpr double kAnimationDuration = 0.3;
    // The shading of the picture under a page at rest; none at the window's right edge.
    static constexpr qreal kRestShade = 0.1;
    static constexpr qreal kShadowWidth = 10;
    static constexpr char kLeftShadowImage[] = "left-shadow";
    static constexpr char kBarBackgroundImage[] = "BG_Bar_Top";
    static constexpr qreal kBarBackgroundCap = 10;

    // With the app's bar and its "BG_Bar_Top" background; the stack is just `root` when given.
    explicit NKNavigationController(platform::ViewController* root = nullptr,
                                    QObject* parent = nullptr);
    // A bar of `barFactory`'s class, no root, no background picture.
    explicit NKNavigationController(BarFactory barFactory, QObject* parent = nullptr);
    ~NKNavigationController() override;

    bool pushViewController(platform::ViewController* controller, bool animated) override;
    platform::ViewController* popViewControllerAnimated(bool animated) override;
    std::vector<platform::ViewController*> popToRootViewControllerAnimated(bool animated) override;

    // The animated back step of back items: the page slides out to the right over the picture
    // (a plain animated pop without drag-back).
    void backToPreviousWithAnimation();

    // The view that moves: the key window's root controller's presented view, else its view
    // (this controller's own view when there is no window root yet).
    platform::View* currentTopView();
    // A picture of currentTopView() at the screen's scale; null when none can be made.
    platform::Image capture();
    // Places the top view at `x` (kept within 0..window width) and shades the picture under it.
    void moveViewWithX(float x);

    bool canDragBack() const { return canDragBack_; }
    void setCanDragBack(bool can) { canDragBack_ = can; }
    bool isMoving() const { return isMoving_; }
    bool animationInProgress() const { return animationInProgress_; }
    void setAnimationInProgress(bool inProgress) { animationInProgress_ = inProgress; }
    platform::View* backgroundView() const;
    platform::View* blackMask() const;
    platform::ImageView* leftShadowView() const;
    platform::ImageView* lastScreenShotView() const;
    // The pictures, the one of the screen on appearing taken now if it is still owed.
    const std::vector<platform::Image>& screenShotsList();
    platform::PanGestureRecognizer* panGesture() const;
    QPointF panOrigin() const { return panOrigin_; }
    QPointF startTouch() const { return startTouch_; }

    bool shouldAutorotate() const override;
    unsigned supportedInterfaceOrientations() const override;

    // ---- The drag recogniser's delegate ----
    bool gestureRecognizerShouldBegin(platform::GestureRecognizer* recognizer) override;
    bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer* recognizer,
                                             platform::Touch* touch) override;
    bool
    gestureRecognizerShouldRecognizeSimultaneously(platform::GestureRecognizer* recognizer,
                                                   platform::GestureRecognizer* other) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    void paningGestureReceive(platform::PanGestureRecognizer* recognizer);
    // Takes the picture owed since the controller appeared, if any.
    void takeOwedPicture();
    // Puts the background with the last picture under the top view.
    void prepareDrag();
    // The top page lets the drag go (or says nothing).
    bool topAllowsDrag() const;
    // The width the page travels: the window's.
    qreal windowWidth();
    void slideTo(qreal x, bool popWhenDone, unsigned curve);
    void finishMove(bool popped);

    bool barBackground_ = false;
    QPointF startTouch_;
    QPointer<platform::ImageView> lastScreenShotView_;
    QPointer<platform::View> blackMask_;
    QPointer<platform::ImageView> leftShadowView_;
    bool canDragBack_ = true;
    bool isMoving_ = false;
    bool animationInProgress_ = false;
    QPointer<platform::View> backgroundView_;
    std::vector<platform::Image> screenShotsList_;
    // The controller appeared with no picture: the first one is owed, and taken only when a
    // push, a drag or a reader needs it. Taking it costs a render of the whole screen, which
    // would otherwise land on every appearance, before the page has even loaded.
    bool pictureOwed_ = false;
    QPointer<platform::PanGestureRecognizer> panGesture_;
    QPointF panOrigin_;
};
