#pragma once
// What the full review list tells the page that opened it: its write-review button was
// tapped. Main thread.

namespace platform {
class Control;
}

class BookCommentsVCDelegate {
public:
    virtual ~BookCommentsVCDelegate() = default;
    virtual void bookCommentsTapCommentBtn(platform::Control* sender) {}
};
