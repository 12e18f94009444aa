#pragma once
// One review row: the reviewer's round avatar and name (both open the reviewer's page through
// the delegate), the stars, the relative time and the review text, placed by the row's frame
// model.

#include "src/community/people/UserAvatarBtn.h"
#include "src/ui/CustomSeperatorLineCell.h"
#include "src/ui/RXDisabledRateView.h"

#include "platform/components/RichTextLabel.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"

#include <QtCore/QPointer>

#include <memory>

class BookCommentCellFrameModel;
class TweetCellActionDelegate;

class BookCommentCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    static constexpr const char* kReuseIdentifier = "tweet_cell";
    static constexpr const char* kArrowImageName = "Icon_Arrow_Right";
    static constexpr const char* kAvatarPlaceholderName = "DefaultAvatar_Big";

    // `initWithBookID:width:identifier:` (the id is not used).
    BookCommentCell(qint64 bookID, double width, const QString& identifier);

    const std::shared_ptr<BookCommentCellFrameModel>& cellFarmeModel() const {
        return cellFarmeModel_;
    }
    // Fills the parts from the model's review and gives them the model's frames.
    void setCellFarmeModel(const std::shared_ptr<BookCommentCellFrameModel>& model);
    TweetCellActionDelegate* delegate() const;
    // Not owned; a delegate that is a QObject is forgotten when it goes away.
    void setDelegate(TweetCellActionDelegate* delegate);
    // None also hides the arrow.
    void setAccessoryType(AccessoryType type);

    UserAvatarBtn* userAvatarBtn() const { return userAvatarBtn_; }
    platform::Button* nameBtn() const { return nameBtn_; }
    platform::Label* timeLbl() const { return timeLbl_; }
    platform::RichTextLabel* comment() const { return comment_; }
    RXDisabledRateView* rate() const { return rate_; }
    double cellWidth() const { return cellWidth_; }

    void onUserBtnPressed(platform::Control* sender);

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::RichTextLabel> comment_;
    QPointer<RXDisabledRateView> rate_;
    std::shared_ptr<BookCommentCellFrameModel> cellFarmeModel_;
    TweetCellActionDelegate* delegate_ = nullptr;
    QPointer<QObject> delegateObject_;
    bool delegateIsObject_ = false;
    QPointer<UserAvatarBtn> userAvatarBtn_;
    QPointer<platform::Button> nameBtn_;
    QPointer<platform::Label> timeLbl_;
    double cellWidth_ = 0;
};
