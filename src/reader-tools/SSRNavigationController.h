#pragma once
// The reader's side panel: a drag-back navigation controller whose root is a segmented page
// controller with one segment per list (catalogue and bookmarks, or the notes lists). On a
// phone it carries the bottom bar with the close and edit buttons its segments share; on a
// tablet the segments put those buttons into the navigation bar. It re-tints its bars with the
// reader theme when that changed since it last showed, and reports itself as one page view
// named after its segments. A two-finger pan on the paging area is offered to the segment
// screens, which close the panel with it. Main thread only.

#include "app/NKNavigationController.h"
#include "reader-tools/BackToReadToolBar.h"
#include "ui/ReaderThemeChangeableProtocol.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

class QVSegmentedViewController;

class SSRNavigationController : public NKNavigationController,
                                public ReaderThemeChangeableProtocol {
    Q_OBJECT

public:
    static constexpr char kPageViewNameFormat[] = "阅读_%1_iOS";
    static constexpr char kPageViewTitleSeparator[] = "-";
    static constexpr char kBarBackgroundImage[] = "BG_Bar_Top";
    static constexpr int kPanTouches = 2;

    // A new panel: the app's bar, and a segmented controller without screens as its only page.
    static std::unique_ptr<SSRNavigationController> naviControllerForReader();

    // The panel a reading screen keeps in the left slot of the side-panel container hosting
    // it; nullptr outside a container or without one.
    static SSRNavigationController* leftPanelOf(const platform::ViewController* screen);

    explicit SSRNavigationController(QObject* parent = nullptr);
    ~SSRNavigationController() override;

    // The first page when it is the segmented controller, else nullptr.
    QVSegmentedViewController* segmentVC() const;
    // Made on first use: a pan of at least two touches.
    platform::PanGestureRecognizer* dfPanGesture();
    // The bottom bar (phone only); nullptr on a tablet or before the view loads.
    BackToReadToolBar* btr_ToolBar() const { return btrToolBar_; }

    qint64 curTheme() const override { return curTheme_; }
    void setCurTheme(qint64 theme) override { curTheme_ = theme; }

    // "阅读_A-B_iOS" for segments titled A and B.
    QString pageViewName() const;

    // The two-finger pan begins in any direction and goes along with the paging and the lists'
    // own scrolling; the drag-back keeps its own rules.
    bool gestureRecognizerShouldBegin(platform::GestureRecognizer* recognizer) override;
    bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer* recognizer,
                                             platform::Touch* touch) override;
    bool
    gestureRecognizerShouldRecognizeSimultaneously(platform::GestureRecognizer* recognizer,
                                                   platform::GestureRecognizer* other) override;

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void applyTheme();

    qint64 curTheme_ = 0;
    QPointer<platform::PanGestureRecognizer> dfPanGesture_;
    QPointer<BackToReadToolBar> btrToolBar_;
    // The name the open page view was reported under, so that its end matches its start.
    QString loggedPageName_;
};
