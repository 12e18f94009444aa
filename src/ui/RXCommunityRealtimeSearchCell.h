#pragma once
// A suggestion row of the community search: a magnifier icon and the suggestion's text; the row
// keeps the suggestion it shows for the screen.

#include "ui/RXSimpleListCell.h"

#include <QtCore/QVariant>

class RXCommunityRealtimeSearchCell : public RXSimpleListCell {
    Q_OBJECT

public:
    static constexpr const char* kIconImageName = "Reader_Btn_Search";

    explicit RXCommunityRealtimeSearchCell(CellStyle style = CellStyle::Subtitle,
                                           const QString& reuseIdentifier = QString());

    // The suggestion shown, kept for the screen.
    QVariant model() const { return model_; }
    void setModel(const QVariant& model);

protected:
    void layoutSubviews() override;

private:
    QVariant model_;
};
