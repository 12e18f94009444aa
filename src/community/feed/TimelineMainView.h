#pragma once
// The timeline's paging container: the title bar on top and, below it, a horizontally paged
// area with one page per title. A tap on a title pages there at once; a swipe selects its
// title when the scrolling settles. Either way the owner hears which page became current.
// Main thread.

#include "src/community/feed/TimelineToolBar.h"

#include "platform/views/ScrollView.h"

#include <QtCore/QPointer>

class TimelineMainViewDelegate {
public:
    virtual ~TimelineMainViewDelegate() = default;
    virtual void tapTimelineToolBarWithButtonIndex(int index) = 0;
};

class TimelineMainView : public platform::View,
                         public TimelineToolBarDelegate,
                         public platform::ScrollViewDelegate {
    Q_OBJECT

public:
    static constexpr qreal kToolBarHeight = 44;
    static constexpr int kPagingGrey = 252;

    TimelineMainView(const QRectF& frame, const QStringList& titles);
    ~TimelineMainView() override;

    TimelineToolBar* timelineToolBar() const { return timelineToolBar_; }
    platform::ScrollView* tableViewContainer() const { return tableViewContainer_; }
    TimelineMainViewDelegate* delegate() const { return delegate_; }
    void setDelegate(TimelineMainViewDelegate* delegate) { delegate_ = delegate; }

    // The title bar chose a page: show it without animation and pass the index on.
    void tapTimelineToolBarWithButtonIndex(int index) override;
    // Only the paging area: its settled page becomes the selected title.
    void scrollViewDidEndDecelerating(platform::ScrollView* scrollView) override;

private:
    QPointer<TimelineToolBar> timelineToolBar_;
    QPointer<platform::ScrollView> tableViewContainer_;
    TimelineMainViewDelegate* delegate_ = nullptr;
};
