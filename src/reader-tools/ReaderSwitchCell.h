#pragma once
// The reader's row with a switch: the UI kit's switch row in the reader's colours (read once
// when the row is made), the switch's "on" colour the reader's accent, no selected fill.

#include "ui/RXSimpleSwitchCell.h"

#include <QtGui/QColor>

class ReaderSwitchCell : public RXSimpleSwitchCell {
    Q_OBJECT

public:
    explicit ReaderSwitchCell(CellStyle style = CellStyle::Subtitle,
                              const QString& reuseIdentifier = QString());

    // A reused row keeps the title colour it was made with.
    void prepareForReuse() override;

private:
    QColor titleColor_;
};
