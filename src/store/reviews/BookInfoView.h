#pragma once
// The strip that names the book a review is about, above the composer's tool bar: its cover
// (the middle of the picture), its title and its author on a light grey ground. On the smallest
// phone screen (640 × 960 pixels) it has no height and shows nothing. Main thread.

#include "src/ui/BookCoverButton.h"

#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>

#include <memory>

class BookModel;

class BookInfoView : public platform::View {
    Q_OBJECT

public:
    static constexpr char kCoverPlaceholderName[] = "Placeholder_BookCover_Medium";
    static constexpr int kBackgroundGrey = 242;
    static constexpr double kCropRateOfLR = 0.17;

    explicit BookInfoView(const QRectF& frame);

    // The strip's height: 0 on a 640 × 960 screen, else 76, 96 on a tablet.
    static double bookInfoViewHight();

    const std::shared_ptr<BookModel>& bookInfo() const { return bookInfo_; }
    // A missing book changes nothing.
    void setBookInfo(const std::shared_ptr<BookModel>& book);

    BookCoverButton* coverImg() const { return coverImg_; }
    platform::Label* titleLbl() const { return titleLbl_; }
    platform::Label* authorLbl() const { return authorLbl_; }

private:
    std::shared_ptr<BookModel> bookInfo_;
    QPointer<BookCoverButton> coverImg_;
    QPointer<platform::Label> titleLbl_;
    QPointer<platform::Label> authorLbl_;
};
