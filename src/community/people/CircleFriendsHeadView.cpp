/*
 * Builds a title row and a horizontally scrolling row of user cells, then collapses itself until
 * the owner opens it. The layout type decides the rest: a follow button in the title row, or a
 * second title row under the cells. The owner passes in the users, and the collection view then
 * asks this object for the count, cells and sizes, answered from the stored users and the layout
 * type. Taps go to the delegate, which the cells share.
 */
#include "community/people/CircleFriendsHeadView.h"

#include "community/people/UserButtonAttentionCell.h"
#include "community/people/UserButtonCell.h"
#include "data/RXUser.h"
#include "util/QEBConstants.h"

#include "platform/core/NotificationCenter.h"
#include "platform/views/Button.h"
#include "platform/views/FlowLayout.h"
#include "platform/views/Image.h"

namespace {

constexpr qreal kTitleHeight = 52;
constexpr qreal kTitleTop = 24;
constexpr qreal kTitleWidth = 120;
// 51.5 plus the line's 0.5 height ends exactly at 52, the bottom edge of a title row.
constexpr qreal kLineY = 51.5;
constexpr qreal kLineHeight = 0.5;
constexpr qreal kButtonWidth = 90;
constexpr qreal kButtonHeight = 36;
constexpr qreal kButtonTop = 10;

QColor grey(int level) {
    return QColor(level, level, level);
}

} // namespace

CircleFriendsHeadView::CircleFriendsHeadView(const QRectF& frame, const QString& topTitle,
                                             const QString& bottomTitle, int headViewType)
    : platform::View(frame)
    , headViewType_(headViewType) {
    const qreal w = frame.width();
    const qreal m = QEBConstants::singleCellHorizontalMargin();
    setBackgroundColor(grey(kBackgroundGrey));
    // The open height is kept because collapsing sets the container's own height to 0. Related
    // users give up 52 to the second title row: a frame 200 high leaves 148 for the user part,
    // while recommended users keep all 200.
    topViewContainerHeight_ =
        headViewType_ == RecommendUsers ? frame.height() : frame.height() - kTitleHeight;

    topViewContainer_ = new platform::View(QRectF(0, 0, w, topViewContainerHeight_));
    topViewContainer_->setBackgroundColor(Qt::transparent);
    addSubview(topViewContainer_);
    topLabel_ = titleLabel(topTitle);
    topViewContainer_->addSubview(topLabel_);
    topLineView_ = line(w);
    topViewContainer_->addSubview(topLineView_);

    // The cell row is a child of the top container, so this y counts from the container's top: the
    // title row plus two cell intervals.
    const qreal rowY = kTitleHeight + 2 * QEBConstants::cellInterval();
    QRectF rowFrame;
    if (headViewType_ == RelatedUsers) {
        bottomViewContainer_ = new platform::View(
            QRectF(topViewContainer_->frame().left(), topViewContainer_->frame().bottom(),
                   topViewContainer_->frame().width(), kTitleHeight));
        bottomLabel_ = titleLabel(bottomTitle);
        bottomViewContainer_->addSubview(bottomLabel_);
        bottomLineView_ = line(w);
        bottomViewContainer_->addSubview(bottomLineView_);
        addSubview(bottomViewContainer_);
        rowFrame = QRectF(0, rowY, w, UserButtonCell::defaultCellHeight());
    } else if (headViewType_ == RecommendUsers) {
        aKeyAttentionBtn_ = new platform::Button(
            platform::Button::Type::System,
            QRectF(w - m - kButtonWidth, kButtonTop, kButtonWidth, kButtonHeight));
        aKeyAttentionBtn_->setBackgroundColor(Qt::white);
        // A template image takes its colour from the button's tint, which is why a theme change
        // needs only a new tint and not another picture.
        aKeyAttentionBtn_->setBackgroundImage(
            platform::Image::named(QString::fromLatin1(kOneKeyImage))
                .withRenderingMode(platform::Image::RenderingMode::AlwaysTemplate));
        // The delegate is read when the tap arrives, so one set after construction is still
        // called, and a tap without a delegate does nothing.
        aKeyAttentionBtn_->addAction(
            [this](platform::Control*, platform::Event*) {
                if (delegate_) {
                    delegate_->circleFriendsHeadViewDidClickOneKeyAttentionBtn(aKeyAttentionBtn_);
                }
            },
            platform::Control::TouchUpInside);
        topViewContainer_->addSubview(aKeyAttentionBtn_);
        // The notification reports only later theme changes, so the first tint has to be applied
        // by hand. Just this layout registers, as the other has no button to tint.
        applyTint();
        platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(QEBAppThemeColorChangedNotification), nullptr,
            [this](const platform::Notification&) { applyTint(); }, this);
        rowFrame = QRectF(0, rowY, w, UserButtonAttentionCell::defaultCellHeight());
    }

    auto* layout = new platform::FlowLayout();
    layout->setScrollDirection(platform::FlowLayout::ScrollDirection::Horizontal);
    layout->setMinimumInteritemSpacing(m);
    layout->setMinimumLineSpacing(0);
    layout->setSectionInset(platform::EdgeInsets(0, m, 0, m));
    collectionView_ = new platform::CollectionView(rowFrame, layout);
    collectionView_->setBackgroundColor(Qt::transparent);
    collectionView_->setShowsHorizontalScrollIndicator(false);
    collectionView_->setShowsVerticalScrollIndicator(false);
    // Both cell classes share one identifier, so the class registered here decides what
    // cellForItem gets back. It has to match the layout type that also picks the row height and
    // the cell size.
    if (headViewType_ == RecommendUsers) {
        collectionView_->registerCellClass<UserButtonAttentionCell>(
            QString::fromLatin1(kCellIdentifier));
    } else {
        collectionView_->registerCellClass<UserButtonCell>(QString::fromLatin1(kCellIdentifier));
    }
    collectionView_->setDataSource(this);
    collectionView_->setDelegate(this);
    topViewContainer_->addSubview(collectionView_);

    // This must stay last: it resizes the containers created above, and for related users it uses
    // the bottom container without a null check.
    setShowTopViewContainer(false);
}

// The theme observer's closure holds this object, and the collection view was given it as data
// source and delegate. Both ties are cut here so that neither calls into a strip that is being
// destroyed. The collection view pointer is guarded and turns null if that view has gone first.
CircleFriendsHeadView::~CircleFriendsHeadView() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (collectionView_) {
        collectionView_->setDataSource(nullptr);
        collectionView_->setDelegate(nullptr);
    }
}

qreal CircleFriendsHeadView::titleHeight() {
    return kTitleHeight;
}

platform::Label* CircleFriendsHeadView::titleLabel(const QString& title) {
    auto* label = new platform::Label(QRectF(QEBConstants::singleCellHorizontalMargin(), kTitleTop,
                                             kTitleWidth, QEBConstants::labelFontLineHeight()));
    label->setText(title);
    label->setTextColor(grey(kTitleGrey));
    label->setTextAlignment(platform::TextAlignment::Left);
    label->setFont(platform::systemFont(QEBConstants::timelineFontSize()));
    label->setBackgroundColor(Qt::transparent);
    return label;
}

platform::View* CircleFriendsHeadView::line(qreal width) {
    const qreal m = QEBConstants::singleCellHorizontalMargin();
    auto* view = new platform::View(QRectF(m, kLineY, width - 2 * m, kLineHeight));
    view->setBackgroundColor(grey(kLineGrey));
    return view;
}

// The theme colour is read on each call, so the same method serves the first set-up and every
// later change.
void CircleFriendsHeadView::applyTint() {
    if (aKeyAttentionBtn_) {
        aKeyAttentionBtn_->setTintColor(QEBConstants::themeMainColor());
    }
}

// Works from the stored open height, so it can be called repeatedly in either direction. With
// related users and a frame first 200 high, opening gives a top part of 148, the second title at y
// 148 and a strip of 200. Collapsing gives 0, 0 and 52, so the second title stays visible. With
// recommended users the whole strip shrinks to 0.
void CircleFriendsHeadView::setShowTopViewContainer(bool show) {
    showTopViewContainer_ = show;
    QRectF top = topViewContainer_->frame();
    top.setHeight(show ? topViewContainerHeight_ : 0);
    topViewContainer_->setFrame(top);
    topViewContainer_->setHidden(!show);
    QRectF strip = frame();
    if (headViewType_ == RecommendUsers) {
        strip.setHeight(show ? topViewContainerHeight_ : 0);
    } else if (headViewType_ == RelatedUsers) {
        strip.setHeight(show ? topViewContainerHeight_ + kTitleHeight : kTitleHeight);
        QRectF bottom = bottomViewContainer_->frame();
        bottom.moveTop(show ? top.bottom() : 0);
        bottomViewContainer_->setFrame(bottom);
    } else {
        // For another layout type the top part is still resized and hidden, but the strip keeps
        // its frame.
        return;
    }
    setFrame(strip);
}

// Only the row's content changes here. The strip stays open or collapsed as it was, so the owner
// decides separately whether an empty list should be shown.
void CircleFriendsHeadView::resetTimeLineRecommendUsers(
    std::vector<std::shared_ptr<RXUser>> users) {
    userArray_ = std::move(users);
    collectionView_->reloadData();
}

int CircleFriendsHeadView::numberOfItems(platform::CollectionView*, int) {
    const int count = int(userArray_.size());
    // The extra cell appears only when there are more users than fit: 6 users give 6 cells, while
    // 7 or 20 give 7.
    return count > kShowUsersCount ? kShowUsersCount + 1 : count;
}

platform::CollectionViewCell*
CircleFriendsHeadView::cellForItem(platform::CollectionView* collectionView,
                                   const platform::IndexPath& indexPath) {
    platform::CollectionViewCell* cell =
        collectionView->dequeueReusableCell(QString::fromLatin1(kCellIdentifier), indexPath);
    if (auto* userCell = qobject_cast<UserButtonCell*>(cell)) {
        const int item = indexPath.item();
        // Item 6, the extra cell, gets a null user, as does an index past the array. The user is
        // set in both cases, so a reused cell does not keep the one it showed before.
        userCell->setUser(item < kShowUsersCount && item < int(userArray_.size())
                              ? userArray_.at(item)
                              : nullptr);
        // Cells receive the delegate current at this moment. Changing it later does not reach
        // cells already handed out until they are asked for again, for example by a reload.
        userCell->setDelegate(delegate_);
    }
    return cell;
}

// The heights match those used for the row's frame in the constructor, so the two must change
// together. An unknown layout type yields an empty size.
QSizeF CircleFriendsHeadView::cellSize() const {
    switch (headViewType_) {
    case RecommendUsers:
        return QSizeF(UserButtonAttentionCell::defaultCellWidth(),
                      UserButtonAttentionCell::defaultCellHeight());
    case RelatedUsers:
        return QSizeF(UserButtonCell::defaultCellWidth(), UserButtonCell::defaultCellHeight());
    default:
        return QSizeF();
    }
}

std::optional<QSizeF> CircleFriendsHeadView::sizeForItem(platform::CollectionView*,
                                                         platform::CollectionViewLayout*,
                                                         const platform::IndexPath&) {
    return cellSize();
}
