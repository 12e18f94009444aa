#pragma once
// The gift package card at the top of the send-a-book order screen: the book's cover, title
// and author on a light grey card, with the package picture beside the cover. Main thread.

#include "src/ui/BookCoverButton.h"

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>

#include <memory>

class BookModel;

class SendBookInfoView : public platform::View {
    Q_OBJECT

public:
    static constexpr int kBackgroundGrey = 242;
    static constexpr double kCoverCropRate = 0.17;
    static constexpr char kPackageImage[] = "Icon_Package";
    static constexpr char kCoverPlaceholder[] = "Placeholder_BookCover_Medium";

    explicit SendBookInfoView(const QRectF& frame);
    ~SendBookInfoView() override;

    const std::shared_ptr<BookModel>& bookModel() const { return bookModel_; }
    // Loads the cover and shows the title and author.
    void setBookModel(const std::shared_ptr<BookModel>& book);

    BookCoverButton* coverView() const { return coverView_; }
    platform::Label* titleLabel() const { return titleLabel_; }
    platform::Label* authorLabel() const { return authorLabel_; }
    platform::ImageView* packageIcon() const { return packageIcon_; }

    void layoutSubviews() override;

private:
    std::shared_ptr<BookModel> bookModel_;
    QPointer<BookCoverButton> coverView_;
    QPointer<platform::Label> titleLabel_;
    QPointer<platform::Label> authorLabel_;
    QPointer<platform::ImageView> packageIcon_;
};
