#pragma once
// The infinite-scrolling control of a scroll view (table and collection views included): a band
// below the content with a spinner that runs the action for the next page when the user scrolls
// to the end; stopAnimating() readies it for the next time, and the no-more-data state shows a
// text instead and never triggers.
//
// It follows the scroll view's offset by itself (no delegate needed) and moves below the content
// as the content size changes. It belongs to the scroll view as a subview; the action runs on the
// main thread.

#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <functional>

namespace platform {

class ActivityIndicator;
class Label;
class ScrollView;

class InfiniteScroll : public View {
    Q_OBJECT

public:
    enum class State { Stopped, Triggered, Loading, NoMoreData };
    using Action = std::function<void()>;

    static constexpr qreal kHeight = 60;
    static constexpr const char* kNoMoreDataTitle = "没有更多了";

    // Adds the control to `scrollView` (replacing one added before), grows the bottom inset by
    // its height, and answers it.
    static InfiniteScroll* addTo(ScrollView* scrollView, Action action);
    // The control added to `scrollView`, or nullptr.
    static InfiniteScroll* of(const ScrollView* scrollView);

    ~InfiniteScroll() override;

    State state() const { return state_; }
    ScrollView* scrollView() const;
    void setAction(Action action) { action_ = std::move(action); }

    // Hidden, it neither shows nor triggers and gives the bottom inset back.
    bool showsInfiniteScrolling() const { return !isHidden(); }
    void setShowsInfiniteScrolling(bool shows);

    QString noMoreDataTitle() const;
    void setNoMoreDataTitle(const QString& title);
    QColor textColor() const;
    void setTextColor(const QColor& color);

    // Shows the spinner without running the action.
    void startAnimating();
    // startAnimating() and the action.
    void triggerInfiniteScrolling();
    // Back to stopped (not from no-more-data), ready to trigger again.
    void stopAnimating();
    // Stops and shows the no-more-data text; resetNoMoreData() makes it trigger again.
    void setNoMoreData();
    void resetNoMoreData();

    // Places the band under the content (done on every scroll; call after changing the content
    // size without scrolling).
    void updatePosition();

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void layoutSubviews() override;

private:
    explicit InfiniteScroll(ScrollView* scrollView);
    void scrollViewDidScroll();
    void panStateChanged();
    void setState(State state);
    void setInsetShown(bool shown);

    QPointer<ScrollView> scrollView_;
    Action action_;
    State state_ = State::Stopped;
    bool insetAdded_ = false;
    QPointer<Label> label_;
    QPointer<ActivityIndicator> spinner_;
    bool adjusting_ = false;
};

} // namespace platform
