#pragma once
// What the gift-pack popup reports: the user closed it, or tapped its claim button. Main
// thread.

class GiftBagViewDelegate {
public:
    virtual ~GiftBagViewDelegate() = default;
    virtual void turnOffGiftBag() = 0;
    virtual void receiveGiftBag() = 0;
};
