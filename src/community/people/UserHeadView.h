#pragma once
// The plain user header: grey background, centred round avatar with a VIP badge, the following
// and fans counters either side of it, a new-fans marker and a bottom hairline. For the
// logged-in user's own header it loads the counters from the community server.

#include "src/community/people/ButtonWithComment.h"
#include "src/community/people/UserAvatarBtn.h"
#include "src/ui/MsgCountIndicator.h"

#include "platform/views/ImageView.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>

#include <memory>

class RXRequest;
class RXUser;
class UserHeadViewDelegate;

class UserHeadView : public platform::View {
    Q_OBJECT

public:
    static constexpr char kFollowNumberResource[] = "/follows/follow_number";
    static constexpr char kVipImage[] = "Badge_VIP~Red";
    static constexpr char kNoVipImage[] = "Badge_VIP~Gray";

    UserHeadView(const QRectF& frame, std::shared_ptr<RXUser> user);
    ~UserHeadView() override;

    ButtonWithComment* followingBtn() const { return followingBtn_; }
    ButtonWithComment* followerBtn() const { return followerBtn_; }
    UserAvatarBtn* avatar() const { return hd_; }
    platform::ImageView* vipImg() const { return vipImg_; }
    MsgCountIndicator* indicator() const { return indicator_; }
    platform::View* underLine() const { return underLine_; }
    bool isHeadImageLoad() const { return headImageLoad_; }
    void setHeadImageLoad(bool loaded) { headImageLoad_ = loaded; }
    bool isVip() const { return isVip_; }
    int notificationCount() const { return notificationCount_; }
    const std::shared_ptr<RXUser>& user() const { return user_; }
    // Not owned; the owner clears it or outlives the header.
    void setDelegate(UserHeadViewDelegate* delegate) { delegate_ = delegate; }
    UserHeadViewDelegate* delegate() const { return delegate_; }
    const std::shared_ptr<RXRequest>& requestFollowCount() const { return requestFollowCount_; }

    // A different user (none included) is shown, then the counters are asked for.
    void setUser(std::shared_ptr<RXUser> user);
    virtual void updateUserHeadView();
    // The avatar from the user's address and the role badge.
    void updateHeadImage();
    // Only for the logged-in user's own header, one request at a time.
    void requestFollowsCount();
    void updateFollowingCount(const QVariant& following, const QVariant& follower);
    void updateUserIsVipIcon(bool isVip);
    void setNotificationCount(int count);

protected:
    void layoutSubviews() override;
    virtual void layoutCustomSubviews();
    void layoutIndicator();
    platform::ImageView* bg() const { return bg_; }

private:
    QPointer<ButtonWithComment> followingBtn_;
    QPointer<ButtonWithComment> followerBtn_;
    QPointer<MsgCountIndicator> indicator_;
    bool headImageLoad_ = false;
    bool isVip_ = false;
    int notificationCount_ = 0;
    std::shared_ptr<RXUser> user_;
    UserHeadViewDelegate* delegate_ = nullptr;
    QPointer<platform::ImageView> vipImg_;
    QPointer<platform::View> underLine_;
    QPointer<platform::ImageView> bg_;
    QPointer<UserAvatarBtn> hd_;
    std::shared_ptr<RXRequest> requestFollowCount_;
};
