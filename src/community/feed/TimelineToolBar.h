#pragma once
// The title bar of the timeline's pages: one button per title, side by side, thin separators
// between them, and a hairline along the bottom with a small notch under the selected title.
// The selected title takes the theme colour. Main thread.

#include "platform/views/View.h"

#include <QtCore/QStringList>

namespace platform {
class Button;
}

class TimelineToolBarDelegate {
public:
    virtual ~TimelineToolBarDelegate() = default;
    // `index` is the newly selected title.
    virtual void tapTimelineToolBarWithButtonIndex(int index) = 0;
};

class TimelineToolBar : public platform::View {
    Q_OBJECT

public:
    static constexpr int kBackgroundGrey = 242;
    static constexpr int kTitleGrey = 51;
    static constexpr int kLineGrey = 191;
    static constexpr int kNotchFillGrey = 252;
    static constexpr qreal kTitleFontSize = 14;
    static constexpr qreal kSeparatorWidth = 0.5;
    static constexpr qreal kSeparatorInset = 10;
    static constexpr qreal kNotchHalfWidth = 5;
    static constexpr qreal kNotchHeight = 5;
    static constexpr int kButtonTagBase = 100;

    TimelineToolBar(const QRectF& frame, const QStringList& titles);
    ~TimelineToolBar() override;

    TimelineToolBarDelegate* delegate() const { return delegate_; }
    void setDelegate(TimelineToolBarDelegate* delegate) { delegate_ = delegate; }
    int totalButtons() const { return totalButtons_; }
    int selectedIndex() const { return selectedIndex_; }
    // A new index highlights its title, moves the notch and tells the delegate; the same index
    // does nothing.
    void setSelectedIndex(int index);
    // Colours every title: the selected one in the theme colour.
    void resetSelectedBtn();
    // The title button of `index` (tag 100 + index), or null.
    platform::Button* buttonAt(int index);

protected:
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    void tapTitleBtn(platform::Button* button);

    TimelineToolBarDelegate* delegate_ = nullptr;
    int totalButtons_ = 0;
    int selectedIndex_ = 0;
};
