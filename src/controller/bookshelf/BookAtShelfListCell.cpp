/*
 * Draws one shelf item as a table row, with the cover on the left, four text lines beside it and
 * the reading or download state on top. updateView fills in the item's texts, cover and ribbon and
 * stores the item; updateLoadingView then turns the book's file and download state into a look.
 * That look has two outlets: a state button at the row's right end on phones, and an overlay over
 * the cover on pads. Taps go the other way, to the cell delegate, either as a plain click or as a
 * request for a newer file. Cover loads report back through the cover delegate calls, which
 * prepareForReuse cuts off until the next updateView.
 */
#include "src/controller/bookshelf/BookAtShelfListCell.h"

#include "src/controller/bookshelf/BookShelfCellLook.h"
#include "src/controller/bookshelf/BookShelfCoverImgView.h"
#include "src/controller/bookshelf/ShelfBookStateCoverView.h"
#include "src/controller/bookshelf/ZOZuruDownloadProgressView.h"
#include "src/data/BookModel.h"
#include "src/data/BookshelfItem.h"
#include "src/data/Document.h"
#include "src/data/EBookReadProgress.h"
#include "src/download/DownloadAssistant.h"
#include "src/ui/QEBThemeColor.h"
#include "src/ui/RoundCornerButton.h"
#include "src/util/DateUtil.h"
#include "src/util/QEBConstants.h"

#include "platform/components/RichTextLabel.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <QtCore/QUrl>

#include <algorithm>

namespace {

// QString::arg replaces only the numbered marker; the last percent sign has no digit after it, so
// it stays in the text as it is.
constexpr char kReadFormat[] = "已读到 %1%";
constexpr char kNotesFormat[] = ",笔记 %1 条";
constexpr char kLastReadFormat[] = "上次阅读在 %1";
constexpr char kPercentTitleFormat[] = "%1%";
constexpr char kUpdateTitle[] = "更新";
constexpr char kReadTitle[] = "阅读";
constexpr char kFinishingTitle[] = "完成中";
constexpr char kDownloadTitle[] = "下载";
constexpr char kFailedTitle[] = "失败";
constexpr char kWaitingTitle[] = "等待";
constexpr char kResumeTitle[] = "继续";

const QColor kTitleColor(51, 51, 51);
const QColor kDetailColor(165, 165, 165);
const QColor kFilledDetailColor(191, 191, 191);
const QColor kLineColor(191, 191, 191);
const QColor kBackgroundColor(252, 252, 252);
const QColor kSelectedBackgroundColor(229, 229, 229);
constexpr double kLineWidth = 0.5;
constexpr double kAuthorGap = 6;
// The detail lines hang from the cover's bottom edge, not from the author line. Their tops are 28
// - 12 = 16 points apart, which just fits the pad's label height of 16, so a taller label would
// make them overlap.
constexpr double kDetailAFromCoverBottom = 28;
constexpr double kDetailBFromCoverBottom = 12;
constexpr double kDetailFontSize = 12;
constexpr double kStateButtonWidth = 48;
constexpr double kStateButtonHeight = 24;
constexpr double kStateButtonRightMargin = 16;

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

double leftMargin() {
    return isPad() ? 24 : QEBConstants::cellMarginBookList();
}

// Serves both as the frame height of the four labels and as the title's font size, so changing it
// changes the title's look too. It must stay large enough for the 12 point detail font.
double labelHeight() {
    return isPad() ? 16 : 14;
}

// One margin above the cover and one below it. coverFrame starts at the same margin, which keeps
// the cover vertically centred in the row.
double rowHeight() {
    return QEBConstants::bookHeightInList() + 2 * QEBConstants::cellMarginBookList();
}

QRectF coverFrame() {
    return {leftMargin(), QEBConstants::cellMarginBookList(), QEBConstants::bookWidthInList(),
            QEBConstants::bookHeightInList()};
}

double textX() {
    return QEBConstants::cellMarginBookList() + coverFrame().right();
}

// The phone keeps room for the state button at the right end.
double textWidth(double rowWidth) {
    // On a phone 64 is the state button's width plus its right margin (48 + 16), and the other 16
    // is the gap before it. In a row 375 wide the text ends at 295 and the button starts at 311.
    // The result is negative for a very narrow row, so layoutSubviews clamps it.
    return isPad() ? rowWidth - textX() - 24 : rowWidth - textX() - 16 - 64;
}

platform::Label* addLabel(platform::View* parent, const QFont& font, const QColor& color) {
    auto* label = new platform::Label();
    label->setFont(font);
    label->setTextColor(color);
    label->setBackgroundColor(Qt::transparent);
    parent->addSubview(label);
    return label;
}

platform::View* addLine(platform::View* parent) {
    auto* line = new platform::View();
    line->setBackgroundColor(kLineColor);
    parent->addSubview(line);
    return line;
}

} // namespace

// Builds the view tree once; the texts, images and most frames come later. A pad row gets the
// vertical line and a phone row gets the state button, so one of the two members stays null and
// code using either must check it first.
BookAtShelfListCell::BookAtShelfListCell(const QRectF& frame)
    : QPZSwipableCollectionViewCell(frame) {
    auto* background = new platform::View();
    background->setBackgroundColor(kBackgroundColor);
    setBackgroundView(background);
    auto* selectedBackground = new platform::View();
    selectedBackground->setBackgroundColor(kSelectedBackgroundColor);
    setSelectedBackgroundView(selectedBackground);

    platform::View* content = contentView();
    auto* cover = new BookShelfCoverImgView(coverFrame());
    // Touches on the cover are left to the row, so tapping the picture acts like tapping the cell.
    cover->setUserInteractionEnabled(false);
    content->addSubview(cover);
    coverView_ = cover;

    // The borrow ribbon only supplies the size here. updateView swaps the image without touching
    // the frame, so other ribbons are drawn in this same rectangle.
    const platform::Image borrowRibbon =
        BookShelfCellLook::ribbonImageForSource(BookModel::SourceStoreBorrow);
    auto* ribbon = new platform::ImageView(borrowRibbon);
    ribbon->setFrame(QRectF(QPointF(0, 0), borrowRibbon.size()));
    ribbon->setHidden(true);
    cover->addSubview(ribbon);
    coverRibbonView_ = ribbon;

    titleLb_ = addLabel(content, platform::boldSystemFont(labelHeight()), kTitleColor);
    authorLb_ = addLabel(content, platform::boldSystemFont(kDetailFontSize), kDetailColor);
    detailALb_ = addLabel(content, platform::boldSystemFont(kDetailFontSize), kDetailColor);
    detailBLb_ = addLabel(content, platform::boldSystemFont(kDetailFontSize), kDetailColor);

    if (isPad()) {
        lineVerticle_ = addLine(content);
    } else {
        std::unique_ptr<RoundCornerButton> button =
            RoundCornerButton::buttonWithType(platform::Button::Type::System);
        button->addTarget(this, &BookAtShelfListCell::onTapStateBtn,
                          platform::Control::TouchUpInside);
        // The pointer is kept before release() empties the unique_ptr and hands the button to the
        // view tree.
        stateBtn_ = button.get();
        content->addSubview(button.release());
    }
    lineBottom_ = addLine(content);
    // The rest of the layout follows the row's width, known once the collection sizes it.
    setNeedsLayout();

    // Refills the row from the stored item when the colours change. Before the first updateView
    // there is no item and the block does nothing. It does not run updateLoadingView, so the
    // button title and the overlay state stay as they were.
    QEBThemeColor::qeb_updateColorWithBlock<BookAtShelfListCell>(
        this, [](BookAtShelfListCell* cell) {
            if (cell->bookshelfItem_) {
                cell->updateView(cell->bookshelfItem_);
            }
        });
}

// Detaches the cell so that a cover load ending during teardown does not call back into it.
BookAtShelfListCell::~BookAtShelfListCell() {
    if (coverView_) {
        coverView_->setDelegate(nullptr);
    }
}

// Must list the same fonts the constructor gives the labels: one for the title, one shared by the
// other three lines.
std::vector<QFont> BookAtShelfListCell::textFonts() {
    return {platform::boldSystemFont(labelHeight()), platform::boldSystemFont(kDetailFontSize)};
}

// Only the height carries meaning; the row's real width is read from bounds() at layout time.
QSizeF BookAtShelfListCell::itemSize() {
    return {0, rowHeight()};
}

void BookAtShelfListCell::layoutSubviews() {
    QPZSwipableCollectionViewCell::layoutSubviews();
    const double width = bounds().width();
    const double x = textX();
    // Before the collection has sized the row the width can be 0, which would make the text width
    // negative.
    const double textW = std::max(0.0, textWidth(width));
    const double a = labelHeight();
    const QRectF cover = coverFrame();
    const double margin = QEBConstants::cellMarginBookList();
    titleLb_->setFrame(QRectF(x, margin, textW, a));
    authorLb_->setFrame(QRectF(x, titleLb_->frame().bottom() + kAuthorGap, textW, a));
    detailALb_->setFrame(QRectF(x, cover.bottom() - kDetailAFromCoverBottom, textW, a));
    detailBLb_->setFrame(QRectF(x, cover.bottom() - kDetailBFromCoverBottom, textW, a));
    if (stateBtn_) {
        stateBtn_->setFrame(QRectF(width - kStateButtonRightMargin - kStateButtonWidth,
                                   (rowHeight() - kStateButtonHeight) / 2, kStateButtonWidth,
                                   kStateButtonHeight));
    }
    if (lineVerticle_) {
        lineVerticle_->setFrame(QRectF(width - kLineWidth, 0, kLineWidth, bounds().height()));
        lineVerticle_->setHidden(onLeftSide_);
    }
    const double lineX = onLeftSide_ ? 0 : leftMargin();
    lineBottom_->setFrame(
        QRectF(lineX, rowHeight() - kLineWidth, width - leftMargin(), kLineWidth));
}

// Lays out at once instead of waiting for the next pass, so the frames already match the new side
// when this returns.
void BookAtShelfListCell::adjustLayoutOnLeftSide(bool leftSide) {
    onLeftSide_ = leftSide;
    setNeedsLayout();
    layoutIfNeeded();
}

// Returns null on phones, so callers have to check. On a pad the overlay is made on first use with
// the cover's frame and added to the content view after the cover, which puts it on top.
ShelfBookStateCoverView* BookAtShelfListCell::bookStateView() {
    if (!isPad()) {
        return nullptr;
    }
    if (!bookStateView_) {
        auto* overlay = new ShelfBookStateCoverView(coverView_->frame());
        contentView()->addSubview(overlay);
        bookStateView_ = overlay;
    }
    return bookStateView_;
}

// A null item leaves the row as it was. The title has to be set before the cover, because the
// generated cover is drawn from the title label's text.
void BookAtShelfListCell::updateView(const std::shared_ptr<BookshelfItem>& item) {
    if (!item) {
        return;
    }
    bookshelfItem_ = item;
    const std::shared_ptr<BookModel>& book = item->book();
    QString coverText;
    if (book && item->itemType() == BookshelfItem::TypeBook) {
        titleLb_->setText(book->title());
        authorLb_->setText(book->author());
        coverText = book->coverURL();
    } else if (book && book->doc() && item->itemType() == BookshelfItem::TypeDocument) {
        titleLb_->setText(book->doc()->bookNameNotNil());
        authorLb_->setText(book->doc()->authorName());
        coverText = book->doc()->coverURL().toString();
    }

    coverView_->setHidden(false);
    // prepareForReuse cleared the delegate, so it is set again here, before the load starts, to
    // make sure the outcome reaches onDidLoadCover or onFailedLoadCover.
    coverView_->setDelegate(this);
    if (!coverText.isEmpty()) {
        coverView_->setImgURL(QUrl(coverText));
    } else {
        coverView_->setCustomImage(BookShelfCellLook::generatedCover(
            cellDelegate_.get(), titleLb_->text(), coverView_->frame().size()));
    }

    const std::shared_ptr<EBookReadProgress> progress = book ? book->progress() : nullptr;
    // percentInBook is a fraction, scaled here for display: 0.4567 with 3 notes reads "已读到
    // 45.7%,笔记 3 条". Without progress it shows 0.0%, and a negative note count is shown as 0.
    const double percent = progress ? progress->percentInBook() * 100.0 : 0.0;
    const qint64 notes = book ? std::max<qint64>(book->noteCount(), 0) : 0;
    detailALb_->setText(QString::fromUtf8(kReadFormat).arg(percent, 0, 'f', 1) +
                        QString::fromUtf8(kNotesFormat).arg(notes));

    // progress may be null here, so this line depends on hasBeenRead being false for null; only
    // then is updateTime() not reached.
    detailBLb_->setText(BookShelfCellLook::hasBeenRead(progress)
                            ? QString::fromUtf8(kLastReadFormat)
                                  .arg(DateUtil::getFommatedDateString(progress->updateTime()))
                            : QString::fromUtf8(BookShelfCellLook::kFreshText));
    detailBLb_->setTextColor(kFilledDetailColor);

    if (stateBtn_) {
        stateBtn_->setHidden(false);
    }

    const platform::Image ribbon = BookShelfCellLook::ribbonImage(*item);
    // A null image means the item has no ribbon. The view is then hidden as well as emptied, and
    // shown again when a later item has one.
    coverRibbonView_->setImage(ribbon);
    coverRibbonView_->setHidden(ribbon.isNull());
}

// Does nothing on pads, which have no button, so callers can set the button's look without
// checking the device.
void BookAtShelfListCell::setStateButton(int colorType, const QString& title) {
    if (!stateBtn_) {
        return;
    }
    stateBtn_->setCType(colorType);
    stateBtn_->setTitle(title, platform::Control::StateNormal);
}

// On a phone the button's tap goes through onTapStateBtn, which decides again from the book what
// to do. On a pad the overlay's own button calls onClickUpdateBookBtn directly.
void BookAtShelfListCell::showUpdateLook() {
    setStateButton(kButtonTheme, QString::fromUtf8(kUpdateTitle));
    ShelfBookStateCoverView* overlay = bookStateView();
    if (!overlay) {
        return;
    }
    overlay->setFileState(ShelfFileStateUpdateAvailable);
    overlay->setHidden(false);
    // Adding the same action again adds nothing.
    overlay->updateBtn()->addTarget(this, &BookAtShelfListCell::onClickUpdateBookBtn,
                                    platform::Control::TouchUpInside);
}

void BookAtShelfListCell::showOverlayState(int state) {
    if (ShelfBookStateCoverView* overlay = bookStateView()) {
        overlay->setHidden(false);
        // Clears the text left by an earlier failure before the new state is shown.
        overlay->setErrorMsg(QString());
        overlay->setFileState(ShelfFileState(state));
    }
}

// Works in two steps: first a base look, update or read, then the file facts, which may replace
// it. A book on the device is settled in the first block and returns; otherwise the download state
// picks the look.
void BookAtShelfListCell::updateLoadingView(const std::shared_ptr<BookshelfItem>& item) {
    const std::shared_ptr<BookModel> book = item ? item->book() : nullptr;
    if (!book) {
        return;
    }
    if (book->needUpdate()) {
        showUpdateLook();
    } else {
        setStateButton(kButtonTheme, QString::fromUtf8(kReadTitle));
        if (ShelfBookStateCoverView* overlay = bookStateView()) {
            overlay->setFileState(ShelfFileStateNone);
        }
    }

    const BookShelfCellLook::FileFacts facts = BookShelfCellLook::fileFacts(*book);
    if (facts.onDevice) {
        // A file that failed to open gets the update look even when needUpdate() is false, since
        // fetching it again is the way out. onTapStateBtn tests the same code, and the two must
        // agree or the button would do something other than its title says.
        if (quint8(book->openErrorCode()) != 0) {
            showUpdateLook();
        } else if (facts.unzipped && facts.justUnzipped) {
            setStateButton(kButtonTheme, QString::fromUtf8(kReadTitle));
            showOverlayState(ShelfFileStateFinished);
        } else if (facts.unzipped) {
            // When an update is due this call returns early, so the update look set above stays
            // visible.
            hideLoadingView(item);
        } else {
            setStateButton(kButtonLight, QString::fromUtf8(kFinishingTitle));
            showOverlayState(ShelfFileStateFinishing);
        }
        return;
    }

    ShelfBookStateCoverView* overlay = bookStateView();
    if (overlay) {
        overlay->setIdentifier(book->ebookIDForDB());
        overlay->setHidden(false);
        overlay->setDownloadProgress(facts.downloadProgress);
    }
    // Shared by two cases of the switch below. The message is set before the state, so the overlay
    // has its text when it turns to failed.
    const auto failed = [&] {
        setStateButton(kButtonLight, QString::fromUtf8(kFailedTitle));
        if (overlay) {
            overlay->setErrorMsg(QString::fromUtf8(BookShelfCellLook::kNetworkErrorMsg));
            overlay->setFileState(ShelfFileStateFailed);
        }
    };
    const auto show = [&](int colorType, const QString& title, ShelfFileState state) {
        setStateButton(colorType, title);
        if (overlay) {
            overlay->setFileState(state);
        }
    };
    switch (facts.downloadState) {
    // With no download under way, only bought and gift books are offered for download. A book from
    // another source, such as a borrowed one, is shown as failed.
    case DownloadAssistant::StateNone:
        if (book->bookSource() == BookModel::SourceBought ||
            book->bookSource() == BookModel::SourceGift) {
            show(kButtonTheme, QString::fromUtf8(kDownloadTitle), ShelfFileStateNotDownloaded);
        } else {
            failed();
        }
        break;
    case DownloadAssistant::StateWaiting:
        show(kButtonLight, QString::fromUtf8(kWaitingTitle), ShelfFileStateWaiting);
        break;
    case DownloadAssistant::StateRunning:
        // downloadProgress is already on a 0 to 100 scale, unlike percentInBook, so it is not
        // multiplied: 36.6 gives "37%".
        show(kButtonLight,
             QString::fromLatin1(kPercentTitleFormat).arg(facts.downloadProgress, 0, 'f', 0),
             ShelfFileStateDownloading);
        break;
    case DownloadAssistant::StatePaused:
        show(kButtonDark, QString::fromUtf8(kResumeTitle), ShelfFileStatePaused);
        break;
    // Also catches a download that counts as finished although its file is not on the device.
    default:
        failed();
        break;
    }
}

// An overlay offering an update is kept. The member is passed rather than bookStateView(), so that
// no overlay is created merely to be reset; it can therefore be null.
void BookAtShelfListCell::hideLoadingView(const std::shared_ptr<BookshelfItem>& item) {
    if (item && item->book() && item->book()->needUpdate()) {
        return;
    }
    BookShelfCellLook::resetOverlay(bookStateView_);
}

void BookAtShelfListCell::onTapStateBtn(platform::Button* sender) {
    if (sender != stateBtn_ || !bookshelfItem_) {
        return;
    }
    const std::shared_ptr<BookModel>& book = bookshelfItem_->book();
    // needUpdate() alone is not enough. While the newer file is waiting, running or paused, the
    // button shows that state, and the tap must go to the delegate as a plain click instead of
    // asking for the update again.
    const bool fetchAgain =
        book &&
        ((book->needUpdate() && book->downloadState() == DownloadAssistant::StateFinished) ||
         quint8(book->openErrorCode()) != 0);
    if (fetchAgain) {
        onClickUpdateBookBtn();
    } else if (BookShelfCellDelegate* delegate = cellDelegate_.get()) {
        delegate->didClickShelfCellWithItem(bookshelfItem_);
    }
}

void BookAtShelfListCell::onClickUpdateBookBtn() {
    BookShelfCellDelegate* delegate = cellDelegate_.get();
    if (!delegate) {
        return;
    }
    // The local copy keeps the item alive and unchanged during the delegate call, even if that
    // call refills the cell. Afterwards the look is read again, so a download started by the
    // delegate shows at once.
    const std::shared_ptr<BookshelfItem> item = bookshelfItem_;
    delegate->didClickUpdateBtnInShelfCellWithItem(item);
    updateLoadingView(item);
}

void BookAtShelfListCell::onDidLoadCover(BookShelfCoverImgView* cover) {
    BookShelfCellLook::giveCoverBorder(*cover);
}

// Falls back to a cover drawn from the title now in the row, at the size of the cover view.
void BookAtShelfListCell::onFailedLoadCover(BookShelfCoverImgView* cover) {
    cover->setCustomImage(
        BookShelfCellLook::generatedCover(titleLb_->text(), cover->frame().size()));
}

// The delegate goes first, so a late load for the old item cannot put a border or a generated
// cover on the row's next one. Texts are not cleared here; updateView writes them for the next
// item.
void BookAtShelfListCell::prepareForReuse() {
    QPZSwipableCollectionViewCell::prepareForReuse();
    coverView_->setDelegate(nullptr);
    BookShelfCellLook::resetOverlay(bookStateView_);
    coverRibbonView_->setImage(platform::Image());
    coverRibbonView_->setHidden(true);
}
