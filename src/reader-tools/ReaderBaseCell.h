#pragma once
// The base of the reader's list rows: the reader's row fill, a selected fill washed with the
// text colour, the reader's separator and title colours, read once when the row is made.

#include "ui/CustomDeleteConfirmCell.h"

class ReaderBaseCell : public CustomDeleteConfirmCell {
    Q_OBJECT

public:
    explicit ReaderBaseCell(CellStyle style = CellStyle::Default,
                            const QString& reuseIdentifier = QString());
};
