#pragma once
// The note row with a "未公开" mark at its top right for notes that are not public (the
// reading-journey page of a book lists them so).

#include "notes/EpubNoteCell.h"

class PublicNoteCell : public EpubNoteCell {
    Q_OBJECT

public:
    static constexpr char kNotPublicText[] = "未公开";
    // The mark's frame: its left edge this far left of the row's right edge, its top and size.
    static constexpr qreal kPhoneRightOffset = 116;
    static constexpr qreal kPadRightOffset = 124;
    static constexpr qreal kPhoneTop = 12;
    static constexpr qreal kPadTop = 13;
    static constexpr QSizeF kIndicatorSize{100, 20};

    explicit PublicNoteCell(CellStyle style = CellStyle::Default,
                            const QString& reuseIdentifier = QString());
    ~PublicNoteCell() override;

    // The note row's height.
    static qreal cellHeightWithBooknote(const BookNoteItem& note, qreal width);

    // The note row's filling; the mark only for a note that is not public.
    void resetBookNote(const BookNoteItem& note);

    platform::Label* publicIndicator() const { return publicIndicator_; }
    void setPublicIndicator(platform::Label* indicator);

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::Label> publicIndicator_;
};
