/*
 * Shows one book of a reading list in a table row. The constructor creates the cover, the title
 * and three detail labels once; setBook stores the record, fills them and asks for a layout.
 * layoutSubviews then measures the title and stacks the detail lines below it. The row's height
 * comes from the cover alone, so a longer title moves the lines but never changes the row.
 */
#include "src/enterprise/team/BSReadingBookListTableCell.h"

#include "src/store/StoreMetrics.h"
#include "src/ui/BookCover.h"
#include "src/ui/RichTextLabelHelper.h"
#include "src/util/PrintfFormat.h"
#include "src/util/QEBConstants.h"

#include "platform/views/Image.h"

#include <QtCore/QUrl>

#include <algorithm>

namespace {

constexpr double kRowCoverTop = 10;
constexpr double kRowFinishedGap = 10;
constexpr double kRowCreatedGap = 20;

const QColor kRowTitleColor(51, 51, 51);
const QColor kRowDetailColor(165, 165, 165);

// The label is returned without a parent, so the caller has to add it to a view.
platform::Label* rowDetailLabel() {
    auto* label = new platform::Label();
    label->setBackgroundColor(Qt::transparent);
    label->setFont(platform::systemFont(storemetrics::byIdiom(12, 14)));
    label->setTextColor(kRowDetailColor);
    label->setTextAlignment(platform::TextAlignment::Left);
    return label;
}

} // namespace

BSReadingBookListTableCell::BSReadingBookListTableCell(CellStyle style,
                                                       const QString& reuseIdentifier)
    : CustomSeperatorLineCell(style, reuseIdentifier) {
    setBackgroundColor(Qt::transparent);
    platform::View* content = contentView();

    auto* cover = new BookCoverButton(
        QRectF(0, 0, QEBConstants::bookWidthInShelf(), QEBConstants::bookHeightInShelf()));
    // The cover is a button and would otherwise take taps meant for the row.
    cover->setUserInteractionEnabled(false);
    cover->setCropRateOfLR(storemetrics::kCoverCropRate);
    content->addSubview(cover);
    cover_ = cover;

    auto title = RichTextLabelHelper::initWithFrameNumberOfLines(QRectF(), kTitleLines);
    title->setBackgroundColor(Qt::transparent);
    title->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    title->setTextColor(kRowTitleColor);
    RichTextLabelHelper::setFontAndLineHeight(
        *title, platform::systemFont(storemetrics::byIdiom(14, 16)), storemetrics::byIdiom(16, 22));
    // The plain pointer has to be taken before release() on the next line, which empties the
    // unique_ptr as the view is handed over.
    titleLab_ = title.get();
    content->addSubview(title.release());

    // The list holds the addresses of the members, so one pass creates each label, stores it and
    // adds it to the row.
    for (QPointer<platform::Label>* line : {&readingLab_, &readedLab_, &createdLab_}) {
        *line = rowDetailLabel();
        content->addSubview(*line);
    }
}

BSReadingBookListTableCell::~BSReadingBookListTableCell() = default;

// layoutSubviews puts the cover kRowCoverTop from the top, so counting that gap twice leaves the
// same space below it.
double BSReadingBookListTableCell::cellHeight() {
    return QEBConstants::bookHeightInShelf() + 2 * kRowCoverTop;
}

double BSReadingBookListTableCell::margin() {
    return storemetrics::byIdiom(16, 24);
}

// A null book is accepted: the title and the date become empty, and the counts and shares read 0.
void BSReadingBookListTableCell::setBook(const std::shared_ptr<TeamReadBookModel>& book) {
    book_ = book;
    showCover();
    titleLab_->setText(book_ ? book_->ebookName() : QString());
    const qint64 reading = book_ ? book_->reading() : 0;
    const qint64 readed = book_ ? book_->readed() : 0;
    // The model gives shares as fractions, while the format expects per cent without decimals: 5
    // readers and a share of 0.256 print as 5 and 26%.
    readingLab_->setText(PrintfFormat::format(
        kReadingFormat, {reading, (book_ ? book_->readingPercent() : 0.0) * 100}));
    readedLab_->setText(PrintfFormat::format(
        kReadedFormat, {readed, (book_ ? book_->readedPercent() : 0.0) * 100}));
    createdLab_->setText(
        PrintfFormat::format(kCreatedFormat, {book_ ? book_->created() : QString()}));
    // A new title can need another height, and the detail lines depend on it, so the frames must
    // be worked out again.
    setNeedsLayout();
}

void BSReadingBookListTableCell::showCover() {
    const QString address = book_ ? book_->imageUrl() : QString();
    if (!address.isEmpty()) {
        cover_->setImageWithURLPlaceholderImage(
            QUrl(address), platform::Image::named(QString::fromLatin1(kPlaceholderImageName)));
        return;
    }
    if (!book_) {
        return;
    }
    // No picture of its own: a cover drawn with the book's name, at the size the cover has.
    cover_->setImageWithURLPlaceholderImage(QUrl(), platform::Image());
    // The drawn cover has no address, so it goes straight into the image view. It must follow the
    // call above, which sets an empty address and an empty placeholder.
    cover_->imgView()->setImage(
        BookCover::imageWithBookNameAndSize(book_->ebookName(), cover_->bounds().size()));
}

double BSReadingBookListTableCell::fittedTitleHeight() const {
    // This must equal the title width in layoutSubviews, or the text would wrap differently from
    // what was measured. With a row of 375, margins of 16 and a cover 75 wide, this gives 375 - 16
    // - 75 - 32 = 252; there, left is 107 and 375 - 16 - 107 = 252 too.
    const double width = std::max(0.0, bounds().width() - margin() -
                                           QEBConstants::bookWidthInShelf() - 2 * margin());
    // The height of 10000 is far more than the title can use, so the line limit alone caps the
    // result.
    return RichTextLabelHelper::sizeThatFitsConstraintsLimitedToNumberOfLines(
               *titleLab_, QSizeF(width, 10000), kTitleLines)
        .height();
}

void BSReadingBookListTableCell::layoutSubviews() {
    CustomSeperatorLineCell::layoutSubviews();
    const double m = margin();
    const QRectF coverFrame(m, kRowCoverTop, QEBConstants::bookWidthInShelf(),
                            QEBConstants::bookHeightInShelf());
    cover_->setFrame(coverFrame);

    // The detail lines hang under the title, so a one-line title pulls them up.
    const double left = coverFrame.right() + m;
    const double width = std::max(0.0, bounds().width() - m - left);
    const QRectF title(left, coverFrame.top(), width, fittedTitleHeight());
    titleLab_->setFrame(title);
    const double lineHeight = storemetrics::byIdiom(12, 14);
    // On a phone with a title 32 high, the title spans 10 to 42, then the lines span 54 to 66, 76
    // to 88 and 108 to 120. A title of 16 moves all three up by 16.
    const QRectF reading(left, title.bottom() + storemetrics::byIdiom(12, 14), width, lineHeight);
    readingLab_->setFrame(reading);
    const QRectF readed(left, reading.bottom() + kRowFinishedGap, width, lineHeight);
    readedLab_->setFrame(readed);
    createdLab_->setFrame(QRectF(left, readed.bottom() + kRowCreatedGap, width, lineHeight));
}
