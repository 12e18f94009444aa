#pragma once
// A vertical ticker of headlines, one 44-point row in view: every 4 s the next headline moves
// up, the first again after the last. Its timer runs in the default run-loop mode only, so no
// step happens while a list is dragged or gliding; a step that fell due then comes when it
// ends. Two rows take turns; after each step they swap and the strip jumps back to the top.
// The ticker stops when it leaves its superview and starts again on a different list.

#include "platform/views/ScrollView.h"
#include "platform/views/View.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <array>
#include <memory>

class QEBHeadLineView;
class ToB_LHeadLine;

namespace platform {
class Timer;
}

class QEBHeadLineScrollView : public platform::View, public platform::ScrollViewDelegate {
    Q_OBJECT

public:
    using HeadLines = QList<std::shared_ptr<ToB_LHeadLine>>;

    static constexpr double kRowHeight = 44;
    static constexpr qint64 kStepIntervalMs = 4000;

    explicit QEBHeadLineScrollView(const QRectF& frame = QRectF());
    ~QEBHeadLineScrollView() override;

    const HeadLines& items() const { return items_; }
    // A list equal to the one kept (element by element) changes nothing.
    void setItems(const HeadLines& items);
    const std::shared_ptr<ToB_LHeadLine>& currentItem() const { return currentItem_; }

    platform::ScrollView* scrollView() const { return scrollView_; }
    const std::shared_ptr<platform::Timer>& scrollTimer() const { return scrollTimer_; }
    // Slot 0 is the row in view, slot 1 the row below it.
    QEBHeadLineView* lineView(int slot) const;

    // ScrollViewDelegate
    void scrollViewDidEndScrollingAnimation(platform::ScrollView* scrollView) override;

protected:
    void layoutSubviews() override;
    void willMoveToSuperview(platform::View* newSuperview) override;

private:
    void setupScrollView();
    void setupScrollTimer();
    void scrollTimerFired();
    void placeRows();

    std::array<QPointer<QEBHeadLineView>, 2> lineViews_;
    HeadLines items_;
    bool hasItems_ = false;
    QPointer<platform::ScrollView> scrollView_;
    std::shared_ptr<platform::Timer> scrollTimer_;
    std::shared_ptr<ToB_LHeadLine> currentItem_;
};
