#pragma once
// A list row with a text field after a fixed-width title (login and profile forms).

#include "platform/views/TextField.h"
#include "ui/RXSimpleListCell.h"

#include <QtCore/QPointer>

class RXSimpleInputCell : public RXSimpleListCell {
    Q_OBJECT

public:
    static constexpr qreal kTitleWidth = 96;

    explicit RXSimpleInputCell(CellStyle style = CellStyle::Subtitle,
                               const QString& reuseIdentifier = QString());

    platform::TextField* inputView() const { return inputView_; }

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::TextField> inputView_;
};
