/*
 * Slides pages over each other: going forward, the current page leaves to the left and uncovers
 * the next one beneath it; going back, the previous page comes in from the left on top. Calls
 * through move() and drags through handlePanGesture share the same path: neighbour picks the
 * target, prepareForPageTurnning lays it out, applyTurnedState sets the end position, and
 * slideAnimationFinishedBlock makes the target current and reports the turn. Each turn opens a
 * level of ignoring_ and closes it when done, and move() refuses to start while one is open. The
 * offset must be reset before pages are loaded for it.
 */
#include "src/controller/bookshelf/read/RXEpubSlideView.h"

#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/PanGestureRecognizer.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr auto kTurnCurve = platform::AnimationOptions::CurveEaseIn;

} // namespace

RXEpubSlideView::RXEpubSlideView(EpubContentViewManager* epubDelegate, bool disableAllAnimations)
    : EpubContentViewContainer(epubDelegate)
    , disableAnimations_(disableAllAnimations) {
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // With animations disabled there is no pan recogniser at all, and pages turn only through the
    // move calls.
    if (!disableAnimations_) {
        auto* pan = new platform::PanGestureRecognizer();
        pan->setMaximumNumberOfTouches(1);
        pan->setDelegate(this);
        pan->addTarget(this, &RXEpubSlideView::handlePanGesture);
        addGestureRecognizer(pan);
        panGesture_ = pan;
    }
}

RXEpubSlideView::~RXEpubSlideView() {
    // A turn cut short by the container going away still gives the app its touches back.
    *alive_ = false;
    ignoring_.endAll();
    // A slot can be given another page while its old one is still current or being dragged, so
    // these two are listed besides the slots.
    std::vector<platform::View*> held{currentView_, viewToDisplay_};
    for (const QPointer<platform::View>& page : contentViews_) {
        held.push_back(page);
    }
    letGoOfPages(held, this);
}

platform::PanGestureRecognizer* RXEpubSlideView::panGesture() const {
    return panGesture_;
}

platform::ImageView* RXEpubSlideView::rightShadow() {
    if (!rightShadow_) {
        auto* shadow = new platform::ImageView(platform::Image::named(kRightShadowImage));
        shadow->setAlpha(kShadowAlpha);
        // Kept between turns, out of the view tree.
        shadow->setParent(this);
        rightShadow_ = shadow;
    }
    return rightShadow_;
}

platform::View* RXEpubSlideView::blackMask() {
    if (!blackMask_) {
        auto* mask = new platform::View(QRectF());
        mask->setBackgroundColor(Qt::black);
        // The mask lies over a page and would otherwise take the touches meant for it.
        mask->setUserInteractionEnabled(false);
        mask->setParent(this);
        blackMask_ = mask;
    }
    return blackMask_;
}

void RXEpubSlideView::loadPageView(platform::View* pageView, int offset) {
    if (!pageView) {
        return;
    }
    // A view holds one slot: left in the slot it came from (a turn moves the next page into
    // the middle), it would be its own neighbour, and the next turn would slide the shown
    // page away with nothing to show.
    for (QPointer<platform::View>& slot : contentViews_) {
        if (slot == pageView) {
            slot = nullptr;
        }
    }
    // Only the current page enters the view tree here. Neighbours are just remembered in their
    // slots until a turn inserts them. The left edge is reset because an earlier forward turn
    // leaves a page one width to the left.
    if (offset == totalOffset_) {
        currentView_ = pageView;
        QRectF frame = pageView->frame();
        frame.moveLeft(0);
        pageView->setFrame(frame);
        addSubview(pageView);
    }
    contentViews_[std::size_t(slotOfOffset(offset))] = pageView;
}

void RXEpubSlideView::removePageView(platform::View* pageView) {
    if (!pageView) {
        return;
    }
    // currentView_ is not cleared. If the removed page was the current one, neighbour finds no
    // slot for it and answers nullptr, so no turn starts until a page is loaded at the current
    // offset.
    for (QPointer<platform::View>& slot : contentViews_) {
        if (slot == pageView) {
            slot = nullptr;
        }
    }
    pageView->removeFromSuperview();
}

void RXEpubSlideView::resetContentPageOffset(int offset) {
    totalOffset_ = offset;
}

void RXEpubSlideView::selectingStateChanged(bool selecting) {
    // Holds back the finger only; move() does not look at the selection.
    if (panGesture_) {
        panGesture_->setEnabled(!selecting);
    }
}

// Finds the slot of the current page and steps from there: from slot 1, direction 1 gives slot 2
// and -1 gives slot 0. A step off either end, an empty slot or a current page in no slot gives
// nullptr.
platform::View* RXEpubSlideView::neighbour(int direction) const {
    for (std::size_t i = 0; i < contentViews_.size(); ++i) {
        // An empty slot and a missing current page are both null and would compare equal without
        // the first test.
        if (currentView_ && contentViews_[i] == currentView_) {
            const int slot = int(i) + direction;
            return slot >= 0 && slot < int(contentViews_.size())
                       ? contentViews_[std::size_t(slot)].data()
                       : nullptr;
        }
    }
    return nullptr;
}

// Sets up the start of a turn without moving the current page. The shadow is a child of whichever
// page will slide, placed just outside its right edge, so it travels along without being animated
// itself; the mask goes on the page that stays still.
void RXEpubSlideView::prepareForPageTurnning(bool animated, platform::View* viewToDisplay,
                                             int offset) {
    if (!viewToDisplay || !currentView_) {
        return;
    }
    const QRectF b = bounds();
    if (offset > 0) {
        // The next page already lies in its final place, hidden under the current one; the mask on
        // it starts dark and clears as it is uncovered.
        viewToDisplay->setFrame(QRectF(QPointF(0, 0), b.size()));
        insertSubviewBelow(viewToDisplay, currentView_);
        if (animated) {
            platform::View* mask = blackMask();
            mask->setAlpha(kForwardMaskAlpha);
            mask->setFrame(viewToDisplay->bounds());
            viewToDisplay->addSubview(mask);
            const QRectF page = currentView_->frame();
            rightShadow()->setFrame(QRectF(page.width(), 0, kShadowWidth, page.height()));
            currentView_->addSubview(rightShadow());
        }
    } else if (offset < 0) {
        // The previous page waits just outside the left edge, at x = -320 for a width of 320,
        // above the current one, which darkens as it is covered.
        viewToDisplay->setFrame(QRectF(-b.width(), 0, b.width(), b.height()));
        insertSubviewAbove(viewToDisplay, currentView_);
        if (animated) {
            platform::View* mask = blackMask();
            mask->setAlpha(0);
            // The page being covered is shaded whole, whatever frame an earlier turn left.
            mask->setFrame(currentView_->bounds());
            currentView_->addSubview(mask);
            const QRectF page = viewToDisplay->frame();
            rightShadow()->setFrame(QRectF(page.width(), 0, kShadowWidth, page.height()));
            viewToDisplay->addSubview(rightShadow());
        }
    }
}

// Sets the final frames and shading of a turn; run inside an animation block, the same assignments
// become the slide. At a width of 320 a forward turn takes the current page from 0 to -320, a
// backward one brings the target from -320 to 0. The mask is tested because an unshaded turn may
// come before one was ever made.
void RXEpubSlideView::applyTurnedState(platform::View* viewToDisplay, int offset) {
    if (offset > 0) {
        QRectF frame = currentView_->frame();
        frame.moveLeft(-frame.width());
        currentView_->setFrame(frame);
        if (blackMask_) {
            blackMask_->setAlpha(0);
        }
    } else {
        QRectF frame = viewToDisplay->frame();
        frame.moveLeft(0);
        viewToDisplay->setFrame(frame);
        if (blackMask_) {
            blackMask_->setAlpha(kBackwardMaskAlpha);
        }
    }
}

// Only takes the two views out of the tree; they are kept for the next turn.
void RXEpubSlideView::removeShading() {
    if (blackMask_) {
        blackMask_->removeFromSuperview();
    }
    if (rightShadow_) {
        rightShadow_->removeFromSuperview();
    }
}

std::function<void(bool)>
RXEpubSlideView::slideAnimationFinishedBlock(platform::View* viewToDisplay, int offset,
                                             MoveCompletion completion) {
    // The target may be deleted while it slides. Then the current page stays as it is, but the
    // turn is still reported.
    QPointer<platform::View> page(viewToDisplay);
    return [this, alive = alive_, page, offset, completion = std::move(completion)](bool) {
        if (!*alive) {
            return;
        }
        removeShading();
        // The new page becomes current before anyone is told, so a listener that loads pages
        // already works from the turned state.
        if (page && page != currentView_) {
            if (currentView_) {
                currentView_->removeFromSuperview();
            }
            currentView_ = page;
        }
        if (offset > 0) {
            notifyNextPage();
        } else if (offset < 0) {
            notifyPreviousPage();
        }
        // The ignoring level is still open here, so a move() called from a notification or from
        // the completion is refused.
        if (completion) {
            completion();
        }
        // The delegate or the completion may have let the container go.
        if (*alive) {
            ignoring_.end();
        }
    };
}

void RXEpubSlideView::moveForwardAnimated(bool animated, MoveCompletion completion) {
    move(1, animated, std::move(completion));
}

void RXEpubSlideView::moveBackwardAnimated(bool animated, MoveCompletion completion) {
    move(-1, animated, std::move(completion));
}

void RXEpubSlideView::move(int direction, bool animated, MoveCompletion completion) {
    // One turn at a time: a second would report its page twice.
    if (ignoring_.openLevels() > 0) {
        return;
    }
    // A refused move opens no level and drops its completion uncalled.
    platform::View* const target = neighbour(direction);
    if (!target || target == currentView_) {
        return;
    }
    const bool shaded = animated && !disableAnimations_;
    // Matched by the end() in the finish block, on the animated and the immediate path alike.
    ignoring_.begin();
    prepareForPageTurnning(shaded, target, direction);
    auto finished = slideAnimationFinishedBlock(target, direction, std::move(completion));
    if (!shaded) {
        // Keeps the change immediate even when the caller is itself inside an animation block.
        platform::View::performWithoutAnimation([&] { applyTurnedState(target, direction); });
        finished(true);
        return;
    }
    QPointer<platform::View> page(target);
    platform::View::animate(
        turnAnimationDuration(), 0, kTurnCurve,
        [this, page, direction] {
            if (page) {
                applyTurnedState(page, direction);
            }
        },
        std::move(finished));
}

bool RXEpubSlideView::gestureRecognizerShouldBegin(platform::GestureRecognizer* recognizer) {
    if (recognizer != panGesture_) {
        return true;
    }
    // Sideways movement must outweigh vertical movement; other recognisers are let through
    // untouched.
    const QPointF velocity = panGesture_->velocityInView(this);
    return std::abs(velocity.x()) > std::abs(velocity.y());
}

void RXEpubSlideView::handlePanGesture(platform::GestureRecognizer* recognizer) {
    auto* pan = static_cast<platform::PanGestureRecognizer*>(recognizer);
    const qreal t = pan->translationInView(this).x();
    const qreal v = pan->velocityInView(this).x();
    const qreal width = bounds().width();
    // A zero translation has no direction, and the width is a divisor below.
    if (t == 0 || !currentView_ || width <= 0) {
        return;
    }
    // A finger moving right pulls in the previous page, one moving left uncovers the next.
    const int direction = t > 0 ? -1 : 1;
    platform::View* const target = neighbour(direction);
    if (!target || target == currentView_) {
        return;
    }
    // True on the first event of a drag and whenever the finger crosses its starting point, since
    // the other neighbour is then wanted. Later events in the same direction skip the setup.
    if (target != viewToDisplay_) {
        // The finger changed its way: the page it dragged before goes back where it lay.
        if (viewToDisplay_ && viewToDisplay_ != currentView_) {
            viewToDisplay_->removeFromSuperview();
        }
        QRectF frame = currentView_->frame();
        frame.moveLeft(0);
        currentView_->setFrame(frame);
        viewToDisplay_ = target;
        prepareForPageTurnning(true, target, direction);
    }
    switch (pan->state()) {
    case platform::GestureRecognizer::State::Began:
    case platform::GestureRecognizer::State::Changed:
        if (direction < 0) {
            // With t = 80 and a width of 320 the previous page lies at -240, and the mask has a
            // quarter of its full backward darkness.
            QRectF frame = target->frame();
            frame.moveLeft(t - width);
            target->setFrame(frame);
            blackMask()->setAlpha(t / width * kBackwardMaskAlpha);
        } else {
            // With t = -80 and a width of 320 the current page lies at -80, and the mask has three
            // quarters of its starting darkness.
            QRectF frame = currentView_->frame();
            frame.moveLeft(t);
            currentView_->setFrame(frame);
            blackMask()->setAlpha(t / width * kForwardMaskAlpha + kForwardMaskAlpha);
        }
        return;
    case platform::GestureRecognizer::State::Cancelled:
    case platform::GestureRecognizer::State::Failed:
        // An interrupted drag is undone at once; one released too early slides back.
        panToSwitchPageFailed(direction, false);
        return;
    case platform::GestureRecognizer::State::Ended: {
        // Distance alone is enough in either direction, whatever the final speed; below it, only a
        // flick in the direction of the drag turns the page.
        const bool turns = std::abs(t) > kTurnDistance || (t < 0 && v < -kTurnVelocity) ||
                           (t > 0 && v > kTurnVelocity);
        if (!turns) {
            panToSwitchPageFailed(direction, true);
            return;
        }
        ignoring_.begin();
        // Only the rest of the way is animated: 80 of 320 points dragged leaves three quarters of
        // the full time. A drag longer than the page is wide would give a negative time, which is
        // raised to 0 below.
        const double duration =
            turnAnimationDuration() * (1 - std::abs(t) / currentView_->frame().width());
        QPointer<platform::View> page(target);
        QPointer<RXEpubSlideView> self(this);
        platform::View::animate(
            std::max(0.0, duration), 0, kTurnCurve,
            [this, page, direction] {
                if (page) {
                    applyTurnedState(page, direction);
                }
            },
            slideAnimationFinishedBlock(target, direction, [self] {
                if (self) {
                    // Forgetting the target makes the next drag lay out its page afresh, even if
                    // it is the same view.
                    self->viewToDisplay_ = nullptr;
                }
            }));
        return;
    }
    default:
        return;
    }
}

void RXEpubSlideView::panToSwitchPageFailed(int offset, bool animated) {
    // Closed again in done, so move() is refused while the page slides back.
    ignoring_.begin();
    const qreal width = bounds().width();
    // Restores the start that prepareForPageTurnning laid out: the previous page back outside the
    // left edge with a clear mask, or the current page back at 0 with the mask at its starting
    // darkness.
    auto rollBack = [this, offset, width] {
        if (offset < 0) {
            if (blackMask_) {
                blackMask_->setAlpha(0);
            }
            if (viewToDisplay_) {
                QRectF frame = viewToDisplay_->frame();
                frame.moveLeft(-width);
                viewToDisplay_->setFrame(frame);
            }
        } else {
            if (blackMask_) {
                blackMask_->setAlpha(kForwardMaskAlpha);
            }
            if (currentView_) {
                QRectF frame = currentView_->frame();
                frame.moveLeft(0);
                currentView_->setFrame(frame);
            }
        }
    };
    // The target leaves the view tree but keeps its slot, so it can be turned to again.
    // currentView_ was never changed, and nothing is reported.
    auto done = [this, alive = alive_](bool) {
        if (!*alive) {
            return;
        }
        if (viewToDisplay_) {
            viewToDisplay_->removeFromSuperview();
            viewToDisplay_ = nullptr;
        }
        removeShading();
        ignoring_.end();
    };
    if (!animated) {
        platform::View::performWithoutAnimation(rollBack);
        done(true);
        return;
    }
    platform::View::animate(turnAnimationDuration(), 0, kTurnCurve, rollBack, done);
}
