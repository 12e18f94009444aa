#pragma once
// The one-column book row of the library lists: the cover, the title, the author, a detail
// line and a size line, with a disclosure arrow. Rows with a download button build on it.
// Main thread.

#include "src/ui/BookCoverButton.h"
#include "src/ui/CustomSeperatorLineCell.h"

#include "platform/views/Label.h"

#include <QtCore/QPointer>

#include <memory>

class BookModel;

class BookOneColCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    static constexpr char kPlaceholderCoverName[] = "Placeholder_BookCover_Medium";
    static constexpr char kArrowImageName[] = "Icon_Arrow_Right";
    static constexpr char kSizeFormat[] = "%.2fMB";

    // `initWithWidth:identifier:`: a row for a table `width` points wide.
    BookOneColCell(double width, const QString& identifier);

    // The list cover's height and a margin above and below it: 112 on a phone, 152 on a tablet.
    static double cellHeight();

    BookCoverButton* coverImg() const { return coverImg_; }
    platform::Label* titleLbl() const { return titleLbl_; }
    platform::Label* authorLbl() const { return authorLbl_; }
    platform::Label* detailLbl() const { return detailLbl_; }
    platform::Label* miscLbl() const { return miscLbl_; }
    bool showIndicatorView() const { return showIndicatorView_; }
    // Hides the disclosure arrow when false.
    void setShowIndicatorView(bool show);

    // Fills the row from the book: a store book's cover, title, author and size, or an imported
    // or cloud document's own texts and a cover drawn from the title. A document without its
    // Document record leaves the row as it was.
    virtual void updateBookModel(const std::shared_ptr<BookModel>& book);

    // The size line of a size in megabytes.
    static QString sizeText(double megabytes);

protected:
    void layoutSubviews() override;

private:
    QPointer<BookCoverButton> coverImg_;
    QPointer<platform::Label> titleLbl_;
    QPointer<platform::Label> authorLbl_;
    QPointer<platform::Label> detailLbl_;
    QPointer<platform::Label> miscLbl_;
    bool showIndicatorView_ = true;
};
