/*
 * Slides a cell's content aside to uncover a delete button, using the content offset of an inner
 * scroll view as the measure of how far it is open. The cell's own pan sets that offset while the
 * finger moves and picks the open or closed position when it lifts. scrollViewDidScroll() follows
 * the offset, keeping the button in place and resetting the open state once the offset is back at
 * 0. Cells close one another through a notification that carries the cell to spare.
 */
#include "ui/QPZSwipableCollectionViewCell.h"

#include "platform/components/LayoutConstraint.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Button.h"
#include "platform/views/PanGestureRecognizer.h"

#include <cmath>

namespace {

constexpr qreal kBasementWidth = 60;
constexpr qreal kSwipeMinWidth = 40.2;
const QColor kSystemRed(255, 59, 48);

QString closeNotificationName() {
    return QString::fromLatin1(QPZSwipableCollectionViewCell::kNeedCloseBasementNotification);
}

} // namespace

QPZSwipableCollectionViewCell::QPZSwipableCollectionViewCell(const QRectF& frame)
    : CollectionViewCell(frame) {
    _qpz_initialize();
}

void QPZSwipableCollectionViewCell::_qpz_initialize() {
    qpz_basementWidth_ = kBasementWidth;
    qpz_swipeMinWidth_ = kSwipeMinWidth;

    auto* scroll = new platform::ScrollView(QRectF());
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->setShowsVerticalScrollIndicator(false);
    scroll->setDelegate(this);
    // Scrolling stays off while the cell is closed, so the cell's own pan does the opening; it is
    // turned on once the basement is open.
    scroll->setScrollEnabled(false);
    qpz_scrollView_ = scroll;

    auto* basement = new platform::Button(platform::Button::Type::Custom);
    basement->setBackgroundColor(kSystemRed);
    basement->setTitle(QString::fromUtf8(kDeleteTitle), platform::Control::StateNormal);
    basement->setTitleColor(Qt::white, platform::Control::StateNormal);
    basement->addTarget(this, &QPZSwipableCollectionViewCell::userPressedDeleteButton,
                        platform::Control::TouchUpInside);
    // Added before the content, so that the content lies over the button until it slides away.
    scroll->addSubview(basement);
    qpz_basementView_ = basement;

    auto* content = new platform::View();
    content->setBackgroundColor(Qt::transparent);
    scroll->addSubview(content);
    qpz_contentView_ = content;

    auto* pan = new platform::PanGestureRecognizer();
    pan->addTarget(this, &QPZSwipableCollectionViewCell::qpz_handlePanGesture);
    pan->setDelegate(this);
    pan->setMinimumNumberOfTouches(1);
    contentView()->addGestureRecognizer(pan);
    qpz_panGesture_ = pan;

    platform::NotificationCenter::defaultCenter().addObserver(
        closeNotificationName(), nullptr,
        [this](const platform::Notification& notification) { qpz_needCloseBasement(notification); },
        this);

    // This also puts the scroll view into contentView(); up to here it has no parent.
    _qpz_moveContentViewSubViews();
    _qpz_hideBasement();
}

void QPZSwipableCollectionViewCell::setQpz_contentView(platform::View* view) {
    if (view == qpz_contentView_) {
        return;
    }
    if (qpz_contentView_) {
        // The earlier content is taken out of the view tree but not deleted here.
        qpz_contentView_->removeFromSuperview();
    }
    qpz_contentView_ = view;
    if (view && qpz_scrollView_) {
        qpz_scrollView_->addSubview(view);
    }
}

void QPZSwipableCollectionViewCell::_qpz_moveContentViewSubViews() {
    platform::View* platformContent = contentView();
    // The views are gathered first, because moving them changes the list of subviews. On later
    // layouts just the views added since the last move are found here, often none.
    std::vector<platform::View*> moving;
    for (platform::View* view : platformContent->subviews()) {
        if (view != qpz_scrollView_) {
            moving.push_back(view);
        }
    }
    if (!moving.empty() && qpz_contentView_) {
        // Each view keeps its rules; those that named the platform content view now name the
        // moving content.
        const auto retarget = [&](QPointer<platform::View>& item) {
            if (item == platformContent) {
                item = qpz_contentView_.data();
            }
        };
        // The rules are copied and retargeted before the move and put back after it. rules[i]
        // belongs to moving[i], so both lists must keep the same order.
        std::vector<std::vector<platform::LayoutConstraint>> rules;
        for (platform::View* view : moving) {
            std::vector<platform::LayoutConstraint> own =
                platform::LayoutConstraint::constraintsOf(*view);
            for (platform::LayoutConstraint& rule : own) {
                retarget(rule.firstItem);
                retarget(rule.secondItem);
            }
            rules.push_back(std::move(own));
        }
        for (platform::View* view : moving) {
            qpz_contentView_->addSubview(view);
        }
        for (size_t i = 0; i < moving.size(); ++i) {
            if (!rules[i].empty()) {
                platform::LayoutConstraint::removeConstraints(*moving[i]);
                platform::LayoutConstraint::addConstraints(*moving[i], rules[i]);
            }
        }
        platform::LayoutConstraint::layoutSubviews(*qpz_contentView_);
    }
    if (qpz_scrollView_) {
        platformContent->addSubview(qpz_scrollView_);
    }
    applyContentBackground(isSelected() || isHighlighted());
}

void QPZSwipableCollectionViewCell::applyContentBackground(bool clear) {
    if (!qpz_contentView_) {
        return;
    }
    const platform::View* background = backgroundView();
    // Transparent lets what lies behind the content show while the cell is selected or
    // highlighted. Otherwise the content takes the background view's colour, or an invalid colour
    // when there is no background view.
    qpz_contentView_->setBackgroundColor(
        clear ? QColor(Qt::transparent) : (background ? background->backgroundColor() : QColor()));
}

void QPZSwipableCollectionViewCell::_qpz_hideBasement() {
    qpz_scrollView_->setScrollEnabled(false);
    qpz_basementView_->setHidden(true);
    qpz_showingBasement_ = false;
}

void QPZSwipableCollectionViewCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    _qpz_moveContentViewSubViews();
    const qreal w = bounds().width();
    const qreal h = bounds().height();
    qpz_scrollView_->setFrame(QRectF(0, 0, w, h));
    qpz_scrollView_->setContentSize(QSizeF(w, h));
    // The content is no wider than the cell, so the right inset is what gives the scroll view room
    // to rest at an offset of 60, with the button uncovered.
    qpz_scrollView_->setContentInset(platform::EdgeInsets(0, 0, 0, qpz_basementWidth_));
    qpz_basementView_->setFrame(QRectF(w - qpz_basementWidth_, 0, qpz_basementWidth_, h));
    qpz_contentView_->setFrame(QRectF(0, 0, w, h));
    platform::LayoutConstraint::layoutSubviews(*qpz_contentView_);
}

bool QPZSwipableCollectionViewCell::gestureRecognizerShouldBegin(
    platform::GestureRecognizer* recognizer) {
    if (recognizer == qpz_panGesture_) {
        if (isSelected()) {
            return false;
        }
        const QPointF translation = qpz_panGesture_->translationInView(this);
        // The comparison is strict: a drag of (12, 5) starts the pan, while (5, 5) does not.
        return std::abs(translation.x()) > std::abs(translation.y());
    }
    return CollectionViewCell::gestureRecognizerShouldBegin(recognizer);
}

void QPZSwipableCollectionViewCell::qpz_handlePanGesture(
    platform::PanGestureRecognizer* recognizer) {
    using State = platform::GestureRecognizer::State;
    switch (recognizer->state()) {
    case State::Began:
        // The drag is measured from this offset, so it can start from an open cell as well as from
        // a closed one.
        qpz_offset_when_pan_begin_ = qpz_scrollView_->contentOffset().x();
        break;
    case State::Changed: {
        // A drag to the left has a negative translation: from 0, a move of -30 gives an offset of
        // 30; from 60, a move of 25 to the right gives 35. Offsets below 0 are cut to 0, so the
        // content cannot be pulled to the right of its place.
        const qreal x = qpz_offset_when_pan_begin_ - recognizer->translationInView(this).x();
        qpz_scrollView_->setContentOffset(QPointF(std::max<qreal>(0, x), 0), false);
        // Sent with every change of the drag, sparing this cell, so others close as soon as this
        // one moves.
        qpz_hideAllBasementsExcept(this);
        break;
    }
    case State::Ended:
        // The threshold is the minimum width rounded up as a single-precision number: 41.
        if (qpz_scrollView_->contentOffset().x() >= std::ceil(float(qpz_swipeMinWidth_))) {
            qpz_scrollView_->setContentOffset(QPointF(qpz_basementWidth_, 0), true);
            qpz_scrollView_->setScrollEnabled(true);
            qpz_showingBasement_ = true;
        } else {
            // The open state is not touched here; scrollViewDidScroll() resets it when the offset
            // gets to 0.
            qpz_scrollView_->setContentOffset(QPointF(0, 0), true);
        }
        break;
    case State::Cancelled:
    case State::Failed:
        qpz_scrollView_->setContentOffset(QPointF(0, 0), true);
        break;
    case State::Possible:
        break;
    }
}

void QPZSwipableCollectionViewCell::scrollViewDidScroll(platform::ScrollView* scrollView) {
    const qreal x = scrollView->contentOffset().x();
    if (x <= 0) {
        _qpz_hideBasement();
        return;
    }
    const qreal w = bounds().width();
    qpz_basementView_->setHidden(false);
    // Adding the offset cancels the scrolling, so the button stands still at the right edge. In a
    // cell 320 wide at offset 20 it lies at 280 in the scroll view's content, which is 260 on
    // screen; the content ends at 300 there, so 20 points of the button are uncovered.
    qpz_basementView_->setFrame(
        QRectF(x + w - qpz_basementWidth_, 0, qpz_basementWidth_, bounds().height()));
}

void QPZSwipableCollectionViewCell::qpz_hideAllBasementsExcept(
    QPZSwipableCollectionViewCell* cell) {
    QVariantMap info;
    if (cell) {
        // Stored as QObject*, the same type the receiver reads back; the two must stay in step for
        // the comparison with the cell to work.
        info.insert(QString::fromLatin1(kExceptViewKey), QVariant::fromValue<QObject*>(cell));
    }
    platform::NotificationCenter::defaultCenter().post(closeNotificationName(), nullptr, info);
}

void QPZSwipableCollectionViewCell::qpz_needCloseBasement(
    const platform::Notification& notification) {
    const QVariant except = notification.userInfo.value(QString::fromLatin1(kExceptViewKey));
    // Without the key the variant is invalid and no cell is spared.
    if (except.isValid() && except.value<QObject*>() == this) {
        return;
    }
    qpz_scrollView_->setContentOffset(QPointF(0, 0), true);
}

void QPZSwipableCollectionViewCell::userPressedDeleteButton(platform::Button* button) {
    // The tap is just passed on: the cell neither closes nor removes itself, and without a
    // delegate nothing happens.
    if (auto* delegate = delegate_.get()) {
        delegate->qpzSwipableCollectionViewCell(this, button);
    }
}

platform::View* QPZSwipableCollectionViewCell::hitTest(const QPointF& point,
                                                       platform::Event* event) {
    // The pan is attached to contentView(), so a touch on the bare moving content is reported as a
    // touch there. Hits on the button or on views inside the content are returned unchanged, which
    // keeps them working.
    platform::View* hit = CollectionViewCell::hitTest(point, event);
    // The cell's own recognisers and the collection's selection see touches on the content.
    return hit == qpz_contentView_ ? contentView() : hit;
}

void QPZSwipableCollectionViewCell::setSelected(bool selected) {
    if (selected == isSelected()) {
        return;
    }
    applyContentBackground(selected);
    CollectionViewCell::setSelected(selected);
}

void QPZSwipableCollectionViewCell::setHighlighted(bool highlighted) {
    if (highlighted == isHighlighted()) {
        return;
    }
    applyContentBackground(highlighted);
    CollectionViewCell::setHighlighted(highlighted);
}

void QPZSwipableCollectionViewCell::prepareForReuse() {
    CollectionViewCell::prepareForReuse();
    // A recycled cell must start closed. The basement is hidden directly and the offset reset
    // without animation, so the next item does not appear with a cell still sliding shut.
    _qpz_hideBasement();
    qpz_scrollView_->setContentOffset(QPointF(0, 0), false);
}
