#pragma once
// A collection cell that the user drags to the left to reveal a red "删除" button under its
// right end (the basement). Only one cell in the app shows its basement at a time: when a cell
// starts moving, every other cell closes. The delegate decides what a tap on the button does.
//
// Subclasses add their views to contentView() as usual; at set-up and at every layout the cell
// moves them, with their layout rules, into qpz_contentView(), which slides inside a
// horizontal scroll view while the basement stays under the right edge.

#include "platform/views/Button.h"
#include "platform/views/CollectionViewCell.h"
#include "platform/views/GestureRecognizer.h"
#include "platform/views/PanGestureRecognizer.h"
#include "platform/views/ScrollView.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>

namespace platform {
struct Notification;
} // namespace platform

class QPZSwipableCollectionViewCell;

class QPZSwipableCollectionViewCellDelegate {
public:
    virtual ~QPZSwipableCollectionViewCellDelegate() = default;
    virtual void qpzSwipableCollectionViewCell(QPZSwipableCollectionViewCell* cell,
                                               platform::Button* onDeleteButtonTapped) = 0;
};

class QPZSwipableCollectionViewCell : public platform::CollectionViewCell,
                                      public platform::ScrollViewDelegate,
                                      public platform::GestureRecognizerDelegate {
    Q_OBJECT

public:
    // Every living cell observes it; "qv_folian_QPZExceptViewKey" names the one cell to leave
    // open.
    static constexpr const char* kNeedCloseBasementNotification =
        "qv_folian_QPZNeedCloseBasementNotification";
    static constexpr const char* kExceptViewKey = "qv_folian_QPZExceptViewKey";
    static constexpr const char* kDeleteTitle = "删除";

    explicit QPZSwipableCollectionViewCell(const QRectF& frame = QRectF());

    // Closes every open basement but that of `cell` (nullptr: every one).
    static void qpz_hideAllBasementsExcept(QPZSwipableCollectionViewCell* cell);

    QPZSwipableCollectionViewCellDelegate* qpz_delegate() const { return delegate_.get(); }
    // Not owned.
    void setQpz_delegate(QPZSwipableCollectionViewCellDelegate* delegate) {
        delegate_.reset(delegate);
    }
    // The moving content.
    platform::View* qpz_contentView() const { return qpz_contentView_; }
    void setQpz_contentView(platform::View* view);
    bool qpz_showingBasement() const { return qpz_showingBasement_; }
    void setQpz_showingBasement(bool showing) { qpz_showingBasement_ = showing; }
    bool qpz_isShowingBasementView() const { return qpz_showingBasement_; }
    // The delete button.
    platform::Button* qpz_basementView() const { return qpz_basementView_; }
    platform::ScrollView* qpz_scrollView() const { return qpz_scrollView_; }
    platform::PanGestureRecognizer* qpz_panGesture() const { return qpz_panGesture_; }
    qreal qpz_basementWidth() const { return qpz_basementWidth_; }
    qreal qpz_swipeMinWidth() const { return qpz_swipeMinWidth_; }

    void qpz_needCloseBasement(const platform::Notification& notification);
    void qpz_handlePanGesture(platform::PanGestureRecognizer* recognizer);
    void userPressedDeleteButton(platform::Button* button);

    void prepareForReuse() override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    platform::View* hitTest(const QPointF& point, platform::Event* event) override;
    // The cell's pan only while the cell is not selected and the drag is more horizontal than
    // vertical; any other recogniser as the base view answers.
    bool gestureRecognizerShouldBegin(platform::GestureRecognizer* recognizer) override;
    void scrollViewDidScroll(platform::ScrollView* scrollView) override;

protected:
    void layoutSubviews() override;

private:
    void _qpz_initialize();
    void _qpz_moveContentViewSubViews();
    void _qpz_hideBasement();
    void applyContentBackground(bool clear);

    QPointer<platform::ScrollView> qpz_scrollView_;
    QPointer<platform::PanGestureRecognizer> qpz_panGesture_;
    qreal qpz_basementWidth_ = 0;
    qreal qpz_swipeMinWidth_ = 0;
    qreal qpz_offset_when_pan_begin_ = 0;
    bool qpz_showingBasement_ = false;
    platform::WeakDelegate<QPZSwipableCollectionViewCellDelegate> delegate_;
    QPointer<platform::Button> qpz_basementView_;
    QPointer<platform::View> qpz_contentView_;
};
