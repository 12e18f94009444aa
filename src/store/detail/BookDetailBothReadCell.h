#pragma once
// The row of readers of a book ("TA们都读过"): as many round avatars as fit the row's width;
// a tapped avatar goes to the delegate, which opens that user's profile.

#include "src/ui/CustomSeperatorLineCell.h"

#include "platform/views/Label.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <memory>

class RXUser;
class TweetCellActionDelegate;
class UserAvatarBtn;

namespace platform {
class Control;
}

class BookDetailBothReadCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    using Users = QList<std::shared_ptr<RXUser>>;

    static constexpr char kReuseIdentifier[] = "BookDetailBothReadCell";
    static constexpr char kTitle[] = "TA们都读过";
    static constexpr char kTitleWithAmount[] = "TA们都读过（共%1人读过）";
    static constexpr char kAvatarPlaceholderName[] = "DefaultAvatar_Big";
    static constexpr int kFirstAvatarTag = 1000;
    static constexpr double kStripHeight = 48;
    static constexpr double kTitleWidth = 200;

    BookDetailBothReadCell(double width, const QString& identifier);

    // 102 on a phone, 128 on a tablet.
    static double cellHeight();

    double cellWidth() const { return cellWidth_; }
    platform::Label* titleLb() const { return titleLb_; }
    const Users& iconArray() const { return iconArray_; }
    // Avatar buttons for as many readers as fit, replacing the ones shown before.
    void setIconArray(const Users& users);
    const Users& allUserInfos() const { return allUserInfos_; }
    QList<UserAvatarBtn*> allUserBtns() const;
    // A non-zero total names it in the title; zero leaves the title as it is.
    void setUserListAmount(qint64 amount);
    TweetCellActionDelegate* delegate() const;
    // Not owned; a delegate that is a QObject is forgotten when it goes away.
    void setDelegate(TweetCellActionDelegate* delegate);
    // An avatar's action: hands its user to the delegate.
    void didClickIcon(platform::Control* sender);

private:
    double cellWidth_ = 0;
    QPointer<platform::Label> titleLb_;
    Users iconArray_;
    Users allUserInfos_;
    QList<QPointer<UserAvatarBtn>> allUserBtns_;
    TweetCellActionDelegate* delegate_ = nullptr;
    QPointer<QObject> delegateObject_;
    bool delegateIsObject_ = false;
};
