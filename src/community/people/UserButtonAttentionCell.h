#pragma once
// The small user cell with a follow button under the name, its face from whether the current
// user follows the cell's user; the tap goes to the delegate.

#include "community/people/UserButtonCell.h"

#include "platform/views/Button.h"

class UserButtonAttentionCell : public UserButtonCell {
    Q_OBJECT

public:
    static constexpr char kFollowImage[] = "Add_Focus";
    static constexpr char kFollowingImage[] = "Already_Focus";

    explicit UserButtonAttentionCell(const QRectF& frame = QRectF());

    // 60 / 75.
    static qreal defaultCellWidth();
    // The base height and the follow button's.
    static qreal defaultCellHeight();

    platform::Button* focusButton() const { return focusButton_; }
    void setUser(const std::shared_ptr<RXUser>& user) override;
    void tapFocusButton(platform::Button* button);

private:
    QPointer<platform::Button> focusButton_;
};
