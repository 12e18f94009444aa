#pragma once
// A row of the reader's note lists: the relative time of the note, the quoted passage (up to
// three lines, traditional characters while the reader shows those) and, when the note has
// text, up to three lines of it. In edit mode it shows the reader's selection mark. Coloured
// from the reader's palette when made.

#include "community/posts/BookDigestView.h"
#include "platform/components/RichTextLabel.h"
#include "platform/views/Label.h"
#include "reader-tools/ReaderBaseCell.h"

#include <QtCore/QPointer>

class BookNoteItem;

class EpubNoteCell : public ReaderBaseCell {
    Q_OBJECT

public:
    struct Metrics {
        // Side inset I; the content is the row width less twice it.
        qreal inset;
        qreal timeTop;
        qreal timeFontSize;
        // Where the passage's text starts.
        qreal digestTextTop;
        // From the passage's text to the note's text.
        qreal noteGap;
        qreal noteFontSize;
        qreal noteLineHeight;
        qreal bottomInset;
    };
    static constexpr Metrics kPhoneMetrics{16, 14, 16, 44, 16, 16, 24, 14};
    static constexpr Metrics kPadMetrics{24, 24, 14, 54, 20, 18, 28, 24};
    static Metrics metrics();

    static constexpr qreal kTimeWidth = 100;
    static constexpr unsigned kDigestLines = 3;
    static constexpr int kNoteLines = 3;

    explicit EpubNoteCell(CellStyle style = CellStyle::Default,
                          const QString& reuseIdentifier = QString());
    ~EpubNoteCell() override;

    // The height of a row `width` wide showing `note`.
    static qreal cellHeightWithBooknote(const BookNoteItem& note, qreal width);
    // Where the passage box starts (its text starts lower by the box's top margin).
    static qreal digestOrigin_y();

    void resetBookNote(const BookNoteItem& note);

    platform::Label* timeLbl() const { return timeLbl_; }
    BookDigestView* digestView() const { return digestView_; }
    // Made when a note with text is first shown.
    platform::RichTextLabel* noteLabel() const { return noteLabel_; }

protected:
    void layoutSubviews() override;
    void updateEditControlIcon() override;

private:
    QPointer<platform::Label> timeLbl_;
    QPointer<BookDigestView> digestView_;
    QPointer<platform::RichTextLabel> noteLabel_;
};
