#pragma once
// A horizontally swiping page container over a fixed list of child controllers, with a title
// bar in the navigation bar: a text button per child and a dot under the selected title that
// follows the finger while the pages are dragged. A tap on a title jumps to its page. Editing
// hides the titles, shows the screen title and stops swiping.

#include "platform/views/Button.h"
#include "platform/views/PageViewController.h"
#include "platform/views/ScrollView.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <vector>

#include "ui/QVSegmentedTitleView.h"

class QVSegmentedViewController : public platform::PageViewController,
                                  public platform::PageViewControllerDataSource,
                                  public platform::PageViewControllerDelegate,
                                  public platform::ScrollViewDelegate {
    Q_OBJECT

public:
    using Controllers = std::vector<platform::ViewController*>;

    // The controller keeps the children (as QObject children of its own).
    explicit QVSegmentedViewController(const Controllers& rootViewControllers,
                                       QObject* parent = nullptr);
    QVSegmentedViewController(TransitionStyle style, NavigationOrientation orientation,
                              QObject* parent = nullptr);
    ~QVSegmentedViewController() override;

    Controllers rootViewControllers() const;
    void setRootViewControllers(const Controllers& controllers);

    // The index of the child shown, or -1 when none is.
    qint64 currentPage() const;
    void setCurrentPage(qint64 page) { setCurrentPage(page, true); }
    void setCurrentPage(qint64 page, bool animated);

    QColor segmentNormalTintColor() const { return normalTint_; }
    QColor segmentHighLightTintColor() const { return highlightTint_; }
    // Stores both and refreshes the titles.
    void setSegmentNormalTintColor(const QColor& normal, const QColor& highlight);
    // Store only; they show at the next refresh.
    void setSegmentNormalTintColor(const QColor& normal) { normalTint_ = normal; }
    void setSegmentHighLightTintColor(const QColor& highlight) { highlightTint_ = highlight; }
    // The font of the titles there are now.
    void setTitleFont(const QFont& font);

    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing);

    // The scroll view the pages lie in, as last found by a layout.
    platform::ScrollView* qebScrollView();
    // Made on first read, and put into the navigation item then.
    QVSegmentedTitleView* titleView();
    // Only stores the view.
    void setTitleView(QVSegmentedTitleView* view) { titleView_ = view; }
    std::vector<platform::Button*> titleBtns() const;

    // Title tints, dot colour and dot position from the page shown.
    void updateSegmentTitleView();

    // Data source and delegate of the pages, delegate of their scroll view.
    platform::ViewController*
    pageViewControllerViewControllerBefore(platform::PageViewController* pages,
                                           platform::ViewController* page) override;
    platform::ViewController*
    pageViewControllerViewControllerAfter(platform::PageViewController* pages,
                                          platform::ViewController* page) override;
    void
    pageViewControllerDidFinishAnimating(platform::PageViewController* pages, bool finished,
                                         const std::vector<platform::ViewController*>& previous,
                                         bool completed) override;
    void scrollViewDidScroll(platform::ScrollView* scrollView) override;

protected:
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void setupTitleButtons();
    void onTapSegmentButton(platform::Button* button);
    qint64 indexOf(const platform::ViewController* controller) const;
    bool hasSeveralChildren() const { return rootViewControllers_.size() > 1; }
    void setPageScrolling(bool enabled);

    std::vector<QPointer<platform::ViewController>> rootViewControllers_;
    QPointer<QObject> keeper_;
    QPointer<QVSegmentedTitleView> titleView_;
    std::vector<QPointer<platform::Button>> titleBtns_;
    QPointer<platform::ScrollView> qebScrollView_;
    QColor normalTint_;
    QColor highlightTint_;
    bool editing_ = false;
};
