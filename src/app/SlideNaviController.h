#pragma once
// The navigation controller a slide-in panel is made of: pages opened inside the panel are
// pushed on it, take the panel's host as their own, and may make the panel change its width.
// It is always its own navigation delegate; a delegate someone else sets is told afterwards.
// On a tablet its top corners are rounded and it is exactly slidePageWidth wide.

#include "app/NKNavigationController.h"
#include "app/RightSlideChild.h"

class SlideNaviController : public NKNavigationController,
                            public RightSlideChild,
                            public platform::NavigationControllerDelegate {
    Q_OBJECT

public:
    static constexpr int kBackgroundGrey = 252;

    explicit SlideNaviController(BarFactory barFactory, QObject* parent = nullptr);
    ~SlideNaviController() override;

    // The host of the panel (weak).
    platform::ViewController* slideParentVC() const;
    void setSlideParentVC(platform::ViewController* host);

    // Keeps itself as the platform delegate; another delegate is told after it (not owned; it
    // must outlive the panel or be cleared).
    void setDelegate(platform::NavigationControllerDelegate* delegate);
    platform::NavigationControllerDelegate* outerDelegate() const { return outerDelegate_; }

    // Always yes and always slidePageWidth.
    bool adjustHudOffset() const override { return true; }
    double requireWidth() const override { return QEBConstants::slidePageWidth(); }

    void navigationControllerWillShowViewController(platform::NavigationController* navigation,
                                                    platform::ViewController* controller,
                                                    bool animated) override;
    void navigationControllerDidShowViewController(platform::NavigationController* navigation,
                                                   platform::ViewController* controller,
                                                   bool animated) override;

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    bool roundsCorners() const;

    platform::NavigationControllerDelegate* outerDelegate_ = nullptr;
};
