#pragma once
// A list row that finds the image of the table's edit-mode selection control once it shows,
// so that subclasses can draw their own selected and unselected marks there.

#include "platform/views/ImageView.h"
#include "ui/CustomSeperatorLineCell.h"

#include <QtCore/QPointer>

class CustomDeleteConfirmCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    using CustomSeperatorLineCell::CustomSeperatorLineCell;

    // The image view of the edit control while it shows, else nullptr.
    platform::ImageView* editIndicator() const { return editIndicator_; }
    void setEditIndicator(platform::ImageView* indicator) { editIndicator_ = indicator; }

    void setSelected(bool selected, bool animated) override;
    // Stores the image view of each control among the row's direct subviews (the last one
    // stays), running updateEditControlIcon() after each.
    void findEditControl();

protected:
    void willTransitionToState(unsigned state) override;
    // Restyles editIndicator(); empty here.
    virtual void updateEditControlIcon();

private:
    QPointer<platform::ImageView> editIndicator_;
};
