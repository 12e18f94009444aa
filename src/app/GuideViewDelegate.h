#pragma once
// What the shelf guide asks of whoever shows it: go on to the second step, and close the guide
// after the last one.

class GuideViewDelegate {
public:
    virtual ~GuideViewDelegate() = default;
    virtual void showNextGuideView() = 0;
    virtual void dismissLastGuideView() = 0;
};
