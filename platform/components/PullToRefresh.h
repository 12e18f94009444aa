#pragma once
// The pull-to-refresh control of a scroll view (table and collection views included): a band
// above the content with an arrow, a title per state and a spinner. Pulled past its height and
// released, it turns to loading, keeps itself shown by growing the top content inset and runs the
// action; stopAnimating() puts everything back.
//
// It follows the scroll view's offset by itself (no delegate needed), so callers keep the scroll
// view's delegate for their own use. It belongs to the scroll view as a subview; the action runs
// on the main thread.

#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <functional>
#include <map>

namespace platform {

class ActivityIndicator;
class Label;
class ScrollView;

class PullToRefresh : public View {
    Q_OBJECT

public:
    enum class State { Stopped, Triggered, Loading };
    using Action = std::function<void()>;

    static constexpr qreal kHeight = 60;
    static constexpr const char* kPullTitle = "下拉刷新";
    static constexpr const char* kReleaseTitle = "松开立即刷新";
    static constexpr const char* kLoadingTitle = "正在刷新…";

    // Adds the control to `scrollView` (replacing one added before) and answers it.
    static PullToRefresh* addTo(ScrollView* scrollView, Action action);
    // The control added to `scrollView`, or nullptr.
    static PullToRefresh* of(const ScrollView* scrollView);

    ~PullToRefresh() override;

    State state() const { return state_; }
    ScrollView* scrollView() const;
    void setAction(Action action) { action_ = std::move(action); }

    QString titleForState(State state) const;
    void setTitle(const QString& title, State state);
    QString subtitle() const;
    void setSubtitle(const QString& subtitle);
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& color);
    QColor arrowColor() const { return arrowColor_; }
    void setArrowColor(const QColor& color);
    Label* titleLabel() const;

    // Hidden, it neither shows nor triggers.
    bool showsPullToRefresh() const { return !isHidden(); }
    void setShowsPullToRefresh(bool shows);

    // Shows the loading state and scrolls it into view, without running the action.
    void startAnimating();
    // startAnimating() and the action: what a pull does (also for callers that refresh at once).
    void triggerRefresh();
    // Back to the stopped state: the inset is restored and the band scrolled away when shown.
    void stopAnimating();

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void layoutSubviews() override;
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    explicit PullToRefresh(ScrollView* scrollView);
    void scrollViewDidScroll();
    void panStateChanged();
    void setState(State state);
    void updateTexts();

    QPointer<ScrollView> scrollView_;
    Action action_;
    State state_ = State::Stopped;
    qreal originalTopInset_ = 0;
    std::map<State, QString> titles_;
    QColor textColor_{128, 128, 128};
    QColor arrowColor_{128, 128, 128};
    QPointer<Label> titleLabel_;
    QPointer<Label> subtitleLabel_;
    QPointer<ActivityIndicator> spinner_;
    bool adjusting_ = false;
};

} // namespace platform
