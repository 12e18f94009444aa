#pragma once
// The "喜欢" button with a heart that marks a book as wished for. It only shows the two states
// and follows the edition's theme colour; its owner attaches the tap, sends the wish request
// and animates the heart (exposed as favImage). Main thread.

#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <QtCore/QPointer>

class BookLikeBtn : public platform::Button {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "喜欢";
    static constexpr char kWishedImageName[] = "TweetCollectionBtn_Hover";
    static constexpr char kUnwishedImageName[] = "TweetCollectionBtn_UnHover";

    explicit BookLikeBtn(const QRectF& frame);

    bool isLike() const { return isLike_; }
    // A different value is stored and shown; an equal one changes nothing.
    void setIsLike(bool isLike);
    platform::View* btnLineView() const { return btnLineView_; }
    platform::ImageView* favImage() const { return favImage_; }
    platform::Label* btnLabel() const { return btnLabel_; }
    // How many times a state's look was applied (the theme closure and state changes).
    int looksApplied() const { return looksApplied_; }

    // Applies the look of the current state.
    void chageFavImageState();

private:
    bool isLike_ = false;
    QPointer<platform::View> btnLineView_;
    QPointer<platform::ImageView> favImage_;
    QPointer<platform::Label> btnLabel_;
    int looksApplied_ = 0;
};
