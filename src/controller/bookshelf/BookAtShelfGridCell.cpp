/*
 * Shows one bookshelf tile: a book, a document, the add-book tile or a folder. The constructor
 * builds the fixed views; updateView then fills cover, title, bottom line and ribbon from an item,
 * while updateLoadingView separately decides what the download and update overlay shows. The item
 * given to updateView is kept, so that a theme change can draw it again and a tap on the update
 * button can name it to the delegate. The edit mark is a child of the highlight mask and so shows
 * only while the mask does, which ties selection, highlighting and a folder's selected count
 * together.
 */
#include "src/controller/bookshelf/BookAtShelfGridCell.h"

#include "src/app/ToB_ThemeImage.h"
#include "src/controller/bookshelf/BookShelfCellLook.h"
#include "src/controller/bookshelf/BookShelfCoverImgView.h"
#include "src/controller/bookshelf/DirBookCoverThumbView.h"
#include "src/controller/bookshelf/ShelfBookStateCoverView.h"
#include "src/controller/bookshelf/ZOZuruDownloadProgressView.h"
#include "src/data/BookModel.h"
#include "src/data/BookshelfDirItem.h"
#include "src/data/BookshelfItem.h"
#include "src/data/Document.h"
#include "src/data/EBookReadProgress.h"
#include "src/download/DownloadAssistant.h"
#include "src/ui/QEBThemeColor.h"
#include "src/ui/RichTextLabelHelper.h"
#include "src/ui/Tint.h"
#include "src/util/QEBConstants.h"

#include "platform/components/RichTextLabel.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Snapshot.h"

#include <QtCore/QUrl>

namespace {

constexpr char kTitleFontFamily[] = "HelveticaNeue";
constexpr char kBookCountFormat[] = "%1本";
// Only %1 is replaced, and the last percent sign stays: 42.4 gives "42.4%".
constexpr char kPercentFormat[] = "%1%";
constexpr char kAddBookName[] = "Placeholder_AddBook";
constexpr char kAddBookAltName[] = "Placeholder_AddBook_Alt";
constexpr char kFolderName[] = "Placeholder_BookFolder";
constexpr char kFolderAltName[] = "Placeholder_BookFolder_Alt";
constexpr char kSelectedTickName[] = "Icon_Grid_Selected_Tick";
constexpr char kSelectedNumName[] = "Icon_Grid_Selected_Num";

const QColor kTitleColor(51, 51, 51);
const QColor kMiscColor(179, 179, 179);
const QColor kFreshMarkColor(0, 153, 255);
constexpr double kMaskWhite = 0.5;
constexpr double kMaskAlpha = 0.7;
constexpr double kTitleGap = 9;
constexpr double kTitleFitSlack = 1;
constexpr double kSelectedMarkSide = 24;
constexpr double kSelectedMarkInset = 28;

// "HelveticaNeue" where the machine has it, else the interface font, whose metrics then hold for
// Chinese and Latin alike (a fallback face per script would make lines taller than two fit).
QFont labelFont(double size) {
    QFont font = platform::systemFont(size);
    font.setFamilies({QString::fromLatin1(kTitleFontFamily), font.family()});
    return font;
}

// The large placeholders fit the standard phone screen and the tablet.
bool usesAltPlaceholders() {
    return platform::DeviceProfile::current().nativePixelSize() == QSize(750, 1334) ||
           platform::DeviceProfile::current().isPad();
}

QString pick(const char* alt, const char* plain) {
    return QString::fromLatin1(usesAltPlaceholders() ? alt : plain);
}

} // namespace

// Later subviews lie over earlier ones, so the order of the addSubview calls matters: the mask has
// to come after the cover and the folder thumbnails to dim them. The book size is read once here
// and reused by placeMiscLbl.
BookAtShelfGridCell::BookAtShelfGridCell(const QRectF& frame)
    : platform::CollectionViewCell(frame)
    , bookWidth_(QEBConstants::bookWidthInShelf())
    , bookHeight_(QEBConstants::bookHeightInShelf()) {
    setBackgroundColor(Qt::transparent);
    platform::View* content = contentView();
    const double lineHeight = QEBConstants::labelFontLineHeight();
    const double fontSize = QEBConstants::labelFontSize();
    const QRectF coverFrame(kOriginX, 0, bookWidth_, bookHeight_);

    auto* cover = new BookShelfCoverImgView(coverFrame);
    cover->setUserInteractionEnabled(false);
    content->addSubview(cover);
    coverView_ = cover;

    const platform::Image trialRibbon =
        BookShelfCellLook::ribbonImageForSource(BookModel::SourceTrial);
    auto* ribbon = new platform::ImageView(trialRibbon);
    // The frame is fixed to the trial ribbon's size; applyRibbon later swaps the image and leaves
    // the frame as it is.
    ribbon->setFrame(QRectF(QPointF(0, 0), trialRibbon.size()));
    ribbon->setHidden(true);
    cover->addSubview(ribbon);
    coverRibbonImgView_ = ribbon;

    auto* thumbs = new DirBookCoverThumbView(coverFrame);
    thumbs->setUserInteractionEnabled(false);
    thumbs->setHidden(true);
    content->addSubview(thumbs);
    dirThumbView_ = thumbs;

    auto* mask = new platform::View(coverFrame);
    mask->setBackgroundColor(QColor::fromRgbF(kMaskWhite, kMaskWhite, kMaskWhite, kMaskAlpha));
    mask->setHidden(true);
    content->addSubview(mask);
    highlightMaskView_ = mask;

    const double labelX = kOriginX + kLbMargin;
    const double labelWidth = bookWidth_ - 2 * kLbMargin;
    // Two lines with 2 points of extra height each: a line height of 14 gives 2 * (14 + 2) = 32,
    // so the label is 33 tall, while the misc line is placed from the 32.
    const double titleHeight = 2 * (lineHeight + 2);
    // The label is a point taller than its two lines, so the interface font's fractional
    // line height never pushes the second line out; the misc line keeps its place.
    std::unique_ptr<platform::RichTextLabel> title =
        RichTextLabelHelper::initWithFrameNumberOfLines(
            QRectF(labelX, coverFrame.bottom() + kTitleGap, labelWidth,
                   titleHeight + kTitleFitSlack),
            2);
    RichTextLabelHelper::setFontAndLineHeight(*title, labelFont(fontSize), lineHeight + 2);
    title->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    title->setTruncationTokenString(
        QString::fromUtf8(platform::RichTextLabel::kDefaultTruncationToken));
    title->setTextColor(kTitleColor);
    // Taken before release(), which empties the unique_ptr and hands the label over to the content
    // view.
    titleLbl_ = title.get();
    content->addSubview(title.release());

    auto* misc = new platform::Label(
        QRectF(labelX, coverFrame.bottom() + kTitleGap + titleHeight - kLbMargin, labelWidth,
               lineHeight + 2));
    misc->setFont(labelFont(fontSize));
    misc->setBackgroundColor(Qt::transparent);
    misc->setTextColor(kMiscColor);
    content->addSubview(misc);
    miscLbl_ = misc;

    // Centred on the misc line's height: with a line height of 14 and a mark 6 wide, the dot
    // starts (16 - 6) / 2 = 5 below the label's top. Half the width as corner radius makes it
    // round.
    auto* dot = new platform::View(
        QRectF(kOriginX, misc->frame().top() + (lineHeight + 2 - kMarkViewWidth) / 2,
               kMarkViewWidth, kMarkViewWidth));
    dot->setBackgroundColor(kFreshMarkColor);
    dot->setCornerRadius(kMarkViewWidth / 2);
    dot->setHidden(true);
    content->addSubview(dot);
    freshMarkView_ = dot;

    // The add-book cover is an image tinted with the theme colour of the moment, so a theme change
    // has to run the whole of updateView again. A cell that has had no item yet has nothing to
    // redraw.
    QEBThemeColor::qeb_updateColorWithBlock<BookAtShelfGridCell>(
        this, [](BookAtShelfGridCell* cell) {
            if (cell->shelfItem_) {
                cell->updateView(cell->shelfItem_);
            }
        });
}

BookAtShelfGridCell::~BookAtShelfGridCell() {
    // The cover may outlive this body, and a load that ends afterwards must not call back into a
    // cell being destroyed.
    if (coverView_) {
        coverView_->setDelegate(nullptr);
    }
}

// Cover height, a gap of 5, three text lines and 15 below: a cover 140 high with a line height of
// 14 gives 140 + 5 + 42 + 15 = 202.
QSizeF BookAtShelfGridCell::itemSize() {
    return {QEBConstants::bookWidthInShelf(),
            QEBConstants::bookHeightInShelf() + 5 + 3 * QEBConstants::labelFontLineHeight() + 15};
}

std::vector<QFont> BookAtShelfGridCell::textFonts() {
    return {labelFont(QEBConstants::labelFontSize())};
}

QSizeF BookAtShelfGridCell::coverSize() {
    return {QEBConstants::bookWidthInShelf(), QEBConstants::bookHeightInShelf()};
}

// Converts the cover size to pixels: 100 by 140 on a screen of scale 2 asks for 200 by 280.
QSizeF BookAtShelfGridCell::suggestedImageSize() {
    return coverSize() * platform::DeviceProfile::current().scale();
}

// Calling this creates the overlay, so code that merely adjusts or clears an existing one tests or
// passes bookStateView_ instead.
ShelfBookStateCoverView* BookAtShelfGridCell::bookStateView() {
    if (!bookStateView_) {
        // Made when a state is first shown, hidden until then: most cells never show one.
        auto* overlay = new ShelfBookStateCoverView(coverView_->frame());
        overlay->setHidden(true);
        // Below the mask, so that the highlight and the edit mark stay on top of the overlay.
        contentView()->insertSubviewBelow(overlay, highlightMaskView_);
        bookStateView_ = overlay;
    }
    return bookStateView_;
}

// Puts the shared parts back to a plain state before the type-specific branches run, so a reused
// cell keeps no folder thumbnails, fresh mark or indent from its last item. A null item leaves the
// cell as it was. The overlay isn't touched here; that is updateLoadingView's work.
void BookAtShelfGridCell::updateView(const std::shared_ptr<BookshelfItem>& item) {
    if (!item) {
        return;
    }
    shelfItem_ = item;
    titleLbl_->setTextColor(kTitleColor);
    titleLbl_->setText(item->displayName());

    const qint64 type = item->itemType();
    const QString coverText = BookShelfCellLook::coverText(*item);

    coverView_->setHidden(false);
    dirThumbView_->setHidden(true);
    // prepareForReuse takes the delegate away, so it has to be back before setImgURL starts a
    // load, or the border and the fallback cover would be missed.
    coverView_->setDelegate(this);

    if (!coverText.isEmpty()) {
        // A cover address wins whatever the item's type; the branches below serve items without
        // one.
        coverView_->setImgURL(QUrl(coverText));
    } else if (type == BookshelfItem::TypeBook || type == BookshelfItem::TypeDocument) {
        // Reads the title back from the label, so the label's text must already be that of the new
        // item.
        coverView_->setCustomImage(BookShelfCellLook::generatedCover(
            cellDelegate_.get(), titleLbl_->text(), coverView_->frame().size()));
    } else if (type == BookshelfItem::TypeAddBook) {
        coverView_->setCustomImage(
            Tint::imageWithTintColor(platform::Image::named(pick(kAddBookAltName, kAddBookName)),
                                     QEBConstants::themeMainColor()));
    } else if (type == BookshelfItem::TypeDirectory) {
        coverView_->setCustomImage(platform::Image::named(pick(kFolderAltName, kFolderName)));
        dirThumbView_->setHidden(false);
    }

    freshMarkView_->setHidden(true);
    placeMiscLbl(0);

    if (type == BookshelfItem::TypeBook || type == BookshelfItem::TypeDocument) {
        refreshReadProgressView(item->book() ? item->book()->progress() : nullptr);
    } else if (type == BookshelfItem::TypeAddBook) {
        miscLbl_->setText(QString());
    } else if (type == BookshelfItem::TypeDirectory) {
        dirThumbView_->setHidden(false);
        const std::shared_ptr<BookshelfDirItem>& dir = item->dirObj();
        // A folder without a list gets an empty one, which replaces the previous folder's
        // thumbnails, and a missing folder object counts as "0本".
        dirThumbView_->resetBookItems(dir && dir->bookItems() ? *dir->bookItems()
                                                              : BookshelfDirItem::Items());
        miscLbl_->setText(QString::fromUtf8(kBookCountFormat)
                              .arg(dir ? qint64(dir->bookItemsCount()) : qint64(0)));
    }

    applyRibbon();
}

void BookAtShelfGridCell::applyRibbon() {
    const platform::Image ribbon =
        shelfItem_ ? BookShelfCellLook::ribbonImage(*shelfItem_) : platform::Image();
    coverRibbonImgView_->setImage(ribbon);
    // Set both ways on each call, so a ribbon hidden for one item comes back for the next that has
    // one.
    coverRibbonImgView_->setHidden(ribbon.isNull());
}

// Moves the left edge and keeps the right one: with a book width of 100 and a margin of 2, indent
// 0 gives width 96 and indent 8 gives 88, both ending 98 from the origin.
void BookAtShelfGridCell::placeMiscLbl(double indent) {
    QRectF frame = miscLbl_->frame();
    frame.setX(kOriginX + kLbMargin + indent);
    // Must follow setX, because QRectF::setX moves the left edge and thereby changes the width.
    frame.setWidth(bookWidth_ - 2 * kLbMargin - indent);
    miscLbl_->setFrame(frame);
}

// Shows either the percentage or the fresh mark with its text, setting dot, indent and text
// together in both cases so they can't disagree.
void BookAtShelfGridCell::refreshReadProgressView(
    const std::shared_ptr<EBookReadProgress>& progress) {
    if (BookShelfCellLook::hasBeenRead(progress)) {
        freshMarkView_->setHidden(true);
        placeMiscLbl(0);
        // percentInBook is scaled from a fraction and kept to one decimal: 0.4236 becomes "42.4%".
        miscLbl_->setText(
            QString::fromLatin1(kPercentFormat).arg(progress->percentInBook() * 100.0, 0, 'f', 1));
        return;
    }
    freshMarkView_->setHidden(false);
    // Makes room for the dot, which sits at the cell's left edge.
    placeMiscLbl(kMarkViewWidth);
    miscLbl_->setText(QString::fromUtf8(BookShelfCellLook::kFreshText));
}

// The button's action stays attached when the overlay later moves to another state, which is why
// onClickUpdateBookBtn checks the state again.
void BookAtShelfGridCell::showUpdateLook() {
    ShelfBookStateCoverView* overlay = bookStateView();
    overlay->setFileState(ShelfFileStateUpdateAvailable);
    overlay->setHidden(false);
    // Adding the same action again adds nothing.
    overlay->updateBtn()->addTarget(this, &BookAtShelfGridCell::onClickUpdateBookBtn,
                                    platform::Control::TouchUpInside);
}

void BookAtShelfGridCell::showFileState(qint64 identifier, int state, const QString& errorMsg) {
    ShelfBookStateCoverView* overlay = bookStateView();
    overlay->setHidden(false);
    overlay->setIdentifier(identifier);
    // Written even when empty, so the message of an earlier failure doesn't linger.
    overlay->setErrorMsg(errorMsg);
    overlay->setFileState(ShelfFileState(state));
}

// Decides in a fixed order: add-book tile and folder first, then a file already on the device, and
// last the state of the download. Each of the first two returns before the next is looked at.
void BookAtShelfGridCell::updateLoadingView(const std::shared_ptr<BookshelfItem>& item) {
    if (!item) {
        return;
    }
    const qint64 type = item->itemType();
    if (type == BookshelfItem::TypeAddBook || type == BookshelfItem::TypeDirectory) {
        coverView_->setBorderWidth(0);
        bool folderNeedsUpdate = false;
        // One book in need of an update is enough to mark the whole folder, so the walk stops at
        // the first.
        if (const std::shared_ptr<BookshelfDirItem>& dir = item->dirObj();
            dir && dir->bookItems()) {
            for (const std::shared_ptr<BookshelfItem>& inner : *dir->bookItems()) {
                if (inner && inner->book() && inner->book()->needUpdate()) {
                    folderNeedsUpdate = true;
                    break;
                }
            }
        }
        if (type == BookshelfItem::TypeDirectory && folderNeedsUpdate) {
            showUpdateLook();
        } else {
            hideLoadingView(item);
        }
        return;
    }

    const std::shared_ptr<BookModel>& book = item->book();
    if (!book) {
        return;
    }
    // Not final, since there is no return here. For an unzipped file hideLoadingView keeps the
    // update look, but an unfinished unzip or a file not on the device replaces it below.
    if (book->needUpdate()) {
        showUpdateLook();
    } else if (bookStateView_) {
        // Without an overlay there is no state to clear, so none is created for it.
        bookStateView_->setFileState(ShelfFileStateNone);
    }

    const BookShelfCellLook::FileFacts facts = BookShelfCellLook::fileFacts(*book);
    const qint64 identifier = book->ebookIDForDB();
    if (facts.onDevice) {
        // An open error outranks the unzip state: such a book offers the update even when its
        // files are unpacked.
        if (quint8(book->openErrorCode()) != 0) {
            showUpdateLook();
        } else if (facts.unzipped) {
            if (facts.justUnzipped) {
                showFileState(identifier, ShelfFileStateFinished, QString());
            } else {
                hideLoadingView(item);
            }
        } else {
            showFileState(identifier, ShelfFileStateFinishing, QString());
        }
        return;
    }

    // From here on the file isn't on the device, so the overlay is needed in every case and is
    // created if absent.
    ShelfBookStateCoverView* overlay = bookStateView();
    overlay->setIdentifier(identifier);
    overlay->setHidden(false);
    overlay->setDownloadProgress(facts.downloadProgress);
    switch (facts.downloadState) {
    case DownloadAssistant::StateNone:
        // With no download under way, a bought or gift book simply counts as not downloaded, while
        // one from another source is shown as failed.
        if (book->bookSource() == BookModel::SourceBought ||
            book->bookSource() == BookModel::SourceGift) {
            overlay->setFileState(ShelfFileStateNotDownloaded);
        } else {
            overlay->setErrorMsg(QString::fromUtf8(BookShelfCellLook::kNetworkErrorMsg));
            overlay->setFileState(ShelfFileStateFailed);
        }
        break;
    case DownloadAssistant::StateWaiting:
        overlay->setFileState(ShelfFileStateWaiting);
        break;
    case DownloadAssistant::StateRunning:
        overlay->setFileState(ShelfFileStateDownloading);
        break;
    case DownloadAssistant::StatePaused:
        overlay->setFileState(ShelfFileStatePaused);
        break;
    default:
        // Any state not named above ends as a failure with the network message.
        overlay->setErrorMsg(QString::fromUtf8(BookShelfCellLook::kNetworkErrorMsg));
        overlay->setFileState(ShelfFileStateFailed);
        break;
    }
}

void BookAtShelfGridCell::hideLoadingView(const std::shared_ptr<BookshelfItem>& item) {
    // Keeps the update look for a book that still needs it; updateLoadingView relies on this when
    // it calls here for an unzipped file.
    if (item && item->book() && item->book()->needUpdate()) {
        return;
    }
    BookShelfCellLook::resetOverlay(bookStateView_);
}

// The third condition is for folders: a folder with 3 selected books isn't selected itself, yet
// its mask must show because the count is drawn inside it.
void BookAtShelfGridCell::_updateHighlightMaskViewVisibility() {
    const bool visible =
        isSelected() || isHighlighted() || (isEditing_ && dirSelectedItemsCount_ > 0);
    highlightMaskView_->setHidden(!visible);
}

void BookAtShelfGridCell::setHighlighted(bool highlighted) {
    platform::CollectionViewCell::setHighlighted(highlighted);
    _updateHighlightMaskViewVisibility();
}

void BookAtShelfGridCell::setSelected(bool selected) {
    platform::CollectionViewCell::setSelected(selected);
    _updateHighlightMaskViewVisibility();
    if (!selectedMark_) {
        return;
    }
    // Visible thumbnails serve as the test for a folder. Going on would wipe the number that
    // setDirSelectedItemsCount put on the mark.
    if (isEditing_ && !dirThumbView_->isHidden()) {
        // A folder's mark shows the count of its selected books instead.
        return;
    }
    // The same mark serves ticks and counts, so a number and its background left from a folder are
    // cleared before the tick goes in.
    selectedMark_->setTitle(QString(""), platform::Control::StateSelected);
    selectedMark_->setBackgroundImage(platform::Image(), platform::Control::StateSelected);
    if (isEditing_) {
        selectedMark_->setImage(
            ToB_ThemeImage::tob_themeImageNamed(QString::fromLatin1(kSelectedTickName)),
            platform::Control::StateSelected);
        selectedMark_->setSelected(selected);
    } else {
        selectedMark_->setSelected(false);
    }
}

// Counts are accepted only while editing, so setIsEditing(true) has to come first; otherwise the
// count is stored as 0 and the mark is left alone.
void BookAtShelfGridCell::setDirSelectedItemsCount(quint64 count) {
    if (isEditing_) {
        dirSelectedItemsCount_ = count;
        if (selectedMark_) {
            if (count > 0) {
                // Removes a tick set earlier by setSelected, so the number stands alone on its
                // background.
                selectedMark_->setImage(platform::Image(), platform::Control::StateSelected);
                selectedMark_->setBackgroundImage(
                    ToB_ThemeImage::tob_themeImageNamed(QString::fromLatin1(kSelectedNumName)),
                    platform::Control::StateSelected);
                selectedMark_->setTitle(QString::number(count), platform::Control::StateSelected);
                selectedMark_->setSelected(true);
            } else {
                selectedMark_->setSelected(false);
            }
        }
    } else {
        dirSelectedItemsCount_ = 0;
    }
    _updateHighlightMaskViewVisibility();
}

// The mark is built on the first switch to editing and kept from then on; until that moment
// selectedMark_ is null and the other methods check for it.
void BookAtShelfGridCell::setIsEditing(bool editing) {
    if (editing == isEditing_) {
        return;
    }
    isEditing_ = editing;
    if (editing && !selectedMark_) {
        // On a mask of 100 by 140 the mark starts at 72, 112 and, being 24 wide and high, ends 4
        // short of the right and bottom edges.
        const QRectF maskBounds = highlightMaskView_->bounds();
        auto* mark = new platform::Button(platform::Button::Type::Custom,
                                          QRectF(maskBounds.width() - kSelectedMarkInset,
                                                 maskBounds.height() - kSelectedMarkInset,
                                                 kSelectedMarkSide, kSelectedMarkSide));
        mark->setImage(platform::Image(), platform::Control::StateNormal);
        mark->setUserInteractionEnabled(false);
        mark->setTitleColor(Qt::white, platform::Control::StateSelected);
        mark->titleLabel()->setFont(platform::boldSystemFont(QEBConstants::labelFontSize()));
        highlightMaskView_->addSubview(mark);
        selectedMark_ = mark;
    }
}

platform::View* BookAtShelfGridCell::hitTest(const QPointF& point, platform::Event* event) {
    // Touches count from the top of the cell down to the misc line. With that line at 178, a touch
    // at 180 returns null and isn't taken by this cell.
    const QRectF touchable(0, 0, bounds().width(), miscLbl_->frame().top());
    if (!touchable.contains(point)) {
        return nullptr;
    }
    return platform::CollectionViewCell::hitTest(point, event);
}

void BookAtShelfGridCell::onClickUpdateBookBtn() {
    // The button keeps its action for good, so a tap counts only while the overlay still offers an
    // update.
    if (!bookStateView_ || bookStateView_->fileState() != ShelfFileStateUpdateAvailable) {
        return;
    }
    if (BookShelfCellDelegate* delegate = cellDelegate_.get()) {
        delegate->didClickUpdateBtnInShelfCellWithItem(shelfItem_);
    }
}

void BookAtShelfGridCell::onDidLoadCover(BookShelfCoverImgView* cover) {
    BookShelfCellLook::giveCoverBorder(*cover);
}

// Falls back to a cover drawn from the title, which updateView sets before it starts the load.
void BookAtShelfGridCell::onFailedLoadCover(BookShelfCoverImgView* cover) {
    cover->setCustomImage(
        BookShelfCellLook::generatedCover(titleLbl_->text(), cover->frame().size()));
}

platform::Image BookAtShelfGridCell::WQ_rasterizedImage() {
    return platform::Snapshot::image(*this);
}

// Cuts the cover's callbacks so that a load for the old item can't reach the reused cell;
// updateView connects them again. The stored item, the title and the editing flag stay until they
// are set anew, while the folder count goes back to 0 so that it can't keep the next item's mask
// visible.
void BookAtShelfGridCell::prepareForReuse() {
    platform::CollectionViewCell::prepareForReuse();
    coverView_->setDelegate(nullptr);
    BookShelfCellLook::resetOverlay(bookStateView_);
    dirSelectedItemsCount_ = 0;
    coverRibbonImgView_->setImage(platform::Image());
    coverRibbonImgView_->setHidden(true);
}
