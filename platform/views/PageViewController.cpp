#include "platform/views/PageViewController.h"

#include "platform/views/PageCurlView.h"
#include "platform/views/PanGestureRecognizer.h"
#include "platform/views/Screen.h"
#include "platform/views/TapGestureRecognizer.h"
#include "platform/views/View.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The page as drawn now, at the screen's scale.
QImage snapshot(View* view) {
    const qreal scale = Screen::mainScreen().scale();
    const QSizeF size = view->bounds().size();
    QImage image((size * scale).toSize().expandedTo(QSize(1, 1)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    view->render(painter);
    return image;
}

} // namespace

struct PageViewController::Turn {
    QPointer<ViewController> from;
    QPointer<ViewController> to;
    NavigationDirection direction = NavigationDirection::Forward;
    bool byUser = false;
    bool appearance = false;
    QPointer<PageCurlView> curl;
    Completion completion;
};

void PageViewControllerDelegate::pageViewControllerWillTransitionTo(
    PageViewController*, const std::vector<ViewController*>&) {}

void PageViewControllerDelegate::pageViewControllerDidFinishAnimating(
    PageViewController*, bool, const std::vector<ViewController*>&, bool) {}

PageViewController::PageViewController(TransitionStyle style, NavigationOrientation orientation,
                                       qreal interPageSpacing, QObject* parent)
    : ViewController(parent)
    , style_(style)
    , orientation_(orientation)
    , spacing_(interPageSpacing) {}

PageViewController::~PageViewController() = default;

std::vector<ViewController*> PageViewController::viewControllers() const {
    return current_ ? std::vector<ViewController*>{current_.data()}
                    : std::vector<ViewController*>{};
}

PanGestureRecognizer* PageViewController::panGestureRecognizer() {
    loadViewIfNeeded();
    return pan_;
}

TapGestureRecognizer* PageViewController::tapGestureRecognizer() {
    loadViewIfNeeded();
    return tap_;
}

PageCurlView* PageViewController::curlView() const {
    return turn_ ? turn_->curl.data() : nullptr;
}

void PageViewController::loadView() {
    ViewController::loadView();
    view()->setClipsToBounds(true);
    auto* pan = new PanGestureRecognizer(this);
    pan->setMaximumNumberOfTouches(1);
    pan->addTarget(this, [this](GestureRecognizer* r) { onPan(r); });
    view()->addGestureRecognizer(pan);
    pan_ = pan;
    if (style_ == TransitionStyle::PageCurl) {
        auto* tap = new TapGestureRecognizer(this);
        tap->addTarget(this, [this](GestureRecognizer* r) { onTap(r); });
        view()->addGestureRecognizer(tap);
        tap_ = tap;
    }
    if (current_) {
        View* page = current_->view();
        page->setFrame(view()->bounds());
        page->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
        view()->addSubview(page);
    }
}

void PageViewController::viewDidLayoutSubviews() {
    if (!turn_ && current_ && current_->isViewLoaded()) {
        current_->view()->setFrame(view_->bounds());
    }
}

std::vector<ViewController*> PageViewController::childrenForAppearance() const {
    return turn_ || !current_ ? std::vector<ViewController*>{}
                              : std::vector<ViewController*>{current_.data()};
}

qreal PageViewController::extent() const {
    const QRectF b = view_ ? view_->bounds() : QRectF();
    return std::max<qreal>(1, orientation_ == NavigationOrientation::Horizontal ? b.width()
                                                                                : b.height());
}

ViewController* PageViewController::neighbour(NavigationDirection direction) const {
    if (!dataSource_ || !current_) {
        return nullptr;
    }
    auto* self = const_cast<PageViewController*>(this);
    return direction == NavigationDirection::Forward
               ? dataSource_->pageViewControllerViewControllerAfter(self, current_)
               : dataSource_->pageViewControllerViewControllerBefore(self, current_);
}

void PageViewController::setViewControllers(const std::vector<ViewController*>& controllers,
                                            NavigationDirection direction, bool animated,
                                            Completion completion) {
    if (controllers.empty() || !controllers.front()) {
        return;
    }
    if (turn_) {
        finishTurn(true, false);
    }
    ViewController* to = controllers.front();
    if (to == current_) {
        if (completion) {
            completion(true);
        }
        return;
    }
    if (!current_ || !isViewLoaded()) {
        // Nothing to turn from: the page simply shows.
        ViewController* old = current_;
        const bool shown = isViewLoaded() && isAppeared();
        if (old && shown) {
            old->beginAppearanceTransition(false, false);
        }
        addChildViewController(to);
        to->didMoveToParentViewController(this);
        current_ = to;
        if (isViewLoaded()) {
            if (shown) {
                to->beginAppearanceTransition(true, false);
            }
            View* page = to->view();
            page->setFrame(view_->bounds());
            page->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
            view_->addSubview(page);
            if (shown) {
                to->endAppearanceTransition();
            }
        }
        if (old) {
            if (old->isViewLoaded()) {
                old->view()->removeFromSuperview();
            }
            if (shown) {
                old->endAppearanceTransition();
            }
            old->willMoveToParentViewController(nullptr);
            old->removeFromParentViewController();
        }
        if (completion) {
            completion(true);
        }
        return;
    }
    beginTurn(to, direction, false);
    turn_->completion = std::move(completion);
    finishTurn(true, animated);
}

bool PageViewController::turnPage(NavigationDirection direction, bool animated) {
    if (turn_) {
        return false;
    }
    ViewController* to = neighbour(direction);
    if (!to || to == current_) {
        return false;
    }
    beginTurn(to, direction, true);
    finishTurn(true, animated);
    return true;
}

void PageViewController::beginTurn(ViewController* to, NavigationDirection direction, bool byUser) {
    auto turn = std::make_unique<Turn>();
    turn->from = current_;
    turn->to = to;
    turn->direction = direction;
    turn->byUser = byUser;
    turn->appearance = isAppeared();
    turn_ = std::move(turn);
    if (byUser && delegate_) {
        delegate_->pageViewControllerWillTransitionTo(this, {to});
    }
    addChildViewController(to);
    to->didMoveToParentViewController(this);
    View* fromView = current_->view();
    View* toView = to->view();
    toView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    toView->setFrame(view_->bounds());
    if (turn_->appearance) {
        current_->beginAppearanceTransition(false, true);
        to->beginAppearanceTransition(true, true);
    }
    const bool forward = direction == NavigationDirection::Forward;
    if (style_ == TransitionStyle::Scroll) {
        view_->addSubview(toView);
    } else if (forward) {
        // The old page lifts away and uncovers the new one underneath.
        view_->insertSubviewBelow(toView, fromView);
        auto* curl = new PageCurlView(view_->bounds());
        curl->setPage(snapshot(fromView));
        fromView->setHidden(true);
        view_->addSubview(curl);
        turn_->curl = curl;
    } else {
        // The new page comes back down over the old one.
        auto* curl = new PageCurlView(view_->bounds());
        curl->setPage(snapshot(toView));
        curl->setCurlProgress(1);
        view_->addSubview(curl);
        turn_->curl = curl;
    }
    updateTurn(0);
}

void PageViewController::updateTurn(qreal progress) {
    if (!turn_) {
        return;
    }
    progress = std::clamp<qreal>(progress, 0, 1);
    const bool forward = turn_->direction == NavigationDirection::Forward;
    if (style_ == TransitionStyle::Scroll) {
        const qreal step = extent() + spacing_;
        const qreal sign = forward ? 1 : -1;
        const QRectF b = view_->bounds();
        auto shifted = [&](qreal by) {
            return orientation_ == NavigationOrientation::Horizontal ? b.translated(by, 0)
                                                                     : b.translated(0, by);
        };
        if (turn_->from) {
            turn_->from->view()->setFrame(shifted(-sign * progress * step));
        }
        if (turn_->to) {
            turn_->to->view()->setFrame(shifted(sign * (1 - progress) * step));
        }
    } else if (turn_->curl) {
        turn_->curl->setCurlProgress(forward ? progress : 1 - progress);
    }
}

void PageViewController::finishTurn(bool complete, bool animated) {
    if (!turn_) {
        return;
    }
    if (!animated) {
        updateTurn(complete ? 1 : 0);
        endTurn(complete);
        return;
    }
    Turn* const running = turn_.get();
    const double duration = style_ == TransitionStyle::PageCurl ? kCurlDuration : kScrollDuration;
    View::animate(
        duration, 0, AnimationOptions::CurveEaseOut,
        [this, complete] { updateTurn(complete ? 1 : 0); },
        [this, running, complete, guard = QPointer<PageViewController>(this)](bool) {
            if (guard && turn_.get() == running) {
                endTurn(complete);
            }
        });
}

void PageViewController::endTurn(bool complete) {
    std::unique_ptr<Turn> turn = std::move(turn_);
    ViewController* from = turn->from;
    ViewController* to = turn->to;
    if (turn->curl) {
        turn->curl->removeFromSuperview();
    }
    ViewController* leaving = complete ? from : to;
    ViewController* staying = complete ? to : from;
    if (!complete && turn->appearance) {
        if (from) {
            from->beginAppearanceTransition(true, true);
        }
        if (to) {
            to->beginAppearanceTransition(false, true);
        }
    }
    if (leaving && leaving->isViewLoaded()) {
        leaving->view()->removeFromSuperview();
        leaving->view()->setHidden(false);
        leaving->view()->setFrame(view_->bounds());
    }
    if (staying && staying->isViewLoaded()) {
        staying->view()->setHidden(false);
        staying->view()->setFrame(view_->bounds());
        if (!staying->view()->isDescendantOfView(view_)) {
            view_->addSubview(staying->view());
        }
    }
    current_ = staying;
    if (turn->appearance) {
        if (leaving) {
            leaving->endAppearanceTransition();
        }
        if (staying) {
            staying->endAppearanceTransition();
        }
    }
    if (leaving) {
        leaving->willMoveToParentViewController(nullptr);
        leaving->removeFromParentViewController();
    }
    if (turn->byUser && delegate_) {
        delegate_->pageViewControllerDidFinishAnimating(
            this, true, from ? std::vector<ViewController*>{from} : std::vector<ViewController*>{},
            complete);
    }
    if (turn->completion) {
        turn->completion(true);
    }
}

void PageViewController::onPan(GestureRecognizer* recognizer) {
    auto* pan = static_cast<PanGestureRecognizer*>(recognizer);
    const bool horizontal = orientation_ == NavigationOrientation::Horizontal;
    const QPointF t = pan->translationInView(view_);
    const qreal along = horizontal ? t.x() : t.y();
    switch (pan->state()) {
    case GestureRecognizer::State::Began: {
        if (turn_) {
            return;
        }
        const NavigationDirection direction =
            along < 0 ? NavigationDirection::Forward : NavigationDirection::Reverse;
        ViewController* to = neighbour(direction);
        if (!to || to == current_) {
            return;
        }
        beginTurn(to, direction, true);
        updateTurn(std::abs(along) / extent());
        return;
    }
    case GestureRecognizer::State::Changed:
        if (turn_ && turn_->byUser) {
            const qreal sign = turn_->direction == NavigationDirection::Forward ? -1 : 1;
            updateTurn(std::max<qreal>(0, sign * along) / extent());
        }
        return;
    case GestureRecognizer::State::Ended:
    case GestureRecognizer::State::Cancelled: {
        if (!turn_ || !turn_->byUser) {
            return;
        }
        const qreal sign = turn_->direction == NavigationDirection::Forward ? -1 : 1;
        const QPointF v = pan->velocityInView(view_);
        const qreal velocity = sign * (horizontal ? v.x() : v.y());
        const qreal progress = std::max<qreal>(0, sign * along) / extent();
        const bool complete = pan->state() == GestureRecognizer::State::Ended &&
                              (progress > kTurnThreshold || velocity > kFlingVelocity);
        finishTurn(complete, true);
        return;
    }
    default:
        return;
    }
}

void PageViewController::onTap(GestureRecognizer* recognizer) {
    if (recognizer->state() != GestureRecognizer::State::Ended || turn_) {
        return;
    }
    const QPointF at = recognizer->locationInView(view_);
    const QRectF b = view_->bounds();
    const qreal position = orientation_ == NavigationOrientation::Horizontal
                               ? (at.x() - b.left()) / b.width()
                               : (at.y() - b.top()) / b.height();
    if (position < kTapZone) {
        turnPage(NavigationDirection::Reverse, true);
    } else if (position > 1 - kTapZone) {
        turnPage(NavigationDirection::Forward, true);
    }
}

} // namespace platform
