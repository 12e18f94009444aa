#pragma once
// An input row of the app's forms (the missing-book form, the feedback form's contact fields):
// one text field across the row's full height, inset like the row's text, further in when the
// row is drawn as a tablet card.

#include "src/ui/RXSimpleListCell.h"

#include "platform/views/TextField.h"

#include <QtCore/QPointer>

class LackBookRegistrationCell : public RXSimpleListCell {
    Q_OBJECT

public:
    static constexpr char kFontFamily[] = "HelveticaNeue";
    static constexpr qreal kFontSize = 16;
    static constexpr int kTextGrey = 51;

    explicit LackBookRegistrationCell(CellStyle style = CellStyle::Value1,
                                      const QString& reuseIdentifier = QString());

    platform::TextField* textField() const { return textField_; }

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::TextField> textField_;
};
