#pragma once
// The likes row of a post's detail: the like icon, the likers' avatars as far as they fit, and,
// when not all of them fit, the total count with an arrow over an invisible button at the right
// end that the owning page wires to open the full list of likers.

#include "community/feed/TweetCellActionDelegate.h"
#include "ui/RXSimpleListCell.h"

#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <memory>

class RXRecommendInfo;

class RecommendSectionCell : public RXSimpleListCell {
    Q_OBJECT

public:
    static constexpr char kLikeIconImage[] = "icon_points_good_mark";
    static constexpr char kAvatarPlaceholderImage[] = "DefaultAvatar_Big";
    // Shown instead of the count from a thousand likes on.
    static constexpr char kManyLikesText[] = "1k+";
    static constexpr int kAvatarTagBase = 200;
    static constexpr int kCountGrey = 165;
    static constexpr int kManyLikesThreshold = 1000;
    static constexpr qreal kLikeIconSide = 18;

    // `initWithWidth:reuseIdentifier:`: a row `width` wide and as high as a user row.
    RecommendSectionCell(qreal width, const QString& reuseIdentifier);

    qreal leftImageViewHeight() const { return leftImageViewHeight_; }
    qreal leftImageViewWidth() const { return leftImageViewWidth_; }
    qreal moreBtnWidth() const { return moreBtnWidth_; }

    TweetCellActionDelegate* delegate() const { return delegate_.get(); }
    // Not owned; hears of taps on the avatars.
    void setDelegate(TweetCellActionDelegate* delegate) { delegate_.reset(delegate); }

    const QList<std::shared_ptr<RXRecommendInfo>>& recommends() const { return recommends_; }
    platform::ImageView* leftImageView() const { return leftImageView_; }
    platform::Label* moreLabel() const { return moreLabel_; }
    // The owner adds its own action (open the full list) for touch-up-inside.
    platform::Button* moreBtn() const { return moreBtn_; }

    // `setRecommends:totalCount:`: shows `recommends` (newest first) and the post's `totalCount`
    // of likes. An empty list only updates the count text.
    void setRecommends(const QList<std::shared_ptr<RXRecommendInfo>>& recommends,
                       qint64 totalCount);
    // The avatars now in the row, left to right.
    QList<platform::Button*> avatarButtons() const;

    // The count text: the total in decimal below a thousand, otherwise "1k+".
    static QString countText(qint64 totalCount);
    // How many avatars fit in a row `width` wide beside a count text `countTextWidth` wide.
    static int fittingAvatarCount(qreal width, qreal countTextWidth);

    // An avatar's action: tells the delegate about the user of the like at tag − 200.
    void onUserBtnPressed(platform::Button* sender);

private:
    qreal leftImageViewHeight_ = kLikeIconSide;
    qreal leftImageViewWidth_ = 50;
    qreal moreBtnWidth_ = 60;
    platform::WeakDelegate<TweetCellActionDelegate> delegate_;
    QList<std::shared_ptr<RXRecommendInfo>> recommends_;
    QPointer<platform::ImageView> leftImageView_;
    QPointer<platform::Label> moreLabel_;
    QPointer<platform::Button> moreBtn_;
};
