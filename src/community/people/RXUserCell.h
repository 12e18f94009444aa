#pragma once
// One row of a community user list: the avatar with its role badge, the nick name, one line of
// role description or summary, and a follow button whose face tells the relation (follow,
// following, mutual). One's own row shows an arrow instead of the button. The button's taps
// go to the delegate.

#include "src/community/feed/TweetCellActionDelegate.h"
#include "src/community/people/UserAvatarBtn.h"
#include "src/community/people/UserNameLinkBtn.h"
#include "src/ui/CustomSeperatorLineCell.h"

#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>

#include <memory>

class RXUser;

class RXUserCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    static constexpr char kFollowImage[] = "Add_Focus_Large";
    static constexpr char kFollowingImage[] = "Already_Focus_Large";
    static constexpr char kMutualImage[] = "EachOther_Focus_Large";
    static constexpr char kArrowImage[] = "Icon_Arrow_Right";
    static constexpr qreal kFollowBtnWidth = 70;
    static constexpr qreal kFollowBtnHeight = 28;
    static constexpr int kSummaryGrey = 153;

    // `initWithWidth:identifier:`: the row laid out for a table `width` wide.
    RXUserCell(qreal width, const QString& reuseIdentifier);

    // 40 / 50.
    static qreal avatarWidth();
    // The row height: 72 / 90.
    static qreal cellHeight();

    UserAvatarBtn* avatar() const { return avatar_; }
    UserNameLinkBtn* nameLbl() const { return nameLbl_; }
    platform::Label* summaryLbl() const { return summaryLbl_; }
    platform::Button* followBtn() const { return followBtn_; }
    qreal cellWidth() const { return cellWidth_; }
    const std::shared_ptr<RXUser>& user() const { return user_; }

    bool showFollowBtn() const { return showFollowBtn_; }
    // Shows or hides the button and lays the row out again, only when the value changes.
    void setShowFollowBtn(bool show);
    bool showIndicatorView() const { return showIndicatorView_; }
    void setShowIndicatorView(bool show);

    TweetCellActionDelegate* delegate() const { return delegate_.get(); }
    // Not owned.
    void setDelegate(TweetCellActionDelegate* delegate) { delegate_.reset(delegate); }

    // Fills the row for `user`: the button's face from the relation, or the arrow on one's own
    // row or when the button may not show.
    void resetUser(const std::shared_ptr<RXUser>& user);
    // The button's action: the delegate hears of it with this row and the button.
    void onTapFollowBtn(platform::Button* button);

protected:
    void layoutSubviews() override;

private:
    QPointer<UserAvatarBtn> avatar_;
    QPointer<UserNameLinkBtn> nameLbl_;
    QPointer<platform::Label> summaryLbl_;
    QPointer<platform::Button> followBtn_;
    qreal cellWidth_ = 0;
    bool showFollowBtn_ = true;
    bool showIndicatorView_ = false;
    std::shared_ptr<RXUser> user_;
    platform::WeakDelegate<TweetCellActionDelegate> delegate_;
};
