#pragma once
// The phone's points-page header, 206 high: the user's avatar, the points line, the gift title
// and a row of three buttons (records, exchange rules, sign-in) with dividers between them.
// Hiding the gift title makes it 174 high and moves the buttons up.

#include "src/commerce/points/ScoreHeadView.h"
#include "src/community/people/UserAvatarBtn.h"

#include <memory>

class RXUser;

class ScoreUserHeadView : public ScoreHeadView {
    Q_OBJECT

public:
    static constexpr qreal kHeight = 206;
    static constexpr qreal kShortHeight = 174;
    static constexpr qreal kGiftTitleShift = 32;
    static constexpr qreal kAvatarSide = 55;
    static constexpr qreal kAvatarTop = 24;
    static constexpr qreal kButtonHeight = 55;
    static constexpr qreal kDividerWidth = 0.5;
    static constexpr qreal kDividerHeight = 40;
    static constexpr char kRecordsImage[] = "Icon_Point_Records";
    static constexpr char kRecordsTitle[] = "积分记录";
    static constexpr char kRulesImage[] = "Icon_Point_Rules";
    static constexpr char kRulesTitle[] = "兑换说明";
    static constexpr char kDefaultAvatar[] = "DefaultAvatar_Big";

    // A header `frame` wide (206 high) for `user` (may be null).
    ScoreUserHeadView(const QRectF& frame, std::shared_ptr<RXUser> user);

    UserAvatarBtn* headView() const { return headView_; }
    ImageLableBtn* scoreRecordBtn() const { return scoreRecordBtn_; }
    ImageLableBtn* convertInfoBtn() const { return convertInfoBtn_; }
    const std::shared_ptr<RXUser>& loginUser() const { return loginUser_; }
    // Keeps the user; the avatar loads again only for another user object.
    void setLoginUser(const std::shared_ptr<RXUser>& user);
    // Loads the user's avatar (the default picture while it loads or without one).
    void updateHeadImage();

    void setHiddenGiftTitle(bool hidden) override;

protected:
    QFont totalFont() const override;

private:
    ImageLableBtn* addButton(qreal x, qreal y, qreal width);
    platform::View* addDivider(const ImageLableBtn& button);

    QPointer<UserAvatarBtn> headView_;
    QPointer<ImageLableBtn> scoreRecordBtn_;
    QPointer<ImageLableBtn> convertInfoBtn_;
    QPointer<platform::View> firstDivider_;
    QPointer<platform::View> secondDivider_;
    std::shared_ptr<RXUser> loginUser_;
};
