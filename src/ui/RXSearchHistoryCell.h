#pragma once
// A row of the community search history: a clock icon, the entry, and a delete button over the
// last 50 points of the row.

#include "platform/views/Button.h"
#include "ui/RXSimpleListCell.h"

#include <QtCore/QPointer>

class RXSearchHistoryCell : public RXSimpleListCell {
    Q_OBJECT

public:
    static constexpr const char* kIconImageName = "Icon_Time";
    static constexpr const char* kDeleteImageName = "Icon_Clear";
    static constexpr qreal kDeleteWidth = 50;
    // The title leaves this much of the row to the icon and the delete button.
    static constexpr qreal kTitleInset = 80;

    explicit RXSearchHistoryCell(CellStyle style = CellStyle::Subtitle,
                                 const QString& reuseIdentifier = QString());

    // The screen adds its own delete action.
    platform::Button* deleteBtn() const { return deleteBtn_; }
    void setDeleteBtn(platform::Button* button);

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::Button> deleteBtn_;
};
