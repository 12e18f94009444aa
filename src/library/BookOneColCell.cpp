/*
 * Builds the row's views once in the constructor, fills them in updateBookModel and places the
 * texts in layoutSubviews. The cover's frame is set at construction and the text column is
 * measured from it: title and author hang from the top margin, while the detail and size lines
 * stand on the cover's bottom edge. The detail label is created and placed here but filled by
 * whoever uses the row.
 */
#include "src/library/BookOneColCell.h"

#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/ui/BookCover.h"
#include "src/ui/BookCoverButton.h"
#include "src/ui/ListCellStyle.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

namespace {

constexpr double kCoverCropRate = 0.17;
constexpr double kCoverToText = 16;
constexpr double kTitleHeight = 20;
// Kept free at the right of the text column for the row's button or arrow.
constexpr double kTextRightRoom = 60;
constexpr double kTitleToAuthor = 6;
constexpr double kBytesPerMegabyte = 1048576.0;

double titleFontSize() {
    return platform::DeviceProfile::current().isPad() ? 16 : 14;
}

QFont labelFont() {
    return platform::systemFont(QEBConstants::labelFontSize());
}

platform::Label* addLabel(platform::View* parent, const QFont& font, const QColor& color) {
    auto* label = new platform::Label();
    label->setFont(font);
    label->setTextColor(color);
    label->setBackgroundColor(Qt::transparent);
    parent->addSubview(label);
    return label;
}

} // namespace

BookOneColCell::BookOneColCell(double width, const QString& identifier)
    : CustomSeperatorLineCell(CellStyle::Default, identifier) {
    setFrame(QRectF(0, 0, width, cellHeight()));
    const double margin = QEBConstants::cellMarginBookList();
    auto* cover = new BookCoverButton(
        QRectF(margin, margin, QEBConstants::bookWidthInList(), QEBConstants::bookHeightInList()));
    cover->setCropRateOfLR(kCoverCropRate);
    // The cover is a button but serves as a picture here, so it takes no touches of its own.
    cover->setUserInteractionEnabled(false);
    contentView()->addSubview(cover);
    coverImg_ = cover;

    titleLbl_ = addLabel(contentView(), platform::boldSystemFont(titleFontSize()),
                         ListCellStyle::darkGrey());
    authorLbl_ = addLabel(contentView(), labelFont(), ListCellStyle::lightGrey());
    detailLbl_ = addLabel(contentView(), labelFont(), ListCellStyle::lightGrey());
    miscLbl_ = addLabel(contentView(), labelFont(), ListCellStyle::lightGrey());

    setAccessoryView(
        new platform::ImageView(platform::Image::named(QString::fromLatin1(kArrowImageName))));
    // The same margin as the cover's, so the line starts at the cover's left edge.
    setSeparatorLineInset(margin);
}

double BookOneColCell::cellHeight() {
    return QEBConstants::bookHeightInList() + 2 * QEBConstants::cellMarginBookList();
}

void BookOneColCell::setShowIndicatorView(bool show) {
    showIndicatorView_ = show;
    // The flag is kept even when the row has no accessory view to hide.
    if (platform::View* arrow = accessoryView()) {
        arrow->setHidden(!show);
    }
}

QString BookOneColCell::sizeText(double megabytes) {
    return QString::asprintf(kSizeFormat, megabytes);
}

void BookOneColCell::updateBookModel(const std::shared_ptr<BookModel>& book) {
    if (!book) {
        return;
    }
    const auto drawnCover = [&] {
        // No address: a picture still loading for an earlier book must not land here.
        coverImg_->setImageWithURLPlaceholderImage(
            QUrl(), BookCover::imageWithBookNameAndSize(book->title(), coverImg_->frame().size()));
    };
    // An id below 1 marks a book without a store entry, whose texts come from its Document.
    if (book->bookID() < 1) {
        const std::shared_ptr<Document>& document = book->doc();
        if (!document) {
            return;
        }
        titleLbl_->setText(document->bookNameNotNil());
        authorLbl_->setText(document->authorName());
        drawnCover();
        // The document's size is in bytes, unlike book->size(), which is in megabytes already:
        // 5242880 bytes become "5.00MB".
        miscLbl_->setText(sizeText(double(document->yunFileSize()) / kBytesPerMegabyte));
        return;
    }
    if (!book->coverURL().isEmpty()) {
        coverImg_->setImageWithURLPlaceholderImage(
            QUrl(book->coverURL()),
            platform::Image::named(QString::fromLatin1(kPlaceholderCoverName)));
    } else {
        drawnCover();
    }
    titleLbl_->setText(book->title());
    authorLbl_->setText(book->author());
    miscLbl_->setText(sizeText(book->size()));
}

void BookOneColCell::layoutSubviews() {
    CustomSeperatorLineCell::layoutSubviews();
    const double width = bounds().width();
    const double margin = QEBConstants::cellMarginBookList();
    const QRectF cover = coverImg_->frame();
    // For a cover whose right edge is at 80, the texts start at 96, and a row 320 wide leaves them
    // 320 - 96 - 60 = 164.
    const double x = cover.left() + kCoverToText + cover.width();
    const double textWidth = width - x - kTextRightRoom;
    const QFont font = labelFont();
    const double lineHeight = platform::fontLineHeight(font);
    const double pointSize = platform::fontSize(font);
    titleLbl_->setFrame(QRectF(x, margin, textWidth, kTitleHeight));
    // The offset uses the title's font size, not its frame height: 14 + 6 = 20 on a phone, right
    // where the title's frame ends, and 16 + 6 = 22 on a tablet, 2 below it.
    authorLbl_->setFrame(
        QRectF(x, margin + titleFontSize() + kTitleToAuthor, textWidth, lineHeight));
    // Both lower lines are counted up from the cover's bottom. With a 12-point font, a line height
    // of 15 and the bottom at 100, the size line starts at 88 and the detail line at 73, so they
    // touch without overlapping.
    detailLbl_->setFrame(QRectF(x, cover.bottom() - pointSize - lineHeight, textWidth, lineHeight));
    miscLbl_->setFrame(QRectF(x, cover.bottom() - pointSize, textWidth, lineHeight));
}
