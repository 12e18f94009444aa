#pragma once
// What the splash screen (and the new-feature pages, which stand in for it after an update)
// tells whoever runs the launch hand-over. Both calls are optional.

class SplashScreenVC;

class SplashScreenDelegate {
public:
    virtual ~SplashScreenDelegate() = default;
    // The first screen appeared; `splash` is null when the new-feature pages stand in.
    virtual void splashScreenVCViewDidAppear(SplashScreenVC* splash, bool animated) {}
    // The first screen's time is over (always true from the splash); `splash` may be null.
    virtual void splashScreenVCDidEndAnimation(SplashScreenVC* splash, bool finished) {}
};
