#pragma once
// The gift-pack popup: a half-transparent black cover over the whole window with a close
// button and one of four picture panels (0 the pack waiting to be claimed, 1 received, 2 flown
// away, 3 the campaign over). Only panel 0 is shown at first; the campaign manager swaps it for
// another panel on the claim outcome. The popup reports its two actions to its delegate; after
// the first claim tap, a tap anywhere on it closes it. Sizes scale with the screen width
// (u = width / 320). Main thread.

#include "src/commerce/gifts/GiftBagViewDelegate.h"

#include "platform/views/TapGestureRecognizer.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>

#include <vector>

namespace platform {
class Button;
class ImageView;
class Label;
} // namespace platform

class ThreeLinesLable;

class GiftBagView : public platform::View {
    Q_OBJECT
public:
    static constexpr int kPanelCount = 4;
    static constexpr char kCloseImage[] = "close";
    static constexpr char kGiftBagImage[] = "giftBag";
    static constexpr char kGiftBagSuccessImage[] = "giftBagSuccess";
    static constexpr char kGiftBagFlyImage[] = "giftBagFly";
    static constexpr char kReceiveImage[] = "receive";
    static constexpr char kCongratulations[] = "恭喜您！";
    static constexpr char kFromTheSky[] = "礼包从天而降！";
    static constexpr char kReceivedLine[] = "成功领取礼包！";
    static constexpr char kSorry[] = "抱歉！";

    // `frame`: the window's bounds.
    explicit GiftBagView(const QRectF& frame);
    ~GiftBagView() override;

    GiftBagViewDelegate* delegate() const { return delegate_; }
    // Not owned.
    void setDelegate(GiftBagViewDelegate* delegate) { delegate_ = delegate; }

    // The four panels by number; the popup keeps them all, shown or not.
    const std::vector<platform::ImageView*>& giftViewArray() const { return giftViewArray_; }
    platform::Button* closeBtn() const { return closeBtn_; }
    platform::Button* receiveBtn() const { return receiveBtn_; }
    platform::ImageView* giftBagImageView() const { return giftViewArray_.at(0); }
    platform::ImageView* receiveSuccessImageView() const { return giftViewArray_.at(1); }
    platform::ImageView* giftBagFlyImageView() const { return giftViewArray_.at(2); }
    platform::ImageView* giftBagIsOverImageView() const { return giftViewArray_.at(3); }
    platform::Label* channelLable() const { return channelLable_; }
    ThreeLinesLable* successReceiveLable() const { return successReceiveLable_; }
    platform::Label* toViewMeLable() const { return toViewMeLable_; }
    platform::Label* errorLabel1() const { return errorLabel1_; }
    platform::Label* errorLabel2() const { return errorLabel2_; }
    ThreeLinesLable* promptLabel() const { return promptLabel_; }
    // The tap-to-close recogniser, made on the first claim tap; null before.
    platform::TapGestureRecognizer* tapGesture() const { return tapGesture_; }

    // Shows panel `index` in place of the one showing (the manager's panel switch).
    void showPanel(int index);
    // The panel showing now (-1 when none).
    int shownPanel() const;

    // The close button's and the cover tap's action.
    void turnOffGiftBag();
    // The claim button's action.
    void receiveGiftBag();

private:
    void makeGiftBagImageView();

    GiftBagViewDelegate* delegate_ = nullptr;
    std::vector<platform::ImageView*> giftViewArray_;
    platform::Button* closeBtn_ = nullptr;
    platform::Button* receiveBtn_ = nullptr;
    platform::Label* channelLable_ = nullptr;
    ThreeLinesLable* successReceiveLable_ = nullptr;
    platform::Label* toViewMeLable_ = nullptr;
    platform::Label* errorLabel1_ = nullptr;
    platform::Label* errorLabel2_ = nullptr;
    ThreeLinesLable* promptLabel_ = nullptr;
    QPointer<platform::TapGestureRecognizer> tapGesture_;
};
