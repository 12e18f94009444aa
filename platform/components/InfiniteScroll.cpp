/*
 * Turns movement of the scroll view into requests for the next page. Scrolling shifts the band's
 * scene position, and that notice leads to a check of the offset against the end of the content.
 * Past the end, a drag only arms the control and the end of the pan fires it, while a scroll
 * without a drag fires at once. Inset and frame changes made here raise a shared flag so that they
 * are not taken for scrolling. Whoever loads the page has to report back with stopAnimating() or
 * setNoMoreData(), since the loading state blocks further triggers.
 */
#include "platform/components/InfiniteScroll.h"

#include "platform/views/ActivityIndicator.h"
#include "platform/views/GestureRecognizer.h"
#include "platform/views/Label.h"
#include "platform/views/PanGestureRecognizer.h"
#include "platform/views/ScrollView.h"

namespace platform {

InfiniteScroll* InfiniteScroll::addTo(ScrollView* scrollView, Action action) {
    if (!scrollView) {
        return nullptr;
    }
    if (auto* old = of(scrollView)) {
        // Hiding the old control first takes its 60 points off the bottom inset; deleting it alone
        // would leave them there, and the new control would bring the total to 120.
        old->setShowsInfiniteScrolling(false);
        delete old;
    }
    auto* control = new InfiniteScroll(scrollView);
    control->action_ = std::move(action);
    scrollView->addSubview(control);
    control->setInsetShown(true);
    control->updatePosition();
    return control;
}

InfiniteScroll* InfiniteScroll::of(const ScrollView* scrollView) {
    if (!scrollView) {
        return nullptr;
    }
    for (View* sub : scrollView->subviews()) {
        if (auto* control = qobject_cast<InfiniteScroll*>(sub)) {
            return control;
        }
    }
    return nullptr;
}

InfiniteScroll::InfiniteScroll(ScrollView* scrollView)
    : View(QRectF(0, 0, scrollView->bounds().width(), kHeight))
    , scrollView_(scrollView) {
    setAutoresizingMask(FlexibleWidth);
    auto* label = new Label();
    label->setFont(systemFont(14));
    label->setTextColor(QColor(128, 128, 128));
    label->setTextAlignment(TextAlignment::Center);
    label->setText(QString::fromUtf8(kNoMoreDataTitle));
    label->setHidden(true);
    addSubview(label);
    label_ = label;
    auto* spinner = new ActivityIndicator(ActivityIndicator::Style::Gray);
    addSubview(spinner);
    spinner_ = spinner;
    // Qt reports scene position changes only to items with this flag; without it itemChange()
    // would never hear of a scroll.
    setFlag(ItemSendsScenePositionChanges, true);
    if (auto* pan = scrollView->panGestureRecognizer()) {
        connect(pan, &GestureRecognizer::stateChanged, this, [this] { panStateChanged(); });
    }
}

InfiniteScroll::~InfiniteScroll() = default;

ScrollView* InfiniteScroll::scrollView() const {
    return scrollView_;
}

// Adds or takes off only the control's own share, so a bottom inset of 20 becomes 80 and later 20
// again, and changes made by others in between survive. insetAdded_ keeps repeated calls from
// counting twice.
void InfiniteScroll::setInsetShown(bool shown) {
    ScrollView* sv = scrollView_;
    if (!sv || shown == insetAdded_) {
        return;
    }
    adjusting_ = true;
    EdgeInsets inset = sv->contentInset();
    inset.bottom += shown ? kHeight : -kHeight;
    sv->setContentInset(inset);
    adjusting_ = false;
    insetAdded_ = shown;
}

void InfiniteScroll::setShowsInfiniteScrolling(bool shows) {
    if (!shows && state_ == State::Loading) {
        // Leaves the loading state while hiding, or the control would still refuse to trigger once
        // shown again. The no-more-data state is kept.
        stopAnimating();
    }
    setHidden(!shows);
    setInsetShown(shows);
}

QString InfiniteScroll::noMoreDataTitle() const {
    return label_ ? label_->text() : QString();
}

void InfiniteScroll::setNoMoreDataTitle(const QString& title) {
    if (label_) {
        label_->setText(title);
    }
}

QColor InfiniteScroll::textColor() const {
    return label_ ? label_->textColor() : QColor();
}

void InfiniteScroll::setTextColor(const QColor& color) {
    if (label_) {
        label_->setTextColor(color);
    }
}

void InfiniteScroll::setState(State state) {
    if (state == state_) {
        return;
    }
    state_ = state;
    if (spinner_) {
        if (state == State::Loading) {
            spinner_->startAnimating();
        } else {
            spinner_->stopAnimating();
        }
    }
    if (label_) {
        label_->setHidden(state != State::NoMoreData);
    }
}

void InfiniteScroll::updatePosition() {
    ScrollView* sv = scrollView_;
    if (!sv) {
        return;
    }
    const QRectF wanted(0, sv->contentSize().height(), sv->bounds().width(), kHeight);
    if (frame() != wanted) {
        // Moving the band raises the same position notice as a scroll; the flag stops
        // scrollViewDidScroll() from being entered again from here.
        adjusting_ = true;
        setFrame(wanted);
        adjusting_ = false;
    }
}

QVariant InfiniteScroll::itemChange(GraphicsItemChange change, const QVariant& value) {
    if (change == ItemScenePositionHasChanged) {
        scrollViewDidScroll();
    }
    return View::itemChange(change, value);
}

void InfiniteScroll::scrollViewDidScroll() {
    ScrollView* sv = scrollView_;
    if (!sv || adjusting_ || isHidden()) {
        return;
    }
    // Done before the state check, so the band keeps following the content while loading or with
    // no more data.
    updatePosition();
    if (state_ == State::Loading || state_ == State::NoMoreData) {
        return;
    }
    // A content shorter than the view never pages on: there is nothing further to reveal.
    const qreal threshold = sv->contentSize().height() - sv->bounds().height();
    // With content 1000 high in a view of 600 the threshold is 400: an offset of 400 stays
    // stopped, 401 triggers. Dragging back to 400 before letting go disarms a triggered control.
    const qreal y = sv->contentOffset().y();
    if (threshold <= 0 || y <= threshold) {
        setState(State::Stopped);
        return;
    }
    if (sv->isDragging()) {
        setState(State::Triggered);
    } else {
        triggerInfiniteScrolling();
    }
}

// Fires a control armed during the drag once the finger is gone; a cancelled pan counts like an
// ended one.
void InfiniteScroll::panStateChanged() {
    ScrollView* sv = scrollView_;
    if (!sv || isHidden() || state_ != State::Triggered) {
        return;
    }
    const auto state = sv->panGestureRecognizer()->state();
    if (state == GestureRecognizer::State::Ended || state == GestureRecognizer::State::Cancelled) {
        triggerInfiniteScrolling();
    }
}

void InfiniteScroll::startAnimating() {
    if (state_ == State::NoMoreData) {
        return;
    }
    setState(State::Loading);
}

void InfiniteScroll::triggerInfiniteScrolling() {
    if (state_ == State::Loading || state_ == State::NoMoreData) {
        return;
    }
    // Loading is set before the action runs, so a nested trigger returns early and an action that
    // finishes at once can call stopAnimating() with effect.
    startAnimating();
    if (action_) {
        // Runs a copy, because the action may replace itself through setAction() or delete this
        // control; no member is touched after the call.
        const Action action = action_;
        action();
    }
}

// Call it after the new content size is set, so that the band lands below the new page. The offset
// is not checked here, so the next trigger waits for further scrolling or a direct call.
void InfiniteScroll::stopAnimating() {
    if (state_ != State::NoMoreData) {
        setState(State::Stopped);
    }
    updatePosition();
}

void InfiniteScroll::setNoMoreData() {
    setState(State::NoMoreData);
    updatePosition();
}

void InfiniteScroll::resetNoMoreData() {
    if (state_ == State::NoMoreData) {
        setState(State::Stopped);
    }
}

void InfiniteScroll::layoutSubviews() {
    const QRectF b = bounds();
    if (label_) {
        label_->setFrame(b);
    }
    if (spinner_) {
        const QSizeF s = spinner_->bounds().size();
        spinner_->setFrame(QRectF(b.center().x() - s.width() / 2, b.center().y() - s.height() / 2,
                                  s.width(), s.height()));
    }
}

} // namespace platform
