#pragma once
// The user header of the profile page and of the tablet "me" menu: the plain header plus the
// nick name, a gender icon, the bio block ("个人简介:…") and a follow-state button.

#include "src/community/people/UserHeadView.h"

#include "platform/views/Button.h"
#include "platform/views/Label.h"

class DetailedUserHeadView : public UserHeadView {
    Q_OBJECT

public:
    static constexpr char kBioFormat[] = "个人简介:%1";
    static constexpr char kGirlIcon[] = "Icon_Girl";
    static constexpr char kBoyIcon[] = "Icon_Boy";

    DetailedUserHeadView(const QRectF& frame, std::shared_ptr<RXUser> user);

    platform::Button* followBtn() const { return followBtn_; }
    platform::Label* userInfo() const { return userInfo_; }
    platform::Label* nickName() const { return nickName_; }
    platform::ImageView* sexIndicator() const { return sexIndicator_; }
    qint64 followType() const { return followType_; }
    // Enables the button and shows the image of a known relation.
    void setFollowType(qint64 followType);

    void updateUserHeadView() override;
    void updateGenderIndictor();

    // The bio text: never empty, always with the prefix.
    static QString descriptionForUser(const RXUser* user);
    // The extra height the bio needs.
    static qreal heightForUserSummary(const RXUser* user);

protected:
    void layoutCustomSubviews() override;

private:
    QPointer<platform::Button> followBtn_;
    QPointer<platform::Label> userInfo_;
    QPointer<platform::Label> nickName_;
    QPointer<platform::ImageView> sexIndicator_;
    qint64 followType_ = 0;
};
