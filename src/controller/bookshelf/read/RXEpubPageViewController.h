#pragma once
// The page-turn container of turn-page mode 2: the page curls away under the finger (the
// platform's curl). Each of the three slots (previous, current, next) is a plain controller
// whose view holds one page view. Taps do not turn pages here (the reading screen's tap zones
// decide), a finger's pan begins only when it moves more sideways than up or down, and only
// turns a finger completes are reported.

#include "src/controller/bookshelf/read/EpubContentViewContainer.h"

#include "platform/views/GestureRecognizer.h"
#include "platform/views/PageViewController.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <array>
#include <climits>
#include <vector>

class RXEpubPageViewController : public platform::PageViewController,
                                 public EpubContentViewContainer,
                                 private platform::PageViewControllerDataSource,
                                 private platform::PageViewControllerDelegate,
                                 private platform::GestureRecognizerDelegate {
    Q_OBJECT

public:
    // The index of a controller in no slot.
    static constexpr int kNoSlot = INT_MAX;

    explicit RXEpubPageViewController(EpubContentViewManager* epubDelegate);
    ~RXEpubPageViewController() override;

    void moveForwardAnimated(bool animated, MoveCompletion completion = {}) override;
    void moveBackwardAnimated(bool animated, MoveCompletion completion = {}) override;
    void resetContentPageOffset(int offset) override;
    void selectingStateChanged(bool selecting) override;
    bool isTurning() const override { return platform::PageViewController::isTurning(); }
    void loadPageView(platform::View* view, int offset) override;
    void removePageView(platform::View* view) override;
    platform::View* view() override { return ViewController::view(); }

    // The controller of a slot (0 previous, 1 current, 2 next), or nullptr when empty.
    platform::ViewController* contentViewController(int slot) const;
    // The slot of `controller`, or kNoSlot.
    int indexOfViewController(const platform::ViewController* controller) const;
    int totalOffset() const { return totalOffset_; }

protected:
    void loadView() override;

private:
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
    bool gestureRecognizerShouldBegin(platform::GestureRecognizer* recognizer) override;

    void move(int step, bool animated, MoveCompletion completion);
    int shownSlot() const;
    // A controller in no slot and not on show, made when there is none.
    platform::ViewController* freeController();

    // Keeps the slot controllers alive while the curl does not show them: emptied slots give
    // theirs back for the next page, so a handful serve every turn and none is freed while a
    // page may still lie in it.
    QObject keeper_;
    std::vector<QPointer<platform::ViewController>> made_;
    std::array<QPointer<platform::ViewController>, 3> contentVCs_;
    int totalOffset_ = 0;
};
