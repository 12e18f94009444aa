#pragma once
// The reader's plain settings row: the UI kit's row in the reader's colours (read once when
// the row is made), its arrow the reader's arrow in the secondary text colour.

#include "ui/RXSimpleListCell.h"

#include <QtGui/QColor>

class ReaderListCell : public RXSimpleListCell {
    Q_OBJECT

public:
    static constexpr const char* kArrowImageName = "Reader_Icon_Arrow_Right";

    explicit ReaderListCell(CellStyle style = CellStyle::Subtitle,
                            const QString& reuseIdentifier = QString());

    // A reused row keeps the title colour it was made with.
    void prepareForReuse() override;

private:
    QColor titleColor_;
};
