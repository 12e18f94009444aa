#pragma once
// A small collection cell: a round avatar with the nick name under it that opens the user's
// page, or, without a user, the more-users cell ("全部") that asks the delegate for more.

#include "community/people/UserButtonCellActionDelegate.h"
#include "ui/WebImageButton.h"

#include "platform/views/CollectionViewCell.h"
#include "platform/views/Label.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>

#include <memory>

class UserButtonCell : public platform::CollectionViewCell {
    Q_OBJECT

public:
    static constexpr char kMoreImage[] = "Recommend_MoreBtn";
    static constexpr char kMoreTitle[] = "全部";

    explicit UserButtonCell(const QRectF& frame = QRectF());

    // 60 / 75.
    static qreal defaultCellWidth();
    // The avatar, the name and the gaps around the name.
    static qreal defaultCellHeight();

    WebImageButton* headButton() const { return headButton_; }
    platform::Label* titleLabel() const { return titleLabel_; }
    const std::shared_ptr<RXUser>& user() const { return user_; }
    // A user other than the current one loads its avatar and name; none makes the more-users
    // cell.
    virtual void setUser(const std::shared_ptr<RXUser>& user);
    // Not owned; a screen that can also reveal a page (a view controller).
    UserButtonCellActionDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(UserButtonCellActionDelegate* delegate) { delegate_.reset(delegate); }

    // Opens the user's page through the delegate, or asks it for more users.
    void tapHeadButton(platform::Button* button);

private:
    QPointer<WebImageButton> headButton_;
    QPointer<platform::Label> titleLabel_;
    std::shared_ptr<RXUser> user_;
    platform::WeakDelegate<UserButtonCellActionDelegate> delegate_;
};
