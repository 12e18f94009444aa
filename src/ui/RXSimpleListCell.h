#pragma once
// The plain settings row: a title on the left, a grey detail text on the right, an arrow, a dot
// badge before the arrow while there are notifications, and a closure the owning screen runs
// when the row is selected. Hairline separator inset like the text; tablet metrics larger.

#include "ui/CustomSeperatorLineCell.h"
#include "ui/MsgCountIndicator.h"

#include <QtCore/QPointer>

#include <functional>

class RXSimpleListCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    static constexpr const char* kArrowImageName = "Icon_Arrow_Right";
    static constexpr qreal kBadgeSide = 5;

    // Always made in the subtitle style, so that both the title and the detail label exist.
    explicit RXSimpleListCell(CellStyle style = CellStyle::Subtitle,
                              const QString& reuseIdentifier = QString());

    int notificationCount() const { return notificationCount_; }
    // The badge shows exactly while the count is above 0 (the count itself is not shown).
    void setNotificationCount(int count);
    std::function<void()> selectedAction() const { return selectedAction_; }
    void setSelectedAction(std::function<void()> action) { selectedAction_ = std::move(action); }

    // Head line and separator insets follow the row's place in its group.
    void setCellPosition(int position) override;
    // None hides the arrow (another type does not show it again; reuse does).
    void setAccessoryType(AccessoryType type);
    void prepareForReuse() override;

    MsgCountIndicator* indicator() const { return indicator_; }

protected:
    void layoutSubviews() override;
    // The search rows' small icon: at the side inset, 14 (16 on a tablet) points square,
    // centred vertically, with the title one icon width after it, centred vertically.
    void layoutLeadingIcon();

private:
    QPointer<MsgCountIndicator> indicator_;
    int notificationCount_ = 0;
    std::function<void()> selectedAction_;
};
