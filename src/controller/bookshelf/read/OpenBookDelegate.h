#pragma once
// What a reading screen tells the one that opened it (the shelf): the step of its opening
// animation, when the cover can go, when the screen has closed and when a book should go into
// the cart. Every operation is optional.

#include <memory>

class BookModel;

class OpenBookDelegate {
public:
    // The steps the screen reads: 4 the cover flying open (the screen sized under it, not yet
    // shown), 5 presented under the enlarged cover, 6 the cover leaving, 7 reading.
    static constexpr int kStepFlying = 4;
    static constexpr int kStepPresented = 5;
    static constexpr int kStepCoverLeaving = 6;
    static constexpr int kStepReading = 7;

    virtual ~OpenBookDelegate() = default;
    virtual int animationStep() const { return kStepReading; }
    virtual void setAnimationStep(int /*step*/) {}
    virtual void slideCoverToHide() {}
    virtual void onWillCloseCurrentReading(const std::shared_ptr<BookModel>& /*book*/) {}
    virtual void onNeedAddBookToBookCart(const std::shared_ptr<BookModel>& /*book*/) {}
};
