#pragma once
// What the @-user picker tells the screen that opened it; every operation is optional. Arrives
// on the main thread; the picker closes itself afterwards.

#include <memory>

class RXUser;

class SelectMentionPersonDelegate {
public:
    virtual ~SelectMentionPersonDelegate() = default;

    // The user picked in the list.
    virtual void didSelectUser(const std::shared_ptr<RXUser>& user) {}
};
