#pragma once
// What the two points-page headers share: the points line ("当前积分：" and the total in the
// theme colour), the gift title under it, and the sign-in button with its two states, taps
// going to the weak UserHeadViewDelegate. Each header lays these out for its device and says
// how hiding the gift title moves the rest.

#include "src/community/people/UserHeadViewDelegate.h"
#include "src/ui/ImageLableBtn.h"

#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>

class ScoreHeadView : public platform::View {
    Q_OBJECT

public:
    static constexpr char kPointsFormat[] = "当前积分：%1";
    static constexpr int kPointsPrefixLength = 5;
    static constexpr char kGiftTitle[] = "连续签到送惊喜";
    static constexpr char kSignTitle[] = "签到领积分";
    static constexpr char kSignedTitle[] = "已签到";
    static constexpr char kSignImage[] = "Icon_Point_Money";
    static constexpr char kSignedImage[] = "Icon_Point_Done";

    UserHeadViewDelegate* delegate() const { return delegate_; }
    // Not owned; the owner clears it or outlives the header.
    void setDelegate(UserHeadViewDelegate* delegate) { delegate_ = delegate; }

    platform::Label* personScore() const { return personScore_; }
    platform::Label* giftTitle() const { return giftTitle_; }
    ImageLableBtn* signInBtn() const { return signInBtn_; }

    qint64 totalScore() const { return totalScore_; }
    // Shows "当前积分：" in grey and the total in the theme colour, bold.
    void setTotalScore(qint64 totalScore);
    bool isShowSign() const { return isShowSign_; }
    // Open: "签到领积分" in the theme colour, enabled; closed: "已签到" in grey, disabled.
    void setIsShowSign(bool isShowSign);
    // Hides or shows the gift title, moving what the header's layout moves with it.
    virtual void setHiddenGiftTitle(bool hidden) = 0;

protected:
    explicit ScoreHeadView(const QRectF& frame);
    // The points line's font for the total.
    virtual QFont totalFont() const = 0;
    // The parts, made by the device's header.
    void setParts(platform::Label* personScore, platform::Label* giftTitle,
                  ImageLableBtn* signInBtn);

private:
    UserHeadViewDelegate* delegate_ = nullptr;
    QPointer<platform::Label> personScore_;
    QPointer<platform::Label> giftTitle_;
    QPointer<ImageLableBtn> signInBtn_;
    qint64 totalScore_ = 0;
    bool isShowSign_ = false;
};
