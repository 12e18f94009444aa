#pragma once
// What the small user cells of a recommended-users strip ask of their screen: show more users,
// or follow or unfollow the cell's user. Both optional.

#include <memory>

class RXUser;

namespace platform {
class Button;
}

class UserButtonCellActionDelegate {
public:
    virtual ~UserButtonCellActionDelegate() = default;

    // The more-users cell was tapped.
    virtual void userButtonCellClickFindMoreUsers() {}
    // The follow button of a cell was tapped; the receiver follows or unfollows `user`.
    virtual void userButtonCellClickFocusButton(platform::Button* button,
                                                const std::shared_ptr<RXUser>& user) {}
};
