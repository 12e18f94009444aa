#pragma once
// A book as a store grid shows it: the cover, two lines of title under it and the author,
// the text column a whole number of characters wide and centred under the cover.

#include "src/ui/BookCoverButton.h"

#include "platform/components/RichTextLabel.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtCore/QSizeF>

#include <memory>

class BookModel;

class BookAtStoreCoverView : public platform::View {
    Q_OBJECT

public:
    explicit BookAtStoreCoverView(const QRectF& frame = QRectF());

    // The cover, a gap of 8, two title lines, one author line and a bottom margin.
    static QSizeF itemSize();

    // The cover (falling back to the large cover), the title and the author.
    void updateBookInfo(const BookModel& book);

    BookCoverButton* coverView() const { return coverView_; }
    platform::RichTextLabel* titleLbl() const { return titleLbl_; }
    platform::Label* authorLabel() const { return authorLabel_; }

private:
    QPointer<BookCoverButton> coverView_;
    QPointer<platform::RichTextLabel> titleLbl_;
    QPointer<platform::Label> authorLabel_;
};
