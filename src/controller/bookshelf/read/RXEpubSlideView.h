#pragma once
// The page-turn container of turn-page modes 1 and 3: the page on show slides left off the
// next page, which lies still beneath it under a faint shade, and a page coming back slides in
// from the left over the page on show; the moving page casts a shadow along its right edge.
// With every animation off (mode 3) moves are immediate and a finger does not drag pages.
//
// While a slide runs the whole app ignores touches; the container ends only the levels of
// ignoring it began itself, on every way a turn can end, and when it goes away mid-turn.

#include "src/controller/bookshelf/read/EpubContentViewContainer.h"
#include "src/controller/bookshelf/read/InteractionIgnoringLevels.h"

#include "platform/views/GestureRecognizer.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>

#include <array>
#include <memory>

namespace platform {
class ImageView;
class PanGestureRecognizer;
} // namespace platform

class RXEpubSlideView : public platform::View,
                        public EpubContentViewContainer,
                        private platform::GestureRecognizerDelegate {
    Q_OBJECT

public:
    static constexpr const char* kRightShadowImage = "right-shadow";
    static constexpr qreal kShadowAlpha = 0.3;
    static constexpr qreal kShadowWidth = 10;
    // The shade over the page beneath: a forward turn starts at this and clears as the page
    // leaves; a page coming back darkens the page it covers up to kBackwardMaskAlpha.
    static constexpr qreal kForwardMaskAlpha = 0.07;
    static constexpr qreal kBackwardMaskAlpha = 0.08;
    // A released drag turns the page past this many points, or faster than kTurnVelocity
    // points per second in the drag's direction.
    static constexpr qreal kTurnDistance = 40;
    static constexpr qreal kTurnVelocity = 120;

    explicit RXEpubSlideView(EpubContentViewManager* epubDelegate,
                             bool disableAllAnimations = false);
    ~RXEpubSlideView() override;

    void moveForwardAnimated(bool animated, MoveCompletion completion = {}) override;
    void moveBackwardAnimated(bool animated, MoveCompletion completion = {}) override;
    void resetContentPageOffset(int offset) override;
    void selectingStateChanged(bool selecting) override;
    bool isTurning() const override { return ignoring_.openLevels() > 0; }
    void loadPageView(platform::View* view, int offset) override;
    void removePageView(platform::View* view) override;
    platform::View* view() override { return this; }

    // The one-finger pan that drags pages; nullptr with animations disabled.
    platform::PanGestureRecognizer* panGesture() const;
    platform::View* currentView() const { return currentView_; }
    // The page being dragged in or uncovered; none between turns.
    platform::View* viewToDisplay() const { return viewToDisplay_; }
    // Made on first use; in the view tree only while a turn runs.
    platform::ImageView* rightShadow();
    platform::View* blackMask();
    int totalOffset() const { return totalOffset_; }
    bool disablesAnimations() const { return disableAnimations_; }
    // The levels of app-wide touch ignoring this container holds open now.
    int interactionIgnoringLevels() const { return ignoring_.openLevels(); }

private:
    bool gestureRecognizerShouldBegin(platform::GestureRecognizer* recognizer) override;
    void handlePanGesture(platform::GestureRecognizer* recognizer);

    void move(int direction, bool animated, MoveCompletion completion);
    // The neighbour of the page on show in `direction` (+1 next, -1 previous), or nullptr.
    platform::View* neighbour(int direction) const;
    void prepareForPageTurnning(bool animated, platform::View* viewToDisplay, int offset);
    // Moves the pages to where a turn in `offset`'s direction ends.
    void applyTurnedState(platform::View* viewToDisplay, int offset);
    // The end of every turn, finished or not: takes shade and shadow away, makes the page
    // turned to the one on show, tells the delegate, runs `completion`, and closes the level of
    // touch ignoring the turn opened.
    std::function<void(bool)> slideAnimationFinishedBlock(platform::View* viewToDisplay, int offset,
                                                          MoveCompletion completion);
    void panToSwitchPageFailed(int offset, bool animated);
    void removeShading();

    std::array<QPointer<platform::View>, 3> contentViews_;
    QPointer<platform::View> currentView_;
    QPointer<platform::View> viewToDisplay_;
    QPointer<platform::PanGestureRecognizer> panGesture_;
    QPointer<platform::ImageView> rightShadow_;
    QPointer<platform::View> blackMask_;
    int totalOffset_ = 0;
    bool disableAnimations_ = false;
    InteractionIgnoringLevels ignoring_;
    // Read by completions that may outlive the container.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
