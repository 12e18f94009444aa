#pragma once
// Pages of controllers turned by a finger or in code: with the scroll style the pages slide
// side by side; with the page-curl style the page lifts and folds away (PageCurlView draws it),
// and a tap near the left or right edge turns a page too. The data source names the pages
// before and after a page; the delegate hears when a turn starts and ends.
//
// One page is shown at a time, or, with the curl and the spine in the middle, two side by side
// (a spread, as a tablet shows a book in landscape): the sheet turning then carries the right
// page on its front and the next left page on its back, and a turn moves two pages. Pages are
// children of this controller while shown; a page that leaves is deleted at the next turn of
// the event loop unless something claims it (a data source that caches pages keeps them with a
// QObject parent).
//
// With the scroll style the pages lie in a scroll view, the view's first subview, that a
// container can find and observe: at rest it is scrolled one page (and the spacing) in, with the
// page shown there; a turn moves it one page further on (forward) or back to 0, and it returns
// to rest, without a visible jump, once the turn ends. Its scrolling switch allows or stops
// turning by a finger; the finger still drives the pages through this controller.
//
// A finger turning a curl takes the page by the corner nearest to it (or by the middle of the
// edge) and the fold follows it at any angle; when the finger lifts, the page finishes turning
// or falls back at the speed it was released with.

#include "platform/views/ViewController.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class GestureRecognizer;
class GestureRecognizerDelegate;
class PageCurlView;
class PageViewController;
class PanGestureRecognizer;
class ScrollView;
class TapGestureRecognizer;

// Where the pages are bound (the platform's numbers): the left edge, the middle of a spread,
// the right edge. Only the curl uses it.
enum class PageSpineLocation { None = 0, Min = 1, Mid = 2, Max = 3 };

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
    // Asked as the interface turns to `orientation` (curl only): where the spine goes. The
    // page shown first stays; in a spread the page after it shows beside it (or the one before,
    // at the end). Nothing (the default) keeps the spine where it is.
    virtual std::optional<PageSpineLocation>
    pageViewControllerSpineLocationForInterfaceOrientation(PageViewController* pages,
                                                           Application::Orientation orientation);
};

class PageViewController : public ViewController {
    Q_OBJECT

public:
    enum class TransitionStyle { PageCurl = 0, Scroll = 1 };
    enum class NavigationOrientation { Horizontal = 0, Vertical = 1 };
    enum class NavigationDirection { Forward = 0, Reverse = 1 };
    using SpineLocation = PageSpineLocation;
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

    SpineLocation spineLocation() const { return spine_; }
    // With the curl, Mid shows spreads (and makes the pages double-sided); set before pages are
    // given. Other styles keep Min.
    void setSpineLocation(SpineLocation location);
    // The back of a turning page shows the next page (a spread's left page) rather than the
    // page's own print mirrored.
    bool isDoubleSided() const { return doubleSided_; }
    void setDoubleSided(bool doubleSided) { doubleSided_ = doubleSided; }

    // The pages shown (one, or the two of a spread), empty before the first setViewControllers.
    std::vector<ViewController*> viewControllers() const;
    // Shows `controllers` (one page, or two for a spread: fewer leaves everything as it was);
    // animated, it turns there in `direction`. The completion runs once the pages show (a turn
    // still running is finished at once first).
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
    // The scroll view the pages lie in; nullptr with the curl.
    ScrollView* scrollView();

protected:
    void loadView() override;
    void viewDidLayoutSubviews() override;
    std::vector<ViewController*> childrenForAppearance() const override;
    void willRotateToInterfaceOrientation(Application::Orientation orientation,
                                          double duration) override;

private:
    struct Turn;
    using Pages = std::vector<ViewController*>;

    bool showsSpreads() const;
    std::size_t pagesShown() const { return showsSpreads() ? 2 : 1; }
    // The pages a turn that way shows, asked of the data source; empty when there are none.
    Pages neighbours(NavigationDirection direction) const;
    // Where each of the pages shown sits, in pageHost()'s coordinates.
    QRectF pageFrame(std::size_t index) const;
    // The view the pages lie in: the scroll view, or this controller's view with the curl.
    View* pageHost() const;
    // The scroll view's offset at rest.
    QPointF restOffset() const;
    // Sizes the scroll view's content and brings it to rest.
    void placeScrollView();
    void placePages();
    // Shows `to` at once in place of the pages shown, with the appearance calls.
    void replacePages(const Pages& to);
    // With the curl, the sheet is taken near `grabAt` (bounds coordinates; the bottom corner
    // when none).
    void beginTurn(const Pages& to, NavigationDirection direction, bool byUser,
                   std::optional<QPointF> grabAt = std::nullopt);
    // The curl takes the sheet by the corner of its outer edge nearest `at`, or by the middle
    // of the edge at its height.
    void makeCurl(const QPointF& at);
    void updateTurn(qreal progress);
    // `speed`: how fast the finger moved the page towards where it goes, in points per second.
    void finishTurn(bool complete, bool animated, qreal speed = 0);
    void endTurn(bool complete);
    void onPan(GestureRecognizer* recognizer);
    void onTap(GestureRecognizer* recognizer);
    qreal extent() const;

    TransitionStyle style_;
    NavigationOrientation orientation_;
    qreal spacing_;
    SpineLocation spine_ = SpineLocation::Min;
    bool doubleSided_ = false;
    // The pages shown, left to right.
    std::vector<QPointer<ViewController>> current_;
    PageViewControllerDataSource* dataSource_ = nullptr;
    PageViewControllerDelegate* delegate_ = nullptr;
    QPointer<PanGestureRecognizer> pan_;
    QPointer<TapGestureRecognizer> tap_;
    QPointer<ScrollView> scroll_;
    std::unique_ptr<GestureRecognizerDelegate> panGate_;
    std::unique_ptr<Turn> turn_;
};

} // namespace platform
