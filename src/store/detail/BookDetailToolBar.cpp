/*
 * Draws the bottom bar of a book's detail page and turns its taps into opening, downloading,
 * buying, borrowing or trying the book. refreshWithBookModel picks the visible buttons from the
 * model. The actions compare the model with the reader's stored copy, then open it, start a
 * download or send a request. Replies come back through didFinishDAO and addZestreadDidFinish,
 * which set the order id or the borrow end time before a download begins. Download events lead to
 * updateLoading, which lays a progress label over the buttons and refreshes them when the copy is
 * stored.
 */
#include "src/store/detail/BookDetailToolBar.h"

#include "src/app/AppManager.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/NKNavigationController.h"
#include "src/app/ScreenFactory.h"
#include "src/app/ShellManagers.h"
#include "src/commerce/payment/CartPayConfirmDao.h"
#include "src/commerce/payment/IAPManager.h"
#include "src/commerce/payment/PayOrderViewController.h"
#include "src/controller/bookshelf/LocalBooksVC.h"
#include "src/data/BookModel.h"
#include "src/data/QVTeamInfoModel.h"
#include "src/data/RXDBManager.h"
#include "src/data/ReadCardModel.h"
#include "src/data/UserPinProvider.h"
#include "src/download/DownloadEvents.h"
#include "src/download/DownloadMessageHandler.h"
#include "src/download/ZODOdevDownloadManager.h"
#include "src/net/ServerAddresses.h"
#include "src/net/ServerReply.h"
#include "src/store/detail/BarButtonLook.h"
#include "src/store/detail/BuyBtn.h"
#include "src/store/detail/TeamReadButton.h"
#include "src/store/detail/VipButton.h"
#include "src/subscription/BorrowBookDao.h"
#include "src/ui/QEBThemeColor.h"
#include "src/ui/QVBaseToastView.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/util/QEBConstants.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/AlertAction.h"
#include "platform/views/AlertController.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/ViewController.h"

#include <algorithm>

namespace {

// The buttons start this far below the bar's top edge, so a thin strip of the background image
// stays visible above them.
constexpr double kBarTopLine = 0.5;
constexpr double kSeparatorWidth = 0.25;
constexpr double kBarTitleTopInset = 2;
// The caps keep 5 points at top and bottom and 10 at each side of the background image
// unstretched, so its edges hold their shape at any bar width.
constexpr double kBarCapVertical = 5;
constexpr double kBarCapHorizontal = 10;
constexpr char kDetailModule[] = "图书详情_子模块";
constexpr char kCenterModule[] = "个人中心_子模块";
constexpr char kBuyEvent[] = "图书详情_购买_PV";
constexpr char kReadEvent[] = "图书详情_阅读_PV";
constexpr char kZestEvent[] = "图书详情_Zest_PV";
constexpr char kBorrowEvent[] = "图书详情_借阅_PV";
constexpr char kTryEvent[] = "图书详情_试读_PV";
constexpr char kCardBuyEvent[] = "Zest卡_Zest卡购买_PV";

// Sources of a reader's stored copy.
constexpr qint32 kSourceBought = BookModel::SourceBought;
// The source stored with a copy tells by what right the reader holds it. The actions below branch
// on it to decide whether a copy opens, is relabelled or is replaced.
constexpr qint32 kSourceCard = BookModel::SourceSubscription;
constexpr qint32 kSourceGift = BookModel::SourceGift;
constexpr qint32 kSourceStoreBorrow = BookModel::SourceStoreBorrow;
constexpr qint32 kSourceTrial = BookModel::SourceTrial;
constexpr qint32 kSourceOlderStore = BookModel::SourceBoughtWithoutAccount;
constexpr qint32 kSourceReaderBorrow = BookModel::SourceBuyBorrow;
// These states are compared with the model's downloadState(); a value outside the five falls to
// the default case of updateLoading, which hides the progress label.
constexpr int kStateWaiting = 1;
constexpr int kStateRunning = 2;
constexpr int kStatePaused = 3;
constexpr int kStateFinished = 4;
constexpr int kStateFailed = 5;
// addZestreadDidFinish starts a download for these two reply codes and ignores other codes, even
// when the request itself succeeded.
constexpr qint64 kCardAddedCode = 0;
constexpr qint64 kCardCreatedCode = 11;

// The titles and event names hold Chinese text, so they must be decoded as UTF-8; the ASCII keys
// and notification names elsewhere use fromLatin1.
QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

void sendDetailEvent(const char* module, const char* label) {
    platform::AnalyticsClient::eventsAndPages().event(utf8(module), utf8(label));
}

// Formats other than 1 and 2 hide the whole bar in refreshWithBookModel, and a failed download of
// such an item shows no failure text on the bar.
bool isBookFormat(const BookModel& book) {
    return book.bookFormat() == 1 || book.bookFormat() == 2;
}

// Both kinds of borrowing count as one here, so callers treat a store borrow and a reader borrow
// alike when a stronger right replaces them.
bool isBorrowedSource(qint32 source) {
    return source == kSourceStoreBorrow || source == kSourceReaderBorrow;
}

// Shows the dialog; once shown it belongs to its window.
void showDialog(QVOptionalToastView* made) {
    // The pointer is released only when show() has put the dialog into a view tree. Otherwise the
    // dialog is deleted on return and does not leak.
    std::unique_ptr<QVOptionalToastView> dialog(made);
    dialog->show();
    if (dialog->superview()) {
        dialog.release();
    }
}

// The button is returned without a parent; buildViews adds it to the bar, which then keeps it.
platform::Button* makeRightButton(const QRectF& frame, const char* title) {
    auto* button = new platform::Button(platform::Button::Type::Custom, frame);
    button->setBackgroundColor(Qt::transparent);
    button->titleLabel()->setFont(platform::systemFont(barlook::kFontSize));
    button->setTitleEdgeInsets(platform::EdgeInsets(kBarTitleTopInset, 0, 0, 0));
    button->setTitleColor(barlook::kDarkGrey, platform::Control::StateNormal);
    button->setTitle(utf8(title), platform::Control::StateNormal);
    return button;
}

} // namespace

// The views are built before the theme block is registered, because refreshWithBookModel uses the
// buttons without null checks. A theme change runs the refresh again with the same model, since
// the colours of the buttons depend on both the theme and the book.
BookDetailToolBar::BookDetailToolBar(const QRectF& frame)
    : View(frame) {
    buildViews();
    QEBThemeColor::qeb_updateColorWithBlock<BookDetailToolBar>(this, [](BookDetailToolBar* bar) {
        bar->refreshWithBookModel(bar->bookModel_);
        if (bar->readBtn_) {
            bar->readBtn_->setBackgroundColor(QEBConstants::themeMainColor());
        }
    });
}

BookDetailToolBar::~BookDetailToolBar() {
    // The handler holds the bar as its delegate, so the link is cut before the members are torn
    // down and no download event reaches a partly destroyed bar.
    if (downloadMsgHandler_) {
        downloadMsgHandler_->setDelegate(nullptr);
    }
}

// Builds each view once, hidden, in three equal columns plus two views that span the bar. Later
// code changes visibility, titles and colours, not the structure. Order matters: views added later
// lie above earlier ones.
void BookDetailToolBar::buildViews() {
    const double w = bounds().width();
    const double h = bounds().height();
    backgroundImgV_ = new platform::ImageView(QRectF(0, 0, w, h));
    backgroundImgV_->setImage(
        platform::Image::named(utf8(kBackgroundImage))
            .resizableImage(platform::EdgeInsets(kBarCapVertical, kBarCapHorizontal,
                                                 kBarCapVertical, kBarCapHorizontal),
                            platform::Image::ResizingMode::Stretch));
    addSubview(backgroundImgV_);

    // Both left buttons are made; the edition at this moment decides which one joins the bar.
    zestreadBtn_ = new VipButton(leftFrame());
    zestreadBtn_->setColor(0);
    zestreadBtn_->setTitle(utf8(kZestTitle));
    teamReadBtn_ = new TeamReadButton(leftFrame());
    teamReadBtn_->setColor(0);
    teamReadBtn_->setTitle(utf8(kTeamTitle));
    const AppManager& app = AppManager::sharedManager();
    const auto team = app.teamInfo();
    // Without team information, or with an empty short name, the team button falls back to the
    // default name.
    const QString company = team ? team->companyShort() : QString();
    teamReadBtn_->setTeamName(company.isEmpty() ? utf8(kTeamNameDefault)
                                                : utf8(kTeamNameFormat).arg(company));
    // The team button needs both conditions: the team holds a company version and the app is
    // currently running as the team edition. Otherwise the card button takes the left column.
    const bool teamEdition = team && team->isCompanyVersion() && app.currentIsTeamVesion();
    platform::View* left = teamEdition ? static_cast<platform::View*>(teamReadBtn_.data())
                                       : static_cast<platform::View*>(zestreadBtn_.data());
    platform::View* kept = teamEdition ? static_cast<platform::View*>(zestreadBtn_.data())
                                       : static_cast<platform::View*>(teamReadBtn_.data());
    // The button that stays out of the bar still becomes its QObject child. It is then deleted
    // with the bar, and the refresh code can set colours and visibility on both buttons without
    // asking which one is in use.
    kept->setParent(this);
    addSubview(left);

    buyBtn_ = new BuyBtn(middleFrame());
    buyBtn_->setColor(1);
    const double buyWidth = buyBtn_->bounds().width();
    const double buyHeight = buyBtn_->bounds().height();
    // The two separators sit at the left and right edges of the buy button, each shifted 0.25 to
    // the left. They take no touches, so a tap on a line still reaches the button.
    for (const double x : {-kSeparatorWidth, buyWidth - kSeparatorWidth}) {
        auto* line = new platform::View(QRectF(x, 0, kSeparatorWidth, buyHeight));
        line->setBackgroundColor(barlook::kLineGrey);
        line->setUserInteractionEnabled(false);
        buyBtn_->addSubview(line);
    }
    addSubview(buyBtn_);

    // These three share the right column, so at most one of them may be visible at a time;
    // refreshWithBookModel keeps that rule for books that are neither free nor owned.
    borrowBtn_ = makeRightButton(rightFrame(), kBorrowTitle);
    tryreadBtn_ = makeRightButton(rightFrame(), kTryTitle);
    tryAndBorrowBtn_ = makeRightButton(rightFrame(), kTryAndBorrowTitle);
    // The read button spans the whole bar, which is why the refresh hides the column buttons when
    // it shows this one.
    readBtn_ = makeRightButton(wholeFrame(), kReadTitle);
    readBtn_->setContentHorizontalAlignment(platform::Control::ContentHorizontalAlignment::Center);
    readBtn_->setTitleColor(barlook::kPaleGrey, platform::Control::StateNormal);
    for (platform::View* button : {static_cast<platform::View*>(borrowBtn_.data()),
                                   static_cast<platform::View*>(tryreadBtn_.data()),
                                   static_cast<platform::View*>(tryAndBorrowBtn_.data()),
                                   static_cast<platform::View*>(readBtn_.data())}) {
        addSubview(button);
    }

    pregressLb_ = new platform::Label(wholeFrame());
    pregressLb_->setBackgroundColor(barlook::kPaleGrey);
    pregressLb_->setTextColor(barlook::kTextGrey);
    pregressLb_->setFont(platform::systemFont(barlook::kFontSize));
    pregressLb_->setTextAlignment(platform::TextAlignment::Center);
    // The label is added last and covers the full width with interaction on, so while a download
    // shows its progress, taps land on the label and not on the buttons beneath it.
    pregressLb_->setUserInteractionEnabled(true);
    addSubview(pregressLb_);

    for (platform::View* view : {static_cast<platform::View*>(zestreadBtn_.data()),
                                 static_cast<platform::View*>(teamReadBtn_.data()),
                                 static_cast<platform::View*>(buyBtn_.data()),
                                 static_cast<platform::View*>(borrowBtn_.data()),
                                 static_cast<platform::View*>(tryreadBtn_.data()),
                                 static_cast<platform::View*>(tryAndBorrowBtn_.data()),
                                 static_cast<platform::View*>(readBtn_.data()),
                                 static_cast<platform::View*>(pregressLb_.data())}) {
        // Nothing shows until the first refresh has a model to choose by.
        view->setHidden(true);
    }

    const unsigned tap = platform::Control::TouchUpInside;
    // Both left buttons run the same action; the edition changes their look, not what a tap does.
    zestreadBtn_->addTarget(this, &BookDetailToolBar::OnTabZestRead, tap);
    teamReadBtn_->addTarget(this, &BookDetailToolBar::OnTabZestRead, tap);
    buyBtn_->addTarget(this, &BookDetailToolBar::OnTabBuy, tap);
    borrowBtn_->addTarget(this, &BookDetailToolBar::OnTabBorrow, tap);
    tryreadBtn_->addTarget(this, &BookDetailToolBar::OnTabTryread, tap);
    tryAndBorrowBtn_->addTarget(this, &BookDetailToolBar::OnTabTryAndBorrow, tap);
    readBtn_->addTarget(this, &BookDetailToolBar::OnTabRead, tap);
}

// The delegate need not be a view controller, in which case this returns null. Callers check for
// null before they present or push a screen.
platform::ViewController* BookDetailToolBar::delegateViewController() const {
    return dynamic_cast<platform::ViewController*>(delegate());
}

// The request object is made on first use and then reused. Its address also identifies its
// replies: didFinishDAO and didFailDAO compare the sender with this pointer to tell a borrow reply
// from a payment reply.
BorrowBookDao& BookDetailToolBar::borrowDao() {
    if (!borrowDao_) {
        borrowDao_ = std::make_unique<BorrowBookDao>();
        borrowDao_->setDelegate(this);
    }
    return *borrowDao_;
}

CartPayConfirmDao& BookDetailToolBar::payConfirmDao() {
    if (!payConfirmDao_) {
        payConfirmDao_ = std::make_unique<CartPayConfirmDao>();
        payConfirmDao_->setDelegate(this);
    }
    return *payConfirmDao_;
}

// For a bar 300 wide and 49 high, the columns start at 0, 100 and 200, are each 100 wide, and are
// 48.5 high from y = 0.5. The frames are read when the buttons are built.
QRectF BookDetailToolBar::leftFrame() const {
    const double w = bounds().width();
    return QRectF(0, kBarTopLine, w / 3, bounds().height() - kBarTopLine);
}

QRectF BookDetailToolBar::middleFrame() const {
    const double w = bounds().width();
    return QRectF((w - w / 3) / 2, kBarTopLine, w / 3, bounds().height() - kBarTopLine);
}

QRectF BookDetailToolBar::rightFrame() const {
    const double w = bounds().width();
    return QRectF(w - w / 3, kBarTopLine, w / 3, bounds().height() - kBarTopLine);
}

QRectF BookDetailToolBar::wholeFrame() const {
    return QRectF(0, kBarTopLine, bounds().width(), bounds().height() - kBarTopLine);
}

// ---- Choosing the buttons ----

QString BookDetailToolBar::buyTitle(const BookModel& book) {
    // A free book keeps the buy title even at price 0; a book that is not free and has no positive
    // price gets the no-price title. OnTabBuy applies the same test before it orders.
    return utf8(book.isFreeBook() || book.qvPrice() > 0 ? kBuyTitle : kNoPriceTitle);
}

// An empty result means that no store borrow is on offer, and the refresh then considers the other
// right-hand buttons. An invalid end time counts as no limit, and an end equal to the current time
// is still on offer.
QString BookDetailToolBar::storeBorrowTitle(const BookModel& book) const {
    const QDateTime& end = book.storeBorrowEndTime();
    if (!book.isStoreBorrow() || (end.isValid() && end < book.currentTime())) {
        return {};
    }
    const auto stored = storedCopy();
    // A reader who already holds a store-borrowed copy sees the plain title, since the number of
    // days describes a new loan.
    if (stored && stored->bookSource() == kSourceStoreBorrow) {
        return utf8(kBorrowTitle);
    }
    // A count of 0 means no length to announce. With 30, for example, the number is put into the
    // days format; with 0 the plain title is used.
    if (book.canStoreBorrowDays() != 0) {
        return utf8(kBorrowDaysFormat).arg(book.canStoreBorrowDays());
    }
    return utf8(kBorrowTitle);
}

// Made at the first refresh and kept afterwards, so repeated refreshes do not register further
// handlers.
void BookDetailToolBar::ensureDownloadMsgHandler() {
    if (!downloadMsgHandler_) {
        downloadMsgHandler_ = std::make_unique<DownloadMessageHandler>();
        downloadMsgHandler_->setDelegate(this);
    }
}

// Chooses the buttons from the model alone and can be called repeatedly, with the same book or
// another. Tests run from the broadest to the narrowest: no book, a read card product, an
// unsupported format, a paper book, a free or owned e-book, and last an e-book that must be paid
// for, borrowed or tried.
void BookDetailToolBar::refreshWithBookModel(const std::shared_ptr<BookModel>& book) {
    ensureDownloadMsgHandler();
    bookModel_ = book;
    if (!book) {
        buyBtn_->titleLb()->setText(utf8(kNoPriceTitle));
        setHidden(true);
        return;
    }
    buyBtn_->titleLb()->setText(buyTitle(*book));
    // A read card is sold like a book but has no format or download to consider, so it needs just
    // the buy button and leaves before the format test would hide the bar.
    if (book->isZestReadCard()) {
        setHidden(false);
        buyBtn_->setHidden(false);
        buyBtn_->setColor(1);
        return;
    }
    if (!isBookFormat(*book)) {
        setHidden(true);
        return;
    }
    if (!book->isEBook()) {
        setHidden(true);
    } else {
        setHidden(false);
        // A free or owned e-book needs no offer, so the full-width read button replaces the
        // columns.
        if (book->isFreeBook() || book->isAlreadyBuy()) {
            for (platform::View* view : {static_cast<platform::View*>(zestreadBtn_.data()),
                                         static_cast<platform::View*>(teamReadBtn_.data()),
                                         static_cast<platform::View*>(buyBtn_.data()),
                                         static_cast<platform::View*>(borrowBtn_.data()),
                                         static_cast<platform::View*>(tryreadBtn_.data())}) {
                view->setHidden(true);
            }
            readBtn_->setHidden(false);
        } else {
            // The left and buy buttons take opposite colour values. If the reader can use a card
            // for this book, the left one gets 1 and buy gets 0; otherwise the values are swapped.
            const bool card = book->isUserCanFluentRead();
            zestreadBtn_->setHidden(false);
            zestreadBtn_->setColor(card ? 1 : 0);
            teamReadBtn_->setHidden(false);
            teamReadBtn_->setColor(card ? 1 : 0);
            buyBtn_->setHidden(false);
            buyBtn_->setColor(card ? 0 : 1);
            readBtn_->setHidden(true);
            borrowBtn_->setHidden(false);
            tryAndBorrowBtn_->setHidden(false);
            tryreadBtn_->setHidden(false);
            // From here one button at most is left in the right column. A store borrow comes
            // first, then the combined try-and-borrow button, then a plain trial, which also needs
            // a trial address to download from.
            const QString borrowTitle = storeBorrowTitle(*book);
            if (!borrowTitle.isEmpty()) {
                borrowBtn_->setTitle(borrowTitle, platform::Control::StateNormal);
                borrowBtn_->setTitleColor(barlook::kDarkGrey, platform::Control::StateNormal);
                borrowBtn_->setHidden(false);
                tryAndBorrowBtn_->setHidden(true);
                tryreadBtn_->setHidden(true);
            } else {
                borrowBtn_->setHidden(true);
                tryAndBorrowBtn_->setHidden(!book->isBuyBorrow());
                tryreadBtn_->setHidden(book->isBuyBorrow() || !book->isTryRead() ||
                                       book->tryDownLoadUrl().isEmpty());
            }
            // Visibility is narrowed after the defaults above, so a book that cannot be bought
            // loses its buy button whatever its price or card state.
            if (!book->isCanBuy()) {
                buyBtn_->setHidden(true);
            }
            // A book outside card reading has no left button, so buy takes colour value 1 even if
            // the reader's card had set it to 0. The test for a hidden buy button relies on the
            // isCanBuy step having run first.
            if (!book->isFluentRead()) {
                zestreadBtn_->setHidden(true);
                teamReadBtn_->setHidden(true);
                if (!buyBtn_->isHidden()) {
                    buyBtn_->setColor(1);
                }
            }
        }
    }
    // Restores the progress label when the page opens on a book that is already downloading. This
    // cannot loop: updateLoading calls the refresh only in the finished state, and the refresh
    // calls updateLoading only in the running state.
    if (book->downloadState() == kStateRunning) {
        updateLoading();
    }
}

// ---- The download ----

std::shared_ptr<BookModel> BookDetailToolBar::storedCopy() const {
    if (!bookModel_) {
        return nullptr;
    }
    return RXDBManager::sharedInstance().bookModelWithBookID(bookModel_->bookID(),
                                                             UserPinProvider::current());
}

// Requires both a finished state in the model and a stored record. A paused or failed download
// therefore gives null, and the actions start the download again instead of opening a partial
// copy.
std::shared_ptr<BookModel> BookDetailToolBar::downloadedCopy() const {
    if (!bookModel_ || bookModel_->downloadState() != kStateFinished) {
        return nullptr;
    }
    return storedCopy();
}

void BookDetailToolBar::fadeOut(platform::View* view, std::function<void()> done) {
    // The view may be destroyed while the animation runs, so both blocks check a guarded pointer.
    const QPointer<platform::View> faded(view);
    platform::View::animate(
        kFadeSeconds,
        [faded] {
            if (faded) {
                faded->setAlpha(0);
            }
        },
        [faded, done = std::move(done)](bool) {
            // Once hidden, the view gets its full alpha back; otherwise the next setHidden(false)
            // would show it fully transparent.
            if (faded) {
                faded->setHidden(true);
                faded->setAlpha(1);
            }
            if (done) {
                done();
            }
        });
}

// Maps the download state to the label over the buttons. The state is read from the model and not
// from the event, so any event for this book, or a refresh, leads to the same picture.
void BookDetailToolBar::updateLoading() {
    if (!bookModel_) {
        return;
    }
    const int state = bookModel_->downloadState();
    // A finished state counts only when the record exists. The refresh then runs again so that the
    // buttons match the new copy; without a record the switch below falls to its default and hides
    // the label.
    if (state == kStateFinished && storedCopy()) {
        fadeOut(pregressLb_);
        refreshWithBookModel(bookModel_);
        platform::ProgressHud::showSuccessWithStatus(utf8(kFinishedText));
        return;
    }
    // The label is shown first and hidden again by the cases that need the buttons to be
    // reachable.
    pregressLb_->setHidden(false);
    switch (state) {
    case kStatePaused:
        pregressLb_->setText(utf8(kPausedText));
        // A paused download leaves the buttons visible, so that a tap can resume through the usual
        // action.
        pregressLb_->setHidden(true);
        break;
    case kStateRunning:
        // Rounded to a whole percentage: a progress of 41.6 shows as 42%.
        pregressLb_->setText(QString::asprintf("%.0f%%", bookModel_->downloadProgress()));
        break;
    case kStateWaiting:
        pregressLb_->setText(utf8(kWaitingText));
        break;
    case kStateFailed:
        if (isBookFormat(*bookModel_)) {
            pregressLb_->setText(utf8(kFailedText));
            fadeOut(pregressLb_);
            break;
        }
        [[fallthrough]];
    default:
        // No download to show (none, or finished without a stored copy): the buttons show.
        pregressLb_->setHidden(true);
        break;
    }
}

// Events arrive for other books too, so each handler filters by id. A missing id reads as 0 and so
// does not match a book with a nonzero id.
bool BookDetailToolBar::isEventForBook(const QVariantMap& userInfo) const {
    return bookModel_ &&
           userInfo.value(QString::fromLatin1(DownloadEvents::kBookIDKey)).toLongLong() ==
               bookModel_->bookID();
}

void BookDetailToolBar::downloadMessageHandlerDownloadWating(DownloadMessageHandler*,
                                                             const QVariantMap& userInfo) {
    if (isEventForBook(userInfo)) {
        updateLoading();
    }
}

void BookDetailToolBar::downloadMessageHandlerDownloadProgress(DownloadMessageHandler*,
                                                               const QVariantMap& userInfo) {
    if (isEventForBook(userInfo)) {
        updateLoading();
    }
}

void BookDetailToolBar::downloadMessageHandlerDownloadPaused(DownloadMessageHandler*,
                                                             const QVariantMap& userInfo) {
    if (isEventForBook(userInfo)) {
        updateLoading();
    }
}

void BookDetailToolBar::downloadMessageHandlerDownloadFinished(DownloadMessageHandler*,
                                                               const QVariantMap& userInfo) {
    if (isEventForBook(userInfo)) {
        updateLoading();
    }
}

void BookDetailToolBar::downloadMessageHandlerDownloadFailed(DownloadMessageHandler*,
                                                             const QVariantMap& userInfo) {
    if (!isEventForBook(userInfo)) {
        return;
    }
    const QString message =
        userInfo.value(QString::fromLatin1(DownloadEvents::kMessageKey)).toString();
    const QString reason = message.isEmpty() ? QString() : QStringLiteral("(%1)").arg(message);
    // The message is shown even when the bar's own label fades at once. The server or download
    // reason is added in brackets only if there is one. Both values go into one arg call, so a
    // percent sign followed by a digit in a title is not taken for the next placeholder.
    platform::ProgressHud::showErrorWithStatus(
        utf8(kDownloadFailedFormat)
            .arg(userInfo.value(QString::fromLatin1(DownloadEvents::kTitleKey)).toString(),
                 reason));
    updateLoading();
}

// ---- Download starters ----

void BookDetailToolBar::downloadFromBuy() {
    if (!bookModel_) {
        return;
    }
    // A gift keeps its source, since a later download must not turn it into a purchase. For other
    // books, the flag set by a settled order picks between the two bought sources. The order id is
    // left as the caller set it.
    if (bookModel_->bookSource() != kSourceGift) {
        bookModel_->setBookSource(buyFromRXRead_ ? kSourceOlderStore : kSourceBought);
    }
    ZODOdevDownloadManager::sharedInstance().addDownloadTask(bookModel_);
}

void BookDetailToolBar::downloadFromZestread() {
    if (!bookModel_) {
        return;
    }
    // No purchase order exists for a card copy, so the book id stands in: book 1234 gets the order
    // id "1234". Source and order id are set before the task is added, as the download receives
    // this same model.
    bookModel_->setOrderID(QString::number(bookModel_->bookID()));
    bookModel_->setBookSource(kSourceCard);
    ZODOdevDownloadManager::sharedInstance().addDownloadTask(bookModel_);
}

void BookDetailToolBar::downloadFromTryread() {
    if (!bookModel_) {
        return;
    }
    bookModel_->setOrderID(QString::number(bookModel_->bookID()));
    bookModel_->setBookSource(kSourceTrial);
    ZODOdevDownloadManager::sharedInstance().addDownloadTask(bookModel_);
}

void BookDetailToolBar::downloadFromBorrow() {
    if (!bookModel_) {
        return;
    }
    // Marks the model as borrowed before the download starts, so a later tap on the borrow button
    // takes the open-or-download path and does not request a second loan.
    bookModel_->setIsAlreadyStoreBorrow(true);
    bookModel_->setBookSource(kSourceStoreBorrow);
    bookModel_->setOrderID(QString::number(bookModel_->bookID()));
    ZODOdevDownloadManager::sharedInstance().addDownloadTask(bookModel_);
}

void BookDetailToolBar::openBookToRead() {
    // The notification carries the book itself, so it is posted even if the bar has gone.
    const std::shared_ptr<BookModel> book = bookModel_;
    platform::DispatchQueue::after(qint64(kOpenDelaySeconds * 1000),
                                   platform::DispatchQueue::main(), [book] {
                                       platform::NotificationCenter::defaultCenter().post(
                                           QString::fromLatin1(kWillOpenToReadNotification), book);
                                   });
}

// The work is dropped if the bar is gone when the delay ends. This check is what lets callers
// capture the bare this pointer in the work they pass; a direct use of DispatchQueue would need
// its own guard.
void BookDetailToolBar::runAfter(double seconds, std::function<void()> work) {
    const QPointer<BookDetailToolBar> self(this);
    platform::DispatchQueue::after(qint64(seconds * 1000), platform::DispatchQueue::main(),
                                   [self, work = std::move(work)] {
                                       if (self) {
                                           work();
                                       }
                                   });
}

// Asks for the stored copy to be removed by notification. Callers wait before they add a new
// download of the same book, so that the deletion does not hit the new copy.
void BookDetailToolBar::postDeleteBook() {
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(LocalBooksVC::kDeleteWithBookModelNotification), bookModel_);
}

// Cancel has no handler, so it leaves everything as it was. The confirm handler can run long after
// this call returns, so it must guard the bar itself.
void BookDetailToolBar::confirm(const QString& text, std::function<void()> onConfirm) {
    showDialog(QVBaseToastView::toastViewOptionWithTitle(
        utf8(kPromptTitle), text, QVToastButtonItem{utf8(kCancelTitle), {}},
        QVToastButtonItem{utf8(kConfirmTitle), std::move(onConfirm)}));
}

// ---- Actions ----

void BookDetailToolBar::OnTabBuy() {
    if (!bookModel_) {
        return;
    }
    if (bookModel_->isZestReadCard()) {
        // A card is bought through the in-app purchase product of the platform, not through the
        // order confirmation used for books. The id is copied because the alert's action runs
        // after this method has ended.
        const QString product = bookModel_->iapBookID();
        if (UserPinProvider::loggedIn()) {
            IAPManager::sharedInstance().requestPurchaseWithProductID(product);
            return;
        }
        // A guest may cancel, log in first, or buy without an account; the last choice sends the
        // same purchase request as a logged-in reader's tap.
        auto* alert = new platform::AlertController(QString(), utf8(kGuestCardMessage),
                                                    platform::AlertController::Style::Alert);
        alert->addAction(new platform::AlertAction(utf8(kGuestCardCancel),
                                                   platform::AlertAction::Style::Cancel));
        alert->addAction(
            new platform::AlertAction(utf8(kGuestCardLogin), platform::AlertAction::Style::Default,
                                      [](platform::AlertAction*) {
                                          platform::NotificationCenter::defaultCenter().post(
                                              QString::fromLatin1(QVMsgUserNeedLogin));
                                      }));
        alert->addAction(new platform::AlertAction(
            utf8(kGuestCardBuy), platform::AlertAction::Style::Default,
            [product](platform::AlertAction*) {
                IAPManager::sharedInstance().requestPurchaseWithProductID(product);
            }));
        platform::ViewController* presenter = delegateViewController();
        // The alert passes to the presenter only when it is accepted, so without a view controller
        // or after a refused presentation it is deleted here.
        if (!presenter || !presenter->presentViewController(alert, true)) {
            delete alert;
        }
        return;
    }
    // Stops an order for a book without a price. A free book passes although its price may be 0.
    if (!bookModel_->isFreeBook() && bookModel_->qvPrice() <= 0) {
        platform::ProgressHud::showInfoWithStatus(utf8(kCannotBuyText));
        sendDetailEvent(kDetailModule, kBuyEvent);
        return;
    }
    // The reply decides what follows in didFinishDAO: an immediate download, a download of a book
    // already owned, or the payment screen.
    payConfirmDao().requestPayConfirmWithBookIDs({bookModel_->bookID()});
    sendDetailEvent(kDetailModule, kBuyEvent);
}

void BookDetailToolBar::OnTabRead() {
    if (!bookModel_) {
        return;
    }
    const auto stored = downloadedCopy();
    // A trial holds just part of the right to the book, so it is removed and replaced by the full
    // copy instead of being opened.
    if (stored && stored->bookSource() == kSourceTrial) {
        postDeleteBook();
        runAfter(kAfterDeleteDelaySeconds, [this] { downloadFromBuy(); });
        return;
    }
    const bool free = bookModel_->isFreeBook();
    if (stored) {
        const qint32 source = stored->bookSource();
        // The read button belongs to free or owned books, so a copy still marked as borrowed or
        // held by card is relabelled as bought before it opens. No new download is needed, because
        // the file is already there.
        if (isBorrowedSource(source) || source == kSourceCard) {
            RXDBManager::sharedInstance().updateBookSource(kSourceBought, bookModel_->bookID(),
                                                           UserPinProvider::current());
        }
        openBookToRead();
    } else if (!free || bookModel_->isAlreadyBuy()) {
        downloadFromBuy();
    } else {
        // A free book joins the reader's library first; the confirmation's reply downloads it.
        payConfirmDao().requestPayConfirmWithFreeBookIDs({bookModel_->bookID()});
    }
    if (!free) {
        sendDetailEvent(kDetailModule, kReadEvent);
    }
}

void BookDetailToolBar::requestAddZestread() {
    if (!bookModel_) {
        return;
    }
    // The reply may arrive after the page has closed, so it goes through a guarded pointer and is
    // ignored when the bar has gone.
    const QPointer<BookDetailToolBar> self(this);
    ShellManagers::shared().requestAddZestreadWithBookID(
        bookModel_->bookID(), [self](bool success, const QVariantMap& resultDic,
                                     const std::shared_ptr<ReadCardModel>& card) {
            if (!self) {
                return;
            }
            if (success) {
                self->addZestreadDidFinish(resultDic, card);
            } else {
                self->addZestreadDidFail(resultDic);
            }
        });
}

void BookDetailToolBar::OnTabZestRead() {
    if (!bookModel_) {
        return;
    }
    // A reader without a usable card is led to the page that introduces it. The event is sent even
    // if there is no navigation controller to push that page.
    if (!bookModel_->isUserCanFluentRead()) {
        if (platform::ViewController* controller = delegateViewController()) {
            if (platform::NavigationController* navigation = controller->navigationController()) {
                const QUrl page(ServerAddresses::webDomain() + utf8(kCardIntroductionPath));
                navigation->pushViewController(
                    ScreenFactory::shared()
                        .makeReadCardIntroduceVC(page, utf8(kCardIntroductionTitle), {})
                        .release(),
                    true);
            }
        }
        sendDetailEvent(kCenterModule, kCardBuyEvent);
        return;
    }
    const auto stored = downloadedCopy();
    // The trial is deleted first, and the card request follows after the delay; its success reply
    // then starts the full download.
    if (stored && stored->bookSource() == kSourceTrial) {
        postDeleteBook();
        runAfter(kAfterDeleteDelaySeconds, [this] { requestAddZestread(); });
        return;
    }
    if (stored && isBorrowedSource(stored->bookSource())) {
        const QDateTime& end = stored->borrowEndTime();
        const qint64 bookID = bookModel_->bookID();
        // A loan that is still running, or has no end time, is converted to a card copy only after
        // the reader agrees. A loan that has ended has nothing left to lose, so it is relabelled
        // and opened at once. An end equal to the current time counts as still running.
        if (!end.isValid() || !(end < bookModel_->currentTime())) {
            const QPointer<BookDetailToolBar> self(this);
            confirm(utf8(kCoverBorrowedWithCard), [self, bookID] {
                // The source is updated even if the bar has gone meanwhile, which is why the id is
                // captured by value; opening the book needs the bar.
                RXDBManager::sharedInstance().updateBookSource(kSourceCard, bookID,
                                                               UserPinProvider::current());
                if (self) {
                    self->openBookToRead();
                }
            });
            return;
        }
        RXDBManager::sharedInstance().updateBookSource(kSourceCard, bookID,
                                                       UserPinProvider::current());
        openBookToRead();
    } else if (stored) {
        // Copies held by card, bought or received as a gift open unchanged, so a stronger right is
        // not overwritten by the card.
        openBookToRead();
    } else {
        requestAddZestread();
    }
    sendDetailEvent(kDetailModule, kZestEvent);
}

void BookDetailToolBar::OnTabBorrow() {
    if (!bookModel_) {
        return;
    }
    // With a loan already granted, no request is sent: the stored copy opens or the loan's copy
    // downloads. Without one, a logged-in reader requests the loan and a guest is asked to log in.
    if (bookModel_->isAlreadyStoreBorrow()) {
        const auto stored = downloadedCopy();
        if (stored && stored->bookSource() == kSourceTrial) {
            postDeleteBook();
            runAfter(kAfterDeleteDelaySeconds, [this] { downloadFromBorrow(); });
            return;
        }
        // A card copy is opened after confirmation but keeps its card source, unlike the opposite
        // case in OnTabZestRead, where the loan is relabelled.
        if (stored && stored->bookSource() == kSourceCard) {
            const QPointer<BookDetailToolBar> self(this);
            confirm(utf8(kCoverCardWithBorrowed), [self] {
                if (self) {
                    self->openBookToRead();
                }
            });
            return;
        }
        if (stored) {
            openBookToRead();
        } else {
            downloadFromBorrow();
        }
    } else if (UserPinProvider::loggedIn()) {
        borrowDao().requestBorrowBookWithBookID(bookModel_->bookID());
    } else {
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QVMsgUserNeedLogin));
    }
    sendDetailEvent(kDetailModule, kBorrowEvent);
}

void BookDetailToolBar::OnTabTryread() {
    if (!bookModel_) {
        return;
    }
    const auto stored = downloadedCopy();
    // A trial would replace a fuller copy that the reader holds by loan or card, so it needs
    // confirmation. The wording names which of the two copies would be lost.
    if (stored && (isBorrowedSource(stored->bookSource()) || stored->bookSource() == kSourceCard)) {
        const char* copy = stored->bookSource() == kSourceCard ? kCardCopyName : kBorrowedCopyName;
        const QPointer<BookDetailToolBar> self(this);
        confirm(utf8(kCoverWithTrialFormat).arg(utf8(copy)), [self] {
            if (self) {
                self->postDeleteBook();
                self->runAfter(kAfterDeleteDelaySeconds,
                               [bar = self.data()] { bar->downloadFromTryread(); });
            }
        });
        return;
    }
    // A copy from another source, such as an earlier trial or a purchase, opens as it is.
    if (stored) {
        openBookToRead();
    } else {
        downloadFromTryread();
    }
    sendDetailEvent(kDetailModule, kTryEvent);
}

void BookDetailToolBar::OnTabTryAndBorrow() {
    // The combined button has no action of its own in the bar; the delegate decides what to offer.
    if (BookDetailToolBarDelegate* owner = delegate()) {
        owner->bookDetailToolBarClickTryReadBtn();
    }
}

// ---- Replies ----

void BookDetailToolBar::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) {
    if (!bookModel_) {
        return;
    }
    const QVariantMap info = userInfo.value_or(QVariantMap());
    if (&dao == borrowDao_.get()) {
        // The end time is stored before the download starts, so the model that is downloaded
        // already carries it. A missing value gives an invalid date, which storeBorrowTitle reads
        // as no limit.
        bookModel_->setStoreBorrowEndTime(
            info.value(QString::fromLatin1(BorrowBookDao::kEndTimeKey)).toDateTime());
        downloadFromBorrow();
        return;
    }
    if (&dao != payConfirmDao_.get()) {
        return;
    }
    if (CartPayConfirmDao::isTradeSuccess(info)) {
        // Nothing to pay: the last book's order id names the copy to download.
        const auto books = CartPayConfirmDao::orderedBooks(info);
        const QString orderID = books.isEmpty() ? QString() : books.last()->orderID();
        // An empty order id starts no download. Otherwise the id and the flag must be set before
        // downloadFromBuy, which reads the flag to choose the source.
        if (!orderID.isEmpty()) {
            bookModel_->setOrderID(orderID);
            buyFromRXRead_ = true;
            downloadFromBuy();
        }
        return;
    }
    if (CartPayConfirmDao::orderedBooks(info).isEmpty()) {
        // Nothing to order: the reader owns the book already (the page's holding was older
        // than the server's), so its copy downloads instead of an empty payment screen.
        const auto owned = CartPayConfirmDao::boughtBooks(info);
        const qint64 id = bookModel_->bookID();
        // The reply may list several books, so the download starts only if this one is among them;
        // null entries are skipped.
        if (std::any_of(owned.begin(), owned.end(),
                        [id](const auto& book) { return book && book->bookID() == id; })) {
            bookModel_->setIsAlreadyBuy(true);
            downloadFromBuy();
        }
        return;
    }
    showPayOrder(info);
}

// Needs a view controller as delegate. A tablet pushes the payment screen onto the page's
// navigation stack, while a phone presents it inside a navigation controller of its own.
void BookDetailToolBar::showPayOrder(const QVariantMap& reply) {
    platform::ViewController* owner = delegateViewController();
    if (!owner) {
        return;
    }
    auto payment = std::make_unique<PayOrderViewController>(
        CartPayConfirmDao::orderID(reply), CartPayConfirmDao::totalPrice(reply),
        CartPayConfirmDao::orderedBooks(reply), QString());
    // Without a navigation controller the screen is not released, so it is destroyed on return.
    if (platform::DeviceProfile::current().isPad()) {
        if (platform::NavigationController* navigation = owner->navigationController()) {
            navigation->pushViewController(payment.release(), true);
        }
        return;
    }
    // The new navigation controller takes the payment screen. It is given up only after a
    // successful presentation; if that fails, it is destroyed here.
    auto navigation = std::make_unique<NKNavigationController>(payment.release());
    if (owner->presentViewController(navigation.get(), true)) {
        navigation.release();
    }
}

void BookDetailToolBar::didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) {
    const QString message = userInfo.value(QStringLiteral("message")).toString();
    // A failed loan opens a dialog that must be dismissed, even with an empty message, while a
    // failed order shows a brief notice only when there is text for it.
    if (&dao == borrowDao_.get()) {
        showDialog(QVBaseToastView::toastViewOptionWithTitle(
            utf8(kPromptTitle), message, QVToastButtonItem{utf8(kOkTitle), {}}));
    } else if (&dao == payConfirmDao_.get() && !message.isEmpty()) {
        platform::ProgressHud::showErrorWithStatus(message);
    }
}

// A successful request can still carry a code that grants nothing, so the download depends on the
// code. The card is saved only if the reply brought one with a validity date.
void BookDetailToolBar::addZestreadDidFinish(const QVariantMap& resultDic,
                                             const std::shared_ptr<ReadCardModel>& card) {
    const qint64 code = resultDic.value(QStringLiteral("code")).toLongLong();
    if (code != kCardAddedCode && code != kCardCreatedCode) {
        return;
    }
    downloadFromZestread();
    if (card && !card->validityDate.isEmpty()) {
        RXDBManager::sharedInstance().addReadCard(card);
    }
}

// Without a message the failure is silent; no download was started, so there is nothing to undo.
void BookDetailToolBar::addZestreadDidFail(const QVariantMap& resultDic) {
    const QString message = resultDic.value(QStringLiteral("message")).toString();
    if (!message.isEmpty()) {
        platform::ProgressHud::showErrorWithStatus(message);
    }
}
