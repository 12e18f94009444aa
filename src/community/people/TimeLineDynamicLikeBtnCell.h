#pragma once
// A row holding one large two-state like button in its middle, under a post's detail. The
// hosting screen wires the button and sets its state.

#include "community/feed/TweetCellActionDelegate.h"
#include "ui/CustomSeperatorLineCell.h"
#include "ui/DuoStateButton.h"

#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>

class TimeLineDynamicLikeBtnCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    static constexpr char kCellIdentifier[] = "LikeBtnCell";
    static constexpr char kOffImage[] = "Icon_LikeBtn_normal";
    static constexpr char kOnImage[] = "Icon_LikeBtn_selected";

    // `initWithWidth:andIdentifier:`: a row `width` wide, as high as a user row.
    TimeLineDynamicLikeBtnCell(qreal width, const QString& reuseIdentifier);

    DuoStateButton* recommendBtn() const { return recommendBtn_; }
    TweetCellActionDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(TweetCellActionDelegate* delegate) { delegate_.reset(delegate); }

    // Passes the button to the delegate.
    void onRecommendBtnPressed(DuoStateButton* button);

private:
    QPointer<DuoStateButton> recommendBtn_;
    platform::WeakDelegate<TweetCellActionDelegate> delegate_;
};
