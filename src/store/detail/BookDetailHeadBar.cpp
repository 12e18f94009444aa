/*
 * Swaps the views made by the phone bar's constructor for a row of pad buttons and routes their
 * taps to the phone bar's handlers. refreshWithBookModel is the entry for a new or changed book:
 * it sets titles and visibility, leaves paid e-books that are not yet bought to chooseSaleButtons,
 * and hands a running download to updateLoading. updateLoading disables the action buttons while a
 * download waits or runs, and goes back to refreshWithBookModel once the file is stored. Colours
 * drawn into button images are fixed when the image is made, so a theme change has to run the
 * refresh again.
 */
#include "src/store/detail/BookDetailHeadBar.h"

#include "src/data/BookModel.h"
#include "src/download/DownloadMessageHandler.h"
#include "src/store/detail/BarButtonLook.h"
#include "src/ui/QEBThemeColor.h"
#include "src/util/QEBConstants.h"

namespace {

constexpr double kPadTitleTopInset = 2;
constexpr int kHeadStateRunning = 2;
constexpr int kHeadStateWaiting = 1;
constexpr int kHeadStatePaused = 3;
constexpr int kHeadStateFinished = 4;
constexpr int kHeadStateFailed = 5;

QString padText(const char* text) {
    return QString::fromUtf8(text);
}

// A small bordered button of the head bar.
platform::Button* makePadButton(const QRectF& frame, const char* title) {
    auto* button = new platform::Button(platform::Button::Type::Custom, frame);
    button->setBackgroundColor(Qt::transparent);
    button->titleLabel()->setFont(platform::systemFont(barlook::kPadFontSize));
    button->setTitleEdgeInsets(platform::EdgeInsets(kPadTitleTopInset, 0, 0, 0));
    button->setTitleColor(barlook::kDarkGrey, platform::Control::StateNormal);
    button->setTitleColor(barlook::highlightedGrey(), platform::Control::StateHighlighted);
    button->setTitleColor(barlook::kLineGrey, platform::Control::StateDisabled);
    button->setBackgroundImage(barlook::padImage(BookDetailHeadBar::kBlackBorderImage),
                               platform::Control::StateNormal);
    button->setBackgroundImage(
        barlook::tintedPadImage(BookDetailHeadBar::kBlackBorderImage, barlook::highlightedGrey()),
        platform::Control::StateHighlighted);
    button->setBackgroundImage(barlook::padImage(BookDetailHeadBar::kDisabledBorderImage),
                               platform::Control::StateDisabled);
    // A null title leaves the button blank; the progress button is made this way and gets its text
    // from updateLoading.
    if (title) {
        button->setTitle(padText(title), platform::Control::StateNormal);
    }
    return button;
}

// Apart from card products, a book in any other format hides the bar in refreshWithBookModel, and
// its failed download shows no message in updateLoading.
bool isHeadBookFormat(const BookModel& book) {
    return book.bookFormat() == 1 || book.bookFormat() == 2;
}

} // namespace

BookDetailHeadBar::BookDetailHeadBar(const QRectF& frame)
    : BookDetailToolBar(frame) {
    // The phone bar's views give way to the pad buttons.
    for (platform::View* view : subviews()) {
        delete view;
    }
    setBackgroundColor(Qt::transparent);
    buildPadViews();
    // btnChangeToRed draws the current theme colour into an image, so a colour change must repeat
    // the choice of styles through a refresh.
    QEBThemeColor::qeb_updateColorWithBlock<BookDetailHeadBar>(this, [](BookDetailHeadBar* bar) {
        bar->refreshWithBookModel(bar->bookModel());
        bar->readPadBtn_->setBackgroundColor(QEBConstants::themeMainColor());
    });
}

BookDetailHeadBar::~BookDetailHeadBar() = default;

// Places the buttons from left to right: buy covers 0 to 90, the card button 102 to 168, and the
// three right-hand buttons all start at 180, because chooseSaleButtons shows at most one of them.
// The read button starts at 0, in the place of the buy button it stands in for.
void BookDetailHeadBar::buildPadViews() {
    const double h = kHeadBarHeight;
    buyPadBtn_ = makePadButton(QRectF(0, 0, kBuyWidth, h), kBuyTitle);
    zestreadPadBtn_ =
        new VipPadBtn(QRectF(buyPadBtn_->frame().right() + kButtonGap, 0, kCardWidth, h));
    zestreadPadBtn_->setTitle(padText(kZestTitle));
    zestreadPadBtn_->setColor(1);
    const double rightX = zestreadPadBtn_->frame().right() + kButtonGap;
    borrowPadBtn_ = makePadButton(QRectF(rightX, 0, kBorrowWidth, h), kBorrowTitle);
    tryreadPadBtn_ = makePadButton(QRectF(rightX, 0, kTryWidth, h), kTryTitle);
    tryAndBorrowPadBtn_ = makePadButton(QRectF(rightX, 0, kBorrowWidth, h), kTryAndBorrowTitle);
    readPadBtn_ = makePadButton(QRectF(0, 0, kReadWidth, h), kReadTitle);
    btnChangeToRed(readPadBtn_);
    // The progress button takes the bar's bounds as they are now and does not follow a later
    // resize here. It is disabled and stays so, which is why updateLoading sets its title for the
    // disabled state.
    pregressPadBtn_ = makePadButton(QRectF(QPointF(), bounds().size()), nullptr);
    pregressPadBtn_->setEnabled(false);
    pregressPadBtn_->setBackgroundColor(barlook::kProgressGrey);
    pregressPadBtn_->setUserInteractionEnabled(true);

    // The progress button comes last in the list so that it is added above the others.
    for (platform::Button* button :
         {buyPadBtn_.data(), static_cast<platform::Button*>(zestreadPadBtn_.data()),
          borrowPadBtn_.data(), tryreadPadBtn_.data(), tryAndBorrowPadBtn_.data(),
          readPadBtn_.data(), pregressPadBtn_.data()}) {
        button->setHidden(true);
        addSubview(button);
    }
    const unsigned tap = platform::Control::TouchUpInside;
    // The handlers are members of the phone bar, so the receiver is passed as that type to match
    // them.
    buyPadBtn_->addTarget(static_cast<BookDetailToolBar*>(this), &BookDetailToolBar::OnTabBuy, tap);
    zestreadPadBtn_->addTarget(static_cast<BookDetailToolBar*>(this),
                               &BookDetailToolBar::OnTabZestRead, tap);
    borrowPadBtn_->addTarget(static_cast<BookDetailToolBar*>(this), &BookDetailToolBar::OnTabBorrow,
                             tap);
    tryreadPadBtn_->addTarget(static_cast<BookDetailToolBar*>(this),
                              &BookDetailToolBar::OnTabTryread, tap);
    tryAndBorrowPadBtn_->addTarget(static_cast<BookDetailToolBar*>(this),
                                   &BookDetailToolBar::OnTabTryAndBorrow, tap);
    readPadBtn_->addTarget(static_cast<BookDetailToolBar*>(this), &BookDetailToolBar::OnTabRead,
                           tap);
}

// Gives both states the same border, so a press shows only in the title colour. The disabled look
// set by makePadButton is left alone, and a null button is ignored.
void BookDetailHeadBar::btnChangeToBlack(platform::Button* button) {
    if (!button) {
        return;
    }
    button->setTitleColor(barlook::kDarkGrey, platform::Control::StateNormal);
    button->setTitleColor(barlook::highlightedGrey(), platform::Control::StateHighlighted);
    const platform::Image border = barlook::tintedPadImage(kBlackBorderImage, barlook::kDarkGrey);
    button->setBackgroundImage(border, platform::Control::StateNormal);
    button->setBackgroundImage(border, platform::Control::StateHighlighted);
}

// Tints the filled image with the theme colour of this moment. The image does not follow a later
// change, so the method has to be called again after one.
void BookDetailHeadBar::btnChangeToRed(platform::Button* button) {
    if (!button) {
        return;
    }
    button->setTitleColor(barlook::kPaleGrey, platform::Control::StateNormal);
    button->setTitleColor(barlook::highlighted(barlook::kPaleGrey),
                          platform::Control::StateHighlighted);
    const platform::Image red = barlook::tintedPadImage(kRedImage, QEBConstants::themeMainColor());
    button->setBackgroundImage(red, platform::Control::StateNormal);
    button->setBackgroundImage(red, platform::Control::StateHighlighted);
}

// Uses the buttons without a null check, so it may run only after buildPadViews.
void BookDetailHeadBar::needDisableBtns(bool disable) {
    for (platform::Button* button :
         {static_cast<platform::Button*>(zestreadPadBtn_.data()), buyPadBtn_.data(),
          borrowPadBtn_.data(), tryAndBorrowPadBtn_.data(), tryreadPadBtn_.data(),
          readPadBtn_.data()}) {
        button->setEnabled(!disable);
    }
}

void BookDetailHeadBar::refreshWithBookModel(const std::shared_ptr<BookModel>& book) {
    if (!buyPadBtn_) {
        // Still inside the phone bar's construction.
        BookDetailToolBar::refreshWithBookModel(book);
        return;
    }
    ensureDownloadMsgHandler();
    setBookModel(book);
    // Without a book the bar is hidden, and the buy button no longer carries the previous price.
    if (!book) {
        buyPadBtn_->setTitle(padText(kNoPriceTitle), platform::Control::StateNormal);
        setHidden(true);
        return;
    }
    buyPadBtn_->setTitle(buyTitle(*book), platform::Control::StateNormal);
    // A card product is offered through the buy button, with the plain buy title replacing the one
    // from buyTitle. The return comes before the format and download checks, so neither applies to
    // it.
    if (book->isZestReadCard()) {
        setHidden(false);
        buyPadBtn_->setHidden(false);
        btnChangeToRed(buyPadBtn_);
        buyPadBtn_->setTitle(padText(kBuyTitle), platform::Control::StateNormal);
        return;
    }
    if (!isHeadBookFormat(*book)) {
        setHidden(true);
        return;
    }
    if (!book->isEBook()) {
        setHidden(true);
    } else {
        setHidden(false);
        if (book->isFreeBook() || book->isAlreadyBuy()) {
            for (platform::Button* button :
                 {buyPadBtn_.data(), static_cast<platform::Button*>(zestreadPadBtn_.data()),
                  borrowPadBtn_.data(), tryreadPadBtn_.data()}) {
                button->setHidden(true);
            }
            readPadBtn_->setHidden(false);
        } else {
            chooseSaleButtons(*book);
        }
    }
    // The two methods call each other without looping: this one goes on only for a running
    // download, while updateLoading comes back only for a finished one.
    if (book->downloadState() == kHeadStateRunning) {
        updateLoading();
    }
}

// Sets a default look first and then corrects it, so the order of the steps matters. A reader with
// card access starts with a black buy button and card colour 1, others with a red buy button and
// card colour 0.
void BookDetailHeadBar::chooseSaleButtons(const BookModel& book) {
    const bool card = book.isUserCanFluentRead();
    buyPadBtn_->setHidden(false);
    if (card) {
        btnChangeToBlack(buyPadBtn_);
    } else {
        btnChangeToRed(buyPadBtn_);
    }
    zestreadPadBtn_->setHidden(false);
    zestreadPadBtn_->setTitle(padText(kZestTitle));
    zestreadPadBtn_->setColor(card ? 1 : 0);
    readPadBtn_->setHidden(true);
    // A borrow title wins the right-hand place. Failing that, a book with isBuyBorrow gets the
    // combined button, and another book gets the trial button if it allows trial reading and has a
    // trial download URL.
    const QString borrowTitle = storeBorrowTitle(book);
    if (!borrowTitle.isEmpty()) {
        borrowPadBtn_->setTitle(borrowTitle, platform::Control::StateNormal);
        borrowPadBtn_->setTitleColor(barlook::kDarkGrey, platform::Control::StateNormal);
        borrowPadBtn_->setHidden(false);
        tryAndBorrowPadBtn_->setHidden(true);
        tryreadPadBtn_->setHidden(true);
    } else {
        borrowPadBtn_->setHidden(true);
        tryAndBorrowPadBtn_->setHidden(!book.isBuyBorrow());
        tryreadPadBtn_->setHidden(book.isBuyBorrow() || !book.isTryRead() ||
                                  book.tryDownLoadUrl().isEmpty());
    }
    if (!book.isCanBuy()) {
        buyPadBtn_->setHidden(true);
    }
    // With the card button gone, buy is the main action and turns red even for a reader with card
    // access. This follows the isCanBuy check because it tests whether buy is still visible.
    if (!book.isFluentRead()) {
        zestreadPadBtn_->setHidden(true);
        if (!buyPadBtn_->isHidden()) {
            btnChangeToRed(buyPadBtn_);
        }
    }
    // Without the card button the right-hand button takes its place beside the buy button.
    const bool anyRight = !borrowPadBtn_->isHidden() || !tryAndBorrowPadBtn_->isHidden() ||
                          !tryreadPadBtn_->isHidden();
    if (zestreadPadBtn_->isHidden() && !buyPadBtn_->isHidden() && anyRight) {
        // The hidden card button keeps its frame, so its left edge still marks the free place: the
        // right-hand buttons move from 180 to 102.
        const double x = zestreadPadBtn_->frame().x();
        for (platform::Button* button :
             {borrowPadBtn_.data(), tryAndBorrowPadBtn_.data(), tryreadPadBtn_.data()}) {
            QRectF frame = button->frame();
            frame.moveLeft(x);
            button->setFrame(frame);
        }
    }
}

void BookDetailHeadBar::updateLoading() {
    const std::shared_ptr<BookModel>& book = bookModel();
    if (!book || !pregressPadBtn_) {
        return;
    }
    const int state = book->downloadState();
    // A finished state counts only together with a stored copy; without one it ends in the default
    // case below. The refresh then chooses the buttons anew for the downloaded book.
    if (state == kHeadStateFinished && storedCopy()) {
        fadeOut(pregressPadBtn_);
        needDisableBtns(false);
        refreshWithBookModel(book);
        return;
    }
    // Showing the progress and disabling the buttons is the starting point. The states that leave
    // the buttons usable undo it below, so just running and waiting keep it.
    pregressPadBtn_->setHidden(false);
    needDisableBtns(true);
    const auto show = [this](const QString& text) {
        pregressPadBtn_->setTitle(text, platform::Control::StateDisabled);
    };
    switch (state) {
    case kHeadStatePaused:
        show(padText(kPausedText));
        pregressPadBtn_->setHidden(true);
        needDisableBtns(false);
        break;
    case kHeadStateRunning:
        // The progress is printed unscaled, so it has to be a percentage already: 41.6 shows as
        // 42%, while a fraction such as 0.4 would show as 0%.
        show(QString::asprintf("%.0f%%", book->downloadProgress()));
        break;
    case kHeadStateWaiting:
        show(padText(kWaitingText));
        break;
    case kHeadStateFailed:
        if (isHeadBookFormat(*book)) {
            show(padText(kFailedText));
            fadeOut(pregressPadBtn_);
            needDisableBtns(false);
            break;
        }
        [[fallthrough]];
    default:
        // No download to show (none, or finished without a stored copy): the buttons work.
        pregressPadBtn_->setHidden(true);
        needDisableBtns(false);
        break;
    }
}
