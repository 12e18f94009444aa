/*
 * Moves a refresh band between Stopped, Triggered and Loading by following a scroll view's offset.
 * Scene position changes lead to scrollViewDidScroll(), which compares the offset with a threshold
 * during a drag; a release while Triggered starts the refresh from there or from
 * panStateChanged(). Loading grows the top content inset by the band's height and stopAnimating()
 * writes the old value back. Both work from the inset read at construction, and adjusting_ keeps
 * their own changes from counting as a user's scroll.
 */
#include "platform/components/PullToRefresh.h"

#include "platform/views/ActivityIndicator.h"
#include "platform/views/GestureRecognizer.h"
#include "platform/views/Label.h"
#include "platform/views/PanGestureRecognizer.h"
#include "platform/views/ScrollView.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace platform {

PullToRefresh* PullToRefresh::addTo(ScrollView* scrollView, Action action) {
    if (!scrollView) {
        return nullptr;
    }
    if (auto* old = of(scrollView)) {
        // Ends a running refresh so that its grown inset is given back before the new control
        // reads it. Otherwise, with a resting inset of 0, the new control would record 60 as the
        // original.
        old->setShowsPullToRefresh(false);
        delete old;
    }
    auto* control = new PullToRefresh(scrollView);
    control->action_ = std::move(action);
    scrollView->addSubview(control);
    return control;
}

PullToRefresh* PullToRefresh::of(const ScrollView* scrollView) {
    if (!scrollView) {
        return nullptr;
    }
    for (View* sub : scrollView->subviews()) {
        if (auto* control = qobject_cast<PullToRefresh*>(sub)) {
            return control;
        }
    }
    return nullptr;
}

// The frame ends at y 0, so the band lies directly above the content. The top inset is read once,
// here, and the threshold, the growth and the restoring are worked out from it, so it needs its
// resting value before the control is added.
PullToRefresh::PullToRefresh(ScrollView* scrollView)
    : View(QRectF(0, -kHeight, scrollView->bounds().width(), kHeight))
    , scrollView_(scrollView)
    , originalTopInset_(scrollView->contentInset().top) {
    setAutoresizingMask(FlexibleWidth);
    titles_[State::Stopped] = QString::fromUtf8(kPullTitle);
    titles_[State::Triggered] = QString::fromUtf8(kReleaseTitle);
    titles_[State::Loading] = QString::fromUtf8(kLoadingTitle);
    auto* title = new Label();
    title->setFont(boldSystemFont(14));
    title->setTextAlignment(TextAlignment::Center);
    addSubview(title);
    titleLabel_ = title;
    auto* subtitle = new Label();
    subtitle->setFont(systemFont(12));
    subtitle->setTextAlignment(TextAlignment::Center);
    subtitle->setHidden(true);
    addSubview(subtitle);
    subtitleLabel_ = subtitle;
    auto* spinner = new ActivityIndicator(ActivityIndicator::Style::Gray);
    addSubview(spinner);
    spinner_ = spinner;
    setTextColor(textColor_);
    updateTexts();
    // Qt sends ItemScenePositionHasChanged only to items with this flag; without it itemChange()
    // would not hear of scrolling.
    setFlag(ItemSendsScenePositionChanges, true);
    if (auto* pan = scrollView->panGestureRecognizer()) {
        connect(pan, &GestureRecognizer::stateChanged, this, [this] { panStateChanged(); });
    }
}

PullToRefresh::~PullToRefresh() = default;

ScrollView* PullToRefresh::scrollView() const {
    return scrollView_;
}

Label* PullToRefresh::titleLabel() const {
    return titleLabel_;
}

QString PullToRefresh::titleForState(State state) const {
    const auto it = titles_.find(state);
    return it == titles_.end() ? QString() : it->second;
}

void PullToRefresh::setTitle(const QString& title, State state) {
    titles_[state] = title;
    updateTexts();
}

QString PullToRefresh::subtitle() const {
    return subtitleLabel_ ? subtitleLabel_->text() : QString();
}

void PullToRefresh::setSubtitle(const QString& subtitle) {
    if (subtitleLabel_) {
        subtitleLabel_->setText(subtitle);
        subtitleLabel_->setHidden(subtitle.isEmpty());
    }
    setNeedsLayout();
}

void PullToRefresh::setTextColor(const QColor& color) {
    textColor_ = color;
    if (titleLabel_) {
        titleLabel_->setTextColor(color);
    }
    if (subtitleLabel_) {
        subtitleLabel_->setTextColor(color);
    }
}

void PullToRefresh::setArrowColor(const QColor& color) {
    arrowColor_ = color;
    setNeedsDisplay();
}

void PullToRefresh::setShowsPullToRefresh(bool shows) {
    if (!shows && state_ == State::Loading) {
        stopAnimating();
    }
    setHidden(!shows);
}

void PullToRefresh::updateTexts() {
    if (titleLabel_) {
        titleLabel_->setText(titleForState(state_));
    }
    if (spinner_) {
        if (state_ == State::Loading) {
            spinner_->startAnimating();
        } else {
            spinner_->stopAnimating();
        }
    }
    setNeedsLayout();
    setNeedsDisplay();
}

void PullToRefresh::setState(State state) {
    // Each scroll step of a drag comes through here, so an unchanged state returns before texts
    // and layout are renewed.
    if (state == state_) {
        return;
    }
    state_ = state;
    updateTexts();
}

QVariant PullToRefresh::itemChange(GraphicsItemChange change, const QVariant& value) {
    if (change == ItemScenePositionHasChanged) {
        scrollViewDidScroll();
    }
    return View::itemChange(change, value);
}

void PullToRefresh::scrollViewDidScroll() {
    ScrollView* sv = scrollView_;
    if (!sv || adjusting_ || isHidden() || state_ == State::Loading) {
        return;
    }
    // With a resting inset of 20 the threshold is -(20 + 60) = -80. Dragging to -81 gives
    // Triggered; -80 itself, or pulling back, gives Stopped, so the user can still call the
    // refresh off.
    const qreal threshold = -(originalTopInset_ + kHeight);
    const qreal y = sv->contentOffset().y();
    if (sv->isDragging()) {
        setState(y < threshold ? State::Triggered : State::Stopped);
    } else if (state_ == State::Triggered) {
        triggerRefresh();
    }
}

// Catches a release that is not followed by a change of offset. If the scroll path has already
// started the refresh, the state is no longer Triggered and this returns, so one pull does not run
// the action twice.
void PullToRefresh::panStateChanged() {
    ScrollView* sv = scrollView_;
    if (!sv || isHidden() || state_ != State::Triggered) {
        return;
    }
    const auto state = sv->panGestureRecognizer()->state();
    if (state == GestureRecognizer::State::Ended || state == GestureRecognizer::State::Cancelled) {
        triggerRefresh();
    }
}

void PullToRefresh::startAnimating() {
    ScrollView* sv = scrollView_;
    if (!sv || state_ == State::Loading) {
        return;
    }
    setState(State::Loading);
    adjusting_ = true;
    EdgeInsets inset = sv->contentInset();
    // Built from the original inset, not the current one, so growth cannot add up. A resting 20
    // becomes 80 and the offset goes to -80, which shows the band just below the resting inset.
    inset.top = originalTopInset_ + kHeight;
    sv->setContentInset(inset);
    QPointF offset = sv->contentOffset();
    offset.setY(-inset.top);
    sv->setContentOffset(offset, true);
    adjusting_ = false;
}

void PullToRefresh::triggerRefresh() {
    if (state_ == State::Loading) {
        return;
    }
    // Loading comes before the action, so an action that finishes at once can call stopAnimating()
    // and have it take effect.
    startAnimating();
    if (action_) {
        // The copy keeps the running function object alive if the action calls setAction().
        const Action action = action_;
        action();
    }
}

void PullToRefresh::stopAnimating() {
    ScrollView* sv = scrollView_;
    if (state_ == State::Stopped) {
        return;
    }
    const bool wasLoading = state_ == State::Loading;
    setState(State::Stopped);
    if (!sv || !wasLoading) {
        return;
    }
    // The state is already Stopped, so the Loading check no longer shields scrollViewDidScroll();
    // without the flag, a change made here during a drag could set Triggered again.
    adjusting_ = true;
    EdgeInsets inset = sv->contentInset();
    inset.top = originalTopInset_;
    sv->setContentInset(inset);
    QPointF offset = sv->contentOffset();
    // With a resting inset of 0, an offset of -60 goes back to 0, while a user who has scrolled on
    // to 300 keeps that place.
    if (offset.y() < -originalTopInset_) {
        offset.setY(-originalTopInset_);
        sv->setContentOffset(offset, true);
    } else if (!sv->isDragging() && !sv->isDecelerating()) {
        // A quick answer comes while the scroll to the band that startAnimating() began has
        // not yet moved: it ends where it is, so the band never comes to rest in sight.
        sv->setContentOffset(offset, false);
    }
    adjusting_ = false;
}

void PullToRefresh::layoutSubviews() {
    const QRectF b = bounds();
    const bool hasSubtitle = subtitleLabel_ && !subtitleLabel_->isHidden();
    const qreal titleHeight = 20;
    const qreal subtitleHeight = hasSubtitle ? 16 : 0;
    // In a band 60 high, a lone title starts at (60 - 20) / 2 = 20. With a subtitle the start is
    // (60 - 20 - 16) / 2 = 12: title 12 to 32, subtitle 32 to 48.
    const qreal top = (b.height() - titleHeight - subtitleHeight) / 2;
    if (titleLabel_) {
        titleLabel_->setFrame(QRectF(b.left(), b.top() + top, b.width(), titleHeight));
    }
    if (subtitleLabel_) {
        subtitleLabel_->setFrame(
            QRectF(b.left(), b.top() + top + titleHeight, b.width(), subtitleHeight));
    }
    if (spinner_) {
        const QSizeF s = spinner_->bounds().size();
        spinner_->setFrame(QRectF(b.center().x() - 90 - s.width() / 2,
                                  b.center().y() - s.height() / 2, s.width(), s.height()));
    }
}

void PullToRefresh::draw(QPainter& painter, const QRectF&) {
    if (state_ == State::Loading) {
        return;
    }
    // The arrow points down while pulling and turns up once a release would refresh.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The origin is the point where layoutSubviews() centres the spinner, so the two swap in place
    // and the rotation turns the arrow about its own middle.
    painter.translate(bounds().center().x() - 90, bounds().center().y());
    if (state_ == State::Triggered) {
        painter.rotate(180);
    }
    painter.setPen(QPen(arrowColor_, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPointF(0, -12), QPointF(0, 12));
    QPainterPath head;
    head.moveTo(-6, 6);
    head.lineTo(0, 12);
    head.lineTo(6, 6);
    painter.drawPath(head);
    painter.restore();
}

} // namespace platform
