#pragma once
// What the account cell tells its owner when its button is tapped.

namespace platform {
class Button;
}

class SwitchAccountDelegate {
public:
    virtual ~SwitchAccountDelegate() = default;
    virtual void OnDidClickLogout(platform::Button* sender) = 0;
};
