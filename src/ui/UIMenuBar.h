#pragma once
// A bottom panel of icon items that slides up over the whole app window above a half-dark
// cover, two rows of four items a page, more pages by swiping or the page control, with a
// "取消" button along its bottom edge. A tap on the cover or on cancel slides it away and tells
// the delegate.
//
// Ownership: shown, the bar belongs to the window; once dismissed it is freed at the next turn
// of the event loop unless the caller keeps it with a QObject parent (to show it again).

#include "platform/views/Button.h"
#include "platform/views/PageControl.h"
#include "platform/views/ScrollView.h"
#include "platform/views/View.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>

#include <memory>
#include <vector>

class UIMenuBar;
class UIMenuBarItem;

class UIMenuBarDelegate {
public:
    virtual ~UIMenuBarDelegate() = default;
    // Kept for the callers that answer it; the bar never calls it.
    virtual void menuBarDidSelectAtIndex(UIMenuBar* bar, qint32 index);
    // After every dismissal, with -1.
    virtual void menuBarDidDismissWithIndex(UIMenuBar* bar, qint64 index);
};

class UIMenuBar : public platform::View, public platform::ScrollViewDelegate {
    Q_OBJECT

public:
    using Items = std::vector<std::shared_ptr<UIMenuBarItem>>;

    static constexpr char kCancelTitle[] = "取消";
    static constexpr int kItemsPerPage = 8;
    static constexpr int kItemsPerRow = 4;
    static constexpr qreal kPageControlHeight = 20;
    static constexpr qreal kOneRowHeight = 172;
    static constexpr qreal kTwoRowsHeight = 276;
    static constexpr double kDuration = 0.3;

    // Callers pass the width of the screen and a height of 200; the layout sets the height.
    UIMenuBar(const QRectF& frame, const Items& items);
    // Half the screen high, no items.
    UIMenuBar();
    ~UIMenuBar() override;

    const Items& items() const { return items_; }
    void setItems(const Items& items);
    void show();
    void dismiss();

    UIMenuBarDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(UIMenuBarDelegate* delegate) { delegate_.reset(delegate); }
    QColor tintColor() const { return tintColor_; }
    // Also the bar's background.
    void setTintColor(const QColor& color);
    // Kept for the owner ("分享到"); the bar does not show it.
    QString title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }

    int pages() const { return pages_; }
    platform::ScrollView* containerView() const { return containerView_; }
    platform::PageControl* pageControl() const { return pageControl_; }
    platform::Button* cancelBtn() const { return cancelBtn_; }
    const std::vector<QPointer<platform::View>>& containerScrollViews() const {
        return containerScrollViews_;
    }
    // The cover behind the bar while it shows; nullptr otherwise.
    platform::View* cover() const { return cover_; }

    void scrollViewDidScroll(platform::ScrollView* scrollView) override;
    void pageTurn();

private:
    void commonInterface();
    void resetSubViewsLayout();

    int pages_ = 0;
    QPointer<platform::ScrollView> containerView_;
    QPointer<platform::PageControl> pageControl_;
    std::vector<QPointer<platform::View>> containerScrollViews_;
    QPointer<platform::Button> cancelBtn_;
    platform::WeakDelegate<UIMenuBarDelegate> delegate_;
    Items items_;
    QColor tintColor_;
    QString title_;
    QPointer<platform::View> cover_;
};
