#pragma once
// A page-turn container: holds the page on show and its two neighbours (offsets -1, 0, +1) and
// turns between them, by a finger or in code, reporting every finished turn to its delegate.
// The scroll, curl and slide containers answer this interface so the reading screen drives
// them alike. Main thread only.

#include "src/controller/bookshelf/read/EpubContentViewManager.h"

#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>

#include <functional>
#include <vector>

namespace platform {
class LongPressGestureRecognizer;
class PanGestureRecognizer;
class View;
} // namespace platform

class EpubContentViewContainer {
public:
    using MoveCompletion = std::function<void()>;

    virtual ~EpubContentViewContainer();
    EpubContentViewContainer(const EpubContentViewContainer&) = delete;
    EpubContentViewContainer& operator=(const EpubContentViewContainer&) = delete;

    // Turns one page forward or back; with no page that way (for the scroll: no place past
    // its three pages) nothing happens and `completion` is never called. A move asked while a turn
    // runs is dropped the same way: the page is turning already.
    virtual void moveForwardAnimated(bool animated, MoveCompletion completion = {}) = 0;
    virtual void moveBackwardAnimated(bool animated, MoveCompletion completion = {}) = 0;
    // Which of the three offsets is the page on show (0 when both neighbours exist).
    virtual void resetContentPageOffset(int offset) = 0;
    // While text is selected no gesture turns pages.
    virtual void selectingStateChanged(bool selecting) = 0;
    // Places `view` at `offset`: negative counts as -1 and positive as +1 (the scroll container
    // takes it as it is). A null view is ignored.
    virtual void loadPageView(platform::View* view, int offset) = 0;
    // Takes `view` out of the container without destroying it. A null view is ignored.
    // Page views belong to the caller, who keeps them with a QObject parent: a container that
    // goes away lets go of the page views it holds instead of taking them with it.
    virtual void removePageView(platform::View* view) = 0;
    // The view to put on screen.
    virtual platform::View* view() = 0;
    // Whether a turn runs now (a move asked meanwhile is dropped).
    virtual bool isTurning() const { return false; }

    EpubContentViewManager* epubDelegate() const { return delegate_.get(); }
    // Held weakly.
    void setEpubDelegate(EpubContentViewManager* delegate) { delegate_.reset(delegate); }

    // Made on first request and added to view(); the screen attaches its actions.
    platform::LongPressGestureRecognizer* longPressGesture();
    // Needs two touches at least.
    platform::PanGestureRecognizer* dfPanGesture();

    // How long a turn in code runs: longer on a tablet's wider page.
    static double turnAnimationDuration();
    // The slot (0 previous, 1 current, 2 next) an offset names.
    static int slotOfOffset(int offset);

protected:
    explicit EpubContentViewContainer(EpubContentViewManager* delegate);

    void notifyNextPage();
    void notifyPreviousPage();
    // Takes those of the caller's page views that still lie in `holder` out of it, so they
    // outlive the container; a page the next container took already stays where it is.
    static void letGoOfPages(const std::vector<platform::View*>& pages,
                             const platform::View* holder);

private:
    platform::WeakDelegate<EpubContentViewManager> delegate_;
    QPointer<platform::LongPressGestureRecognizer> longPress_;
    QPointer<platform::PanGestureRecognizer> dfPan_;
};
