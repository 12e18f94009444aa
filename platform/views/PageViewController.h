#pragma once
// Pages of controllers turned by a finger or in code: with the scroll style the pages slide
// side by side; with the page-curl style the page lifts and folds away (PageCurlView draws it),
// and a tap near the left or right edge turns a page too. The data source names the pages
// before and after a page; the delegate hears when a turn starts and ends.
//
// One page is shown at a time. Pages are children of this controller while shown; a page that
// leaves is deleted at the next turn of the event loop unless something claims it (a data
// source that caches pages keeps them with a QObject parent).

#include "platform/views/ViewController.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class GestureRecognizer;
class PageCurlView;
class PageViewController;
class PanGestureRecognizer;
class TapGestureRecognizer;

class PageViewControllerDataSource {
public:
    virtual ~PageViewControllerDataSource() = default;
    // nullptr at the first or last page.
    virtual ViewController* pageViewControllerViewControllerBefore(PageViewController* pages,
                                                                   ViewController* page) = 0;
    virtual ViewController* pageViewControllerViewControllerAfter(PageViewController* pages,
                                                                  ViewController* page) = 0;
};

class PageViewControllerDelegate {
public:
    virtual ~PageViewControllerDelegate() = default;
    // A finger started turning towards `pending`.
    virtual void pageViewControllerWillTransitionTo(PageViewController* pages,
                                                    const std::vector<ViewController*>& pending);
    // A finger's turn ended; `completed` is false when the page fell back.
    virtual void pageViewControllerDidFinishAnimating(PageViewController* pages, bool finished,
                                                      const std::vector<ViewController*>& previous,
                                                      bool completed);
};

class PageViewController : public ViewController {
    Q_OBJECT

public:
    enum class TransitionStyle { PageCurl = 0, Scroll = 1 };
    enum class NavigationOrientation { Horizontal = 0, Vertical = 1 };
    enum class NavigationDirection { Forward = 0, Reverse = 1 };
    using Completion = std::function<void(bool finished)>;

    static constexpr double kCurlDuration = 0.45;
    static constexpr double kScrollDuration = 0.3;
    // The part of the page's width a finger must cover (or a fling faster than this, in points
    // per second) for the page to turn when it lifts.
    static constexpr qreal kTurnThreshold = 0.5;
    static constexpr qreal kFlingVelocity = 500;
    // With the curl, taps in this part of the width at either side turn a page.
    static constexpr qreal kTapZone = 0.2;

    PageViewController(TransitionStyle style, NavigationOrientation orientation,
                       qreal interPageSpacing = 0, QObject* parent = nullptr);
    ~PageViewController() override;

    TransitionStyle transitionStyle() const { return style_; }
    NavigationOrientation navigationOrientation() const { return orientation_; }
    qreal interPageSpacing() const { return spacing_; }

    // The page shown (one), empty before the first setViewControllers.
    std::vector<ViewController*> viewControllers() const;
    // Shows `controllers.front()`; animated, it turns there in `direction`. The completion runs
    // once the page shows (a turn still running is finished at once first).
    void setViewControllers(const std::vector<ViewController*>& controllers,
                            NavigationDirection direction, bool animated,
                            Completion completion = {});
    // Turns to the data source's next or previous page, as a tap does (the delegate hears it).
    // False when there is no page that way or a turn is running.
    bool turnPage(NavigationDirection direction, bool animated = true);
    bool isTurning() const { return turn_ != nullptr; }

    PageViewControllerDataSource* dataSource() const { return dataSource_; }
    void setDataSource(PageViewControllerDataSource* source) { dataSource_ = source; }
    PageViewControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(PageViewControllerDelegate* delegate) { delegate_ = delegate; }

    PanGestureRecognizer* panGestureRecognizer();
    // nullptr with the scroll style.
    TapGestureRecognizer* tapGestureRecognizer();
    // The curl while one is drawn (tests, screenshots).
    PageCurlView* curlView() const;

protected:
    void loadView() override;
    void viewDidLayoutSubviews() override;
    std::vector<ViewController*> childrenForAppearance() const override;

private:
    struct Turn;

    ViewController* neighbour(NavigationDirection direction) const;
    void beginTurn(ViewController* to, NavigationDirection direction, bool byUser);
    void updateTurn(qreal progress);
    void finishTurn(bool complete, bool animated);
    void endTurn(bool complete);
    void onPan(GestureRecognizer* recognizer);
    void onTap(GestureRecognizer* recognizer);
    qreal extent() const;

    TransitionStyle style_;
    NavigationOrientation orientation_;
    qreal spacing_;
    QPointer<ViewController> current_;
    PageViewControllerDataSource* dataSource_ = nullptr;
    PageViewControllerDelegate* delegate_ = nullptr;
    QPointer<PanGestureRecognizer> pan_;
    QPointer<TapGestureRecognizer> tap_;
    std::unique_ptr<Turn> turn_;
};

} // namespace platform
