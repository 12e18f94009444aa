/*
 * Runs a page on which a reader gets a book as a copy lent by another reader or as a trial. Each
 * half stacks its buttons in one shared frame, so the visible button is that half's state. On
 * appearing, the page judges the book's borrow or asks for the lender count, then adjusts the
 * buttons to a finished stored copy. A download tap looks at the stored copy, asks before
 * replacing another kind, and hands the book to the download manager. Events heard while the page
 * is on screen redraw progress from the shared book.
 */
#include "src/subscription/BorrowAndTryReadProcessVC.h"

#include "src/account/UserManager.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/QEBWebViewController.h"
#include "src/app/RXRightSlide.h"
#include "src/app/RXRightSlideChild.h"
#include "src/controller/bookshelf/LocalBooksVC.h"
#include "src/data/BookModel.h"
#include "src/data/RXDBManager.h"
#include "src/download/DownloadEvents.h"
#include "src/download/DownloadMessageHandler.h"
#include "src/download/ZODOdevDownloadManager.h"
#include "src/net/ZODOdevAPIClient.h"
#include "src/share/StoreMobileSite.h"
#include "src/ui/QVBaseToastView.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/ui/RXExtention.h"
#include "src/util/DateUtil.h"
#include "src/util/QEBConstants.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Timer.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Image.h"
#include "platform/views/Screen.h"
#include "platform/views/TableView.h"

namespace {

constexpr qreal kBorrowPageButtonHeight = 44;
constexpr qreal kBorrowPageGap = 8;
constexpr qreal kBorrowPageCornerRadius = 3;
constexpr qreal kBorrowPagePadButtonWidth = 368;
constexpr qreal kBorrowPageRuleInset = 64;
constexpr qreal kBorrowPageTryReadDescHeight = 32;
// The height kept free under the upper half, from which the trial half's height follows in
// setupSubViews().
constexpr qreal kBorrowPagePhoneBottomPart = 164;
constexpr qreal kBorrowPagePadBottomPart = 180;
constexpr qreal kBorrowPageTryReadBottomGap = 16;
constexpr qreal kBorrowPageIconWidthShare = 0.75;
constexpr qreal kBorrowPageIconHeightShare = 0.25;
// A fraction of full brightness, unlike the two greys below, which count from 0 to 255.
constexpr double kBorrowPageNearWhite = 0.998;
constexpr int kBorrowPageGrey = 165;
constexpr int kBorrowPageDisabledBackground = 242;
constexpr char kBorrowPageHelveticaNeueSpaced[] = "Helvetica Neue";
constexpr char kBorrowPageHelveticaNeue[] = "HelveticaNeue";

QString borrowPageText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

bool borrowPageIsPad() {
    return platform::DeviceProfile::current().isPad();
}

// A phone size or a tablet size.
qreal borrowPageSide(qreal phone, qreal pad) {
    return borrowPageIsPad() ? pad : phone;
}

QColor borrowPageNearWhite() {
    return QColor::fromRgbF(kBorrowPageNearWhite, kBorrowPageNearWhite, kBorrowPageNearWhite);
}

QColor borrowPageGrey() {
    return QColor(kBorrowPageGrey, kBorrowPageGrey, kBorrowPageGrey);
}

QFont borrowPageFont(const char* family, qreal size) {
    return platform::fontWithSize(QFont(QString::fromLatin1(family)), size);
}

// Two device pixels.
qreal borrowPageBorder() {
    // Sizes are in points, so the width depends on the screen: 1 point at scale 2, about 0.67 at
    // scale 3.
    return 2 / platform::Screen::mainScreen().scale();
}

// The label comes back without a superview; the caller has to add it to one.
platform::Label* borrowPageLabel(const QRectF& frame, const QFont& font, const QString& content) {
    auto* label = new platform::Label(frame);
    label->setFont(font);
    label->setTextColor(borrowPageGrey());
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setBackgroundColor(Qt::transparent);
    label->setText(content);
    return label;
}

// Hands the book to the download manager as the copy of `source`.
void borrowPageDownload(const std::shared_ptr<BookModel>& book, qint32 source) {
    // These copies have no order of their own, so the book's id serves as order id. The source is
    // set before the task is added because refreshDownloadProgress() reads it from the same book
    // to pick the half that shows the bar.
    book->setOrderID(QString::number(book->bookID()));
    book->setBookSource(source);
    ZODOdevDownloadManager::sharedInstance().addDownloadTask(book);
}

} // namespace

// The book may be null, and the methods that need it test for that. borrowInfo_ is created here,
// so the other methods use it without a test.
BorrowAndTryReadProcessVC::BorrowAndTryReadProcessVC(std::shared_ptr<BookModel> book,
                                                     QObject* parent)
    : WithRXRequestTableViewController(platform::TableView::Style::Plain, parent)
    , book_(std::move(book))
    , borrowInfo_(std::make_shared<BorrowInfoModel>()) {
    setObjectName(QStringLiteral("BorrowAndTryReadProcessVC"));
}

BorrowAndTryReadProcessVC::~BorrowAndTryReadProcessVC() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The timer's callback would notice the missing page by itself; stopping it here spares that
    // last firing.
    if (borrowTimer_) {
        borrowTimer_->invalidate();
    }
    // A handler is still present if the page is destroyed without having disappeared first, and it
    // must not call back into a dead delegate.
    if (downloadMsgHandler_) {
        downloadMsgHandler_->setDelegate(nullptr);
    }
}

// ---- Life cycle ----

void BorrowAndTryReadProcessVC::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
    view()->setBackgroundColor(borrowPageNearWhite());
    QRectF frame = view()->frame();
    if (frame.isEmpty()) {
        // A table screen's view starts as large as the application frame.
        frame = QRectF(QPointF(0, 0), platform::Screen::mainScreen().applicationFrame().size());
    }
    // On a tablet the page sits in a sliding panel, whose width replaces that of the view.
    if (borrowPageIsPad()) {
        frame.setWidth(RXRightSlideChild::requireWidth(*this));
    }
    // The frame must be final before setupSubViews(), which computes fixed frames from the view's
    // bounds.
    view()->setFrame(frame);
    setExtendedLayoutIncludesOpaqueBars(true);
    setEdgesForExtendedLayout(EdgeBottom);
    setTitle(borrowPageText(kTitle));
    RXRightSlideChild::setupCloseOrBackBarButtonItem(*this);
    setupSubViews();
}

// Chooses the view in two steps on every appearance: first by the state of the borrow, then by the
// copy already on the device. The second step comes last because it overrides buttons the first
// one set.
void BorrowAndTryReadProcessVC::viewWillAppear(bool animated) {
    WithRXRequestTableViewController::viewWillAppear(animated);
    if (!book_) {
        return;
    }
    if (book_->isAlreadyBuyBorrow()) {
        // Both times come from the book. Without a valid current time a valid end counts as
        // running; without a valid end the borrow counts as over.
        const QDateTime& end = book_->buyBorrowEndTime();
        const QDateTime& now = book_->currentTime();
        // The later of the two is the end: an end equal to the server's time still runs.
        const bool running = end.isValid() && (!now.isValid() || end >= now);
        borrowDescLabel_->setHidden(false);
        if (running) {
            setIcon(borrowPageText(kSucceedImage));
            titleLabel_->setText(borrowPageText(kBorrowedTitle));
            borrowDescLabel_->setFont(platform::systemFont(borrowPageSide(14, 16)));
            borrowDescLabel_->setText(
                borrowPageText(kBorrowedDescFormat).arg(DateUtil::calculateDaysFrom(now, end)));
            borrowBtn_->setHidden(true);
            downloadBorrowBtn_->setHidden(false);
            shareBtn_->setHidden(false);
            // The rule button starts at the bottom edge of the borrow button and the share button
            // 8 points lower, so they overlap and one has to give way.
            borrowRuleBtn_->setHidden(true);
        } else {
            // After the end the book can be neither borrowed again nor downloaded nor shared, so
            // the rule button is the one left in the upper half.
            setIcon(borrowPageText(kNotMuchImage));
            titleLabel_->setText(borrowPageText(kBorrowEndedTitle));
            borrowDescLabel_->setText(borrowPageText(kOnceOnlyText));
            borrowBtn_->setHidden(true);
            downloadBorrowBtn_->setHidden(true);
            shareBtn_->setHidden(true);
            borrowRuleBtn_->setHidden(false);
        }
    } else {
        // The count is asked for afresh on each appearance; until the reply the page keeps what it
        // showed, at first the loading text.
        refreshBorrowStatus();
    }

    const std::shared_ptr<BookModel> stored = storedCopy();
    // The lookup gives one copy per book and reader, so at most one half gets its read button
    // here. An unfinished copy changes nothing.
    if (stored && stored->downloadState() == DownloadFinished) {
        switch (stored->bookSource()) {
        case BookModel::SourceTrial:
            tryReadBtn_->setHidden(true);
            readFromTryBtn_->setHidden(false);
            break;
        case BookModel::SourceBuyBorrow:
            // The read button lies over the download button.
            borrowBtn_->setHidden(true);
            downloadBorrowBtn_->setHidden(false);
            readFromBorrowBtn_->setHidden(false);
            break;
        default:
            break;
        }
    }
}

void BorrowAndTryReadProcessVC::viewDidAppear(bool animated) {
    WithRXRequestTableViewController::viewDidAppear(animated);
    // The handler lives from appearing to disappearing, so events between two appearances do not
    // reach the page.
    if (!downloadMsgHandler_) {
        downloadMsgHandler_ = std::make_unique<DownloadMessageHandler>();
    }
    downloadMsgHandler_->setDelegate(this);
    platform::AnalyticsClient::pageViews().beginLogPageView(borrowPageText(kPageViewName));
}

void BorrowAndTryReadProcessVC::viewDidDisappear(bool animated) {
    WithRXRequestTableViewController::viewDidDisappear(animated);
    // The delegate is cleared before the handler is destroyed, so that it cannot call the page
    // while it goes.
    if (downloadMsgHandler_) {
        downloadMsgHandler_->setDelegate(nullptr);
        downloadMsgHandler_.reset();
    }
    platform::AnalyticsClient::pageViews().endLogPageView(borrowPageText(kPageViewName));
}

// The table stays empty; what the page shows are plain subviews laid out by setupSubViews().
int BorrowAndTryReadProcessVC::numberOfRows(platform::TableView*, int) {
    return 0;
}

// ---- Layout ----

platform::Button*
BorrowAndTryReadProcessVC::setupBgButtonWithTitle(const QString& title, const QRectF& frame,
                                                  const QColor& bgColor,
                                                  platform::Control::Action action) {
    // The caller owns the new button until it adds it to a view. The border starts in the fill
    // colour and so does not stand out; setBorrowBtnActive() later changes both.
    auto* button = new platform::Button(platform::Button::Type::Custom, frame);
    button->setBackgroundColor(bgColor);
    button->setBorderColor(bgColor);
    button->setBorderWidth(borrowPageBorder());
    button->setCornerRadius(kBorrowPageCornerRadius);
    button->setTitle(title);
    button->setTitleColor(borrowPageNearWhite());
    button->setTitleColor(borrowPageGrey(), platform::Control::StateDisabled);
    button->titleLabel()->setFont(platform::systemFont(borrowPageSide(16, 18)));
    button->addAction(std::move(action), platform::Control::TouchUpInside);
    return button;
}

platform::Button*
BorrowAndTryReadProcessVC::setupLineButtonWithTitle(const QString& title, const QRectF& frame,
                                                    platform::Control::Action action) {
    const QColor theme = QEBConstants::themeMainColor();
    auto* button = new platform::Button(platform::Button::Type::Custom, frame);
    button->setBackgroundColor(Qt::transparent);
    button->setTitle(title);
    button->setTitleColor(theme);
    // The highlighted title has the same colour as the normal one, so the text does not change
    // under the finger.
    button->setTitleColor(theme, platform::Control::StateHighlighted);
    button->setBorderColor(theme);
    button->setBorderWidth(borrowPageBorder());
    button->setCornerRadius(kBorrowPageCornerRadius);
    button->titleLabel()->setFont(platform::systemFont(borrowPageSide(16, 18)));
    button->addAction(std::move(action), platform::Control::TouchUpInside);
    return button;
}

// Builds both halves once, from top to bottom, each frame starting from the one above it. The
// frames are plain numbers taken from the current bounds. Subviews added later lie over earlier
// ones, which the stacked buttons rely on.
void BorrowAndTryReadProcessVC::setupSubViews() {
    platform::View* root = view();
    const QColor theme = QEBConstants::themeMainColor();
    const qreal width = root->bounds().width();
    const qreal height = root->bounds().height();
    const qreal margin = borrowPageSide(32, 110);
    // On a phone 320 wide the button gets 320 - 2 * 32 = 256 and starts at 32. On a tablet it has
    // a fixed width and is centred, and the margin of 110 then serves the labels alone.
    const qreal buttonWidth = borrowPageIsPad() ? kBorrowPagePadButtonWidth : width - 2 * margin;
    const qreal buttonX = (width - buttonWidth) / 2;
    const QPointer<BorrowAndTryReadProcessVC> self(this);
    // Each action reaches the page while it lives.
    auto act = [self](void (BorrowAndTryReadProcessVC::*operation)()) {
        return [self, operation](platform::Control*, platform::Event*) {
            if (self) {
                (self.data()->*operation)();
            }
        };
    };

    // On a phone 568 high the upper half gets 568 - 164 - 8 = 396.
    auto* upper = new platform::View(
        QRectF(0, 0, width,
               height - borrowPageSide(kBorrowPagePhoneBottomPart, kBorrowPagePadBottomPart) -
                   kBorrowPageGap));
    upper->setBackgroundColor(Qt::transparent);
    root->addSubview(upper);
    borrowView_ = upper;

    const qreal iconWidth = kBorrowPageIconWidthShare * width;
    iconView_ = new platform::ImageView(QRectF((width - iconWidth) / 2, borrowPageSide(16, 24),
                                               iconWidth, kBorrowPageIconHeightShare * height));
    iconView_->setContentMode(platform::ContentMode::ScaleAspectFit);
    upper->addSubview(iconView_);

    // The loading text stands until viewWillAppear() or the lender count replaces it.
    titleLabel_ =
        borrowPageLabel(QRectF(margin, iconView_->frame().bottom() + kBorrowPageGap,
                               width - 2 * margin, borrowPageSide(18, 20)),
                        platform::systemFont(borrowPageSide(16, 18)), borrowPageText(kLoadingText));
    upper->addSubview(titleLabel_);
    borrowDescLabel_ =
        borrowPageLabel(QRectF(margin, titleLabel_->frame().bottom() + kBorrowPageGap,
                               width - 2 * margin, borrowPageSide(16, 18)),
                        platform::systemFont(borrowPageSide(14, 16)), QString());
    upper->addSubview(borrowDescLabel_);

    // The borrow, download and read buttons share this frame and are added in that order, so a
    // visible read button covers the other two.
    const QRectF buttonFrame(buttonX, borrowDescLabel_->frame().bottom() + kBorrowPageGap,
                             buttonWidth, kBorrowPageButtonHeight);
    // act() takes methods without arguments; onTapWannaBorrow() wants the sender and so gets a
    // lambda of its own.
    borrowBtn_ = setupBgButtonWithTitle(borrowPageText(kBorrowTitle), buttonFrame, theme,
                                        [self](platform::Control* sender, platform::Event*) {
                                            if (self) {
                                                self->onTapWannaBorrow(sender);
                                            }
                                        });
    borrowBtn_->titleLabel()->setFont(
        borrowPageFont(kBorrowPageHelveticaNeueSpaced, borrowPageSide(16, 18)));
    // Hidden until a lender count says whether there is anything to borrow.
    borrowBtn_->setHidden(true);
    upper->addSubview(borrowBtn_);
    downloadBorrowBtn_ =
        setupBgButtonWithTitle(borrowPageText(kDownloadBorrowTitle), buttonFrame, theme,
                               act(&BorrowAndTryReadProcessVC::onTapdownloadFromBuyedBorrow));
    downloadBorrowBtn_->setHidden(true);
    upper->addSubview(downloadBorrowBtn_);
    readFromBorrowBtn_ = setupBgButtonWithTitle(borrowPageText(kReadTitle), buttonFrame, theme,
                                                act(&BorrowAndTryReadProcessVC::openBookToRead));
    readFromBorrowBtn_->setHidden(true);
    upper->addSubview(readFromBorrowBtn_);

    // Inset on both sides, it is narrower than the buttons: 256 - 2 * 64 = 128 on a phone 320
    // wide.
    auto* rule = new platform::Button(platform::Button::Type::Custom,
                                      QRectF(buttonX + kBorrowPageRuleInset, buttonFrame.bottom(),
                                             buttonWidth - 2 * kBorrowPageRuleInset,
                                             kBorrowPageButtonHeight));
    rule->setBackgroundColor(Qt::transparent);
    rule->setTitle(borrowPageText(kBorrowRuleTitle));
    rule->setTitleColor(borrowPageGrey());
    rule->titleLabel()->setFont(borrowPageFont(kBorrowPageHelveticaNeue, borrowPageSide(14, 16)));
    rule->titleLabel()->setTextAlignment(platform::TextAlignment::Center);
    rule->addAction(act(&BorrowAndTryReadProcessVC::gotoBorrowRule),
                    platform::Control::TouchUpInside);
    upper->addSubview(rule);
    borrowRuleBtn_ = rule;

    shareBtn_ = setupLineButtonWithTitle(borrowPageText(kShareTitle),
                                         QRectF(buttonX, buttonFrame.bottom() + kBorrowPageGap,
                                                buttonWidth, kBorrowPageButtonHeight),
                                         act(&BorrowAndTryReadProcessVC::onTapBorrowShare));
    shareBtn_->setHidden(true);
    upper->addSubview(shareBtn_);

    const qreal upperHeight = upper->frame().height();
    // The height works out the same on every phone: 164 + 8 - 16 = 156, with 16 left free below.
    // On a tablet it is 180 + 8 - 16 = 172.
    auto* lower = new platform::View(QRectF(0, upper->frame().bottom(), width,
                                            height - upperHeight - kBorrowPageTryReadBottomGap));
    lower->setBackgroundColor(Qt::transparent);
    // The trial half shows when the book is marked for trial reading and also has an address to
    // load the trial from. This is decided here, at layout, and not again when the page reappears.
    lower->setHidden(!book_ || !book_->isTryRead() || book_->tryDownLoadUrl().isEmpty());
    root->addSubview(lower);
    tryReadView_ = lower;

    tryReadDescLabel_ =
        borrowPageLabel(QRectF(0, 0, lower->frame().width(), kBorrowPageTryReadDescHeight),
                        borrowPageFont(kBorrowPageHelveticaNeue, borrowPageSide(14, 16)),
                        borrowPageText(kTryReadDescText));
    lower->addSubview(tryReadDescLabel_);
    // The trial button and its read button share this frame, whose top is 32 + 8 = 40.
    const QRectF tryFrame(buttonX, kBorrowPageTryReadDescHeight + kBorrowPageGap, buttonWidth,
                          kBorrowPageButtonHeight);
    tryReadBtn_ =
        setupLineButtonWithTitle(borrowPageText(kTryReadTitle), tryFrame,
                                 act(&BorrowAndTryReadProcessVC::onTapDownloadFromTryRead));
    lower->addSubview(tryReadBtn_);
    readFromTryBtn_ = setupBgButtonWithTitle(borrowPageText(kReadTitle), tryFrame, theme,
                                             act(&BorrowAndTryReadProcessVC::openBookToRead));
    readFromTryBtn_->setHidden(true);
    lower->addSubview(readFromTryBtn_);

    // The bar has the left edge and width of the buttons in both halves, so
    // refreshDownloadProgress() needs to change its parent and its top and nothing else.
    auto* bar = new DownloadProgressView(QRectF(buttonX, 0, buttonWidth, kBorrowPageButtonHeight));
    bar->setTextFont(borrowPageFont(kBorrowPageHelveticaNeueSpaced, borrowPageSide(16, 18)));
    bar->setBorderColor(theme);
    bar->setBorderWidth(borrowPageBorder());
    bar->setCornerRadius(kBorrowPageCornerRadius);
    bar->setNoColor(Qt::white);
    bar->setPrsColor(theme);
    bar->setProgress(0);
    // Stays hidden until the first download event of this book.
    bar->setHidden(true);
    lower->addSubview(bar);
    progressView_ = bar;
}

// The name is kept even before the image view exists. An empty name clears the image.
void BorrowAndTryReadProcessVC::setIcon(const QString& name) {
    iconName_ = name;
    if (iconView_) {
        iconView_->setImage(name.isEmpty() ? platform::Image() : platform::Image::named(name));
    }
}

// Sets the enabled state and the colours together, so that a disabled button cannot keep the theme
// colour. The title and user interaction are left alone; the countdown handles those itself.
void BorrowAndTryReadProcessVC::setBorrowBtnActive(bool active) {
    const QColor background =
        active ? QEBConstants::themeMainColor()
               : QColor(kBorrowPageDisabledBackground, kBorrowPageDisabledBackground,
                        kBorrowPageDisabledBackground);
    borrowBtn_->setEnabled(active);
    borrowBtn_->setBackgroundColor(background);
    borrowBtn_->setBorderColor(active ? background : borrowPageGrey());
}

// ---- The lender count ----

void BorrowAndTryReadProcessVC::refreshBorrowStatus() {
    if (!book_) {
        return;
    }
    const QPointer<BorrowAndTryReadProcessVC> self(this);
    // The server's answer fills borrowInfo_, which outlives this request: the confirmation takes
    // the points from it, and a successful borrow takes the lender's pin.
    ZODOdevAPIClient::defaultClient().POST(
        borrowPageText(kLendFunctionId),
        QVariantMap{{borrowPageText(kEbookIdKey), book_->ebookId()}},
        [self](const QVariant& reply) {
            if (!self) {
                return;
            }
            const QVariantMap map = reply.toMap();
            // A null or missing value reads as absent.
            auto number = [&map](const char* key) {
                const QVariant value = map.value(borrowPageText(key));
                return value.isNull() ? qint64(0) : value.toLongLong();
            };
            auto string = [&map](const char* key) {
                const QVariant value = map.value(borrowPageText(key));
                return value.isNull() ? QString() : value.toString();
            };
            // A reply without a count stores 0, which the refresh below shows as no book to
            // borrow.
            BorrowInfoModel& info = *self->borrowInfo_;
            info.setUserCount(number(kCountKey));
            info.setNeedScore(number(kScoreKey));
            info.setBuyBorrowUserPin(string(kLendPinKey));
            info.setCurrentDate(string(kCurrentTimeKey));
            self->refreshViewInfoWithBorrowInfo(&info, 0);
        },
        [self](const NetError& error, const QVariant&) {
            if (!self) {
                return;
            }
            // An answer of the server with an error code changes the view, with a null info to
            // mark it. A transport failure shows a message and leaves the view as it is.
            if (error.isQVEAPIError()) {
                self->refreshViewInfoWithBorrowInfo(nullptr, error.code);
                return;
            }
            platform::ProgressHud::showErrorWithStatus(error.localizedDescription);
        });
}

// Draws one of three lender views. An info with lenders shows their number and the points with an
// active button; an info with a count of 0 shows that there is no book and hides the button; a
// null info shows a text chosen by resultCode, with the button visible but inactive. The code is
// not looked at when an info is given.
void BorrowAndTryReadProcessVC::refreshViewInfoWithBorrowInfo(BorrowInfoModel* info,
                                                              qint64 resultCode) {
    // These three lines set the state for a book with lenders; the other two cases correct it
    // further down.
    borrowBtn_->setHidden(false);
    setBorrowBtnActive(true);
    downloadBorrowBtn_->setHidden(true);
    if (info && info->userCount() > 0) {
        setIcon(borrowPageText(kSucceedImage));
        titleLabel_->setText(borrowPageText(kLendersFormat).arg(info->userCount()));
        borrowDescLabel_->setText(borrowPageText(kNeedScoreFormat).arg(info->needScore()));
        borrowDescLabel_->setHidden(false);
        return;
    }
    borrowDescLabel_->setHidden(true);
    setIcon(borrowPageText(kEmptyImage));
    if (info) {
        borrowBtn_->setHidden(true);
        titleLabel_->setText(borrowPageText(kNoBookText));
        return;
    }
    // Just kNoLenderCode has a text of its own; the other codes read as a count that failed.
    titleLabel_->setText(resultCode == kNoLenderCode ? borrowPageText(kNoLenderText)
                                                     : borrowPageText(kCountFailedText));
    setBorrowBtnActive(false);
}

// ---- The rules ----

void BorrowAndTryReadProcessVC::gotoBorrowRule() {
    auto* page = new QEBWebViewController(StoreMobileSite::home() + borrowPageText(kBorrowRulePath),
                                          borrowPageText(kBorrowRuleTitleText));
    RXRightSlide::revealSlideVC(*this, page);
}

// ---- Downloads ----

std::shared_ptr<BookModel> BorrowAndTryReadProcessVC::storedCopy() const {
    // Looks the copy up on each call, by book and by the current reader, so the result follows a
    // change of account. The answer is null without a book, and callers also have to expect null
    // when nothing is stored.
    if (!book_) {
        return nullptr;
    }
    return RXDBManager::sharedInstance().bookModelWithBookID(book_->bookID(),
                                                             UserManager::currentUserPin());
}

// Asks before a stored copy is replaced. `confirmed` runs from the second button; the cancel
// button has an empty action, so the stored copy stays.
void BorrowAndTryReadProcessVC::askToOverwrite(const QString& question,
                                               std::function<void()> confirmed) {
    std::unique_ptr<QVOptionalToastView> dialog(QVBaseToastView::toastViewOptionWithTitle(
        question, QVToastButtonItem{borrowPageText(kCancelTitle), {}},
        QVToastButtonItem{borrowPageText(kConfirmTitle), std::move(confirmed)}));
    dialog->show();
    // A shown dialog belongs to its window.
    if (dialog->superview()) {
        dialog.release();
    }
}

namespace {

// "确定" on an overwrite question: the shelf drops its copy, the page uncovers the other half's
// download button at once, and the copy of `source` downloads 0.5 s later, also when the page
// has gone in the meantime.
void borrowPageReplaceCopy(const QPointer<BorrowAndTryReadProcessVC>& self,
                           const std::shared_ptr<BookModel>& book, qint32 source) {
    // The old copy is given up before the new download is queued, and the delay below keeps the
    // two apart.
    platform::NotificationCenter::defaultCenter().post(
        borrowPageText(LocalBooksVC::kDeleteWithBookModelNotification), book);
    const bool trial = source == BookModel::SourceTrial;
    // With a trial replacing a borrowed copy, the borrowed copy is gone: its read button is hidden
    // and the borrow button comes back. With a borrowed copy replacing a trial, the same happens
    // in the trial half.
    if (self) {
        (trial ? self->borrowBtn() : self->tryReadBtn())->setHidden(false);
        (trial ? self->readFromBorrowBtn() : self->readFromTryBtn())->setHidden(true);
    }
    platform::DispatchQueue::after(BorrowAndTryReadProcessVC::kDownloadAfterRemoveMs,
                                   platform::DispatchQueue::main(), [self, book, source, trial] {
                                       // Without the page the book goes straight to the download
                                       // manager. With it the page's own method is used, which
                                       // refuses while another download is under way.
                                       if (!self) {
                                           borrowPageDownload(book, source);
                                       } else if (trial) {
                                           self->downloadFromTryread();
                                       } else {
                                           self->downloadFromBuyedBorrow();
                                       }
                                   });
}

} // namespace

// Leads a tap on the trial button to one of three ends: a download when no finished copy is there,
// a question when the copy is of another kind that the trial would replace, or opening the copy.
void BorrowAndTryReadProcessVC::onTapDownloadFromTryRead() {
    if (!book_) {
        return;
    }
    const std::shared_ptr<BookModel> stored = storedCopy();
    // Whether the copy is finished is read from the page's book, its kind from the stored record.
    if (!stored || book_->downloadState() != DownloadFinished) {
        downloadFromTryread();
        return;
    }
    const qint32 source = stored->bookSource();
    // A borrowed or subscription copy is not given up without asking. With any other source, the
    // trial itself included, the stored copy opens.
    if (source != BookModel::SourceBuyBorrow && source != BookModel::SourceStoreBorrow &&
        source != BookModel::SourceSubscription) {
        openBookToRead();
        return;
    }
    // Subscription copies are named as such; both kinds of borrow share one name.
    const QString copy =
        borrowPageText(source == BookModel::SourceSubscription ? kZestCopyName : kBorrowedCopyName);
    // The action holds the book itself and the page weakly, so a confirmed replacement goes
    // through even if the page closes first.
    askToOverwrite(borrowPageText(kOverwriteWithTrialFormat).arg(copy),
                   [self = QPointer<BorrowAndTryReadProcessVC>(this), book = book_] {
                       borrowPageReplaceCopy(self, book, BookModel::SourceTrial);
                   });
}

// The counterpart of onTapDownloadFromTryRead() for the borrowed copy, with the same three ends.
void BorrowAndTryReadProcessVC::onTapdownloadFromBuyedBorrow() {
    if (!book_) {
        return;
    }
    const std::shared_ptr<BookModel> stored = storedCopy();
    if (!stored || book_->downloadState() != DownloadFinished) {
        downloadFromBuyedBorrow();
        return;
    }
    const qint32 source = stored->bookSource();
    // The question is for a trial or a subscription copy. A copy from a store borrow opens
    // instead, although the trial side asks before replacing one.
    if (source != BookModel::SourceTrial && source != BookModel::SourceSubscription) {
        openBookToRead();
        return;
    }
    const QString copy =
        borrowPageText(source == BookModel::SourceSubscription ? kZestCopyName : kTrialCopyName);
    askToOverwrite(borrowPageText(kOverwriteWithBorrowedFormat).arg(copy),
                   [self = QPointer<BorrowAndTryReadProcessVC>(this), book = book_] {
                       borrowPageReplaceCopy(self, book, BookModel::SourceBuyBorrow);
                   });
}

// One flag guards both halves, so a running trial download also holds back the borrowed copy and
// the reverse. refreshDownloadProgress() sets and clears it as events come in. The caller has to
// make sure that there is a book.
void BorrowAndTryReadProcessVC::downloadFromTryread() {
    if (isDownloading_) {
        // The constant is in milliseconds and the prompt takes seconds.
        RXExtention::showWithPlainPrompt(borrowPageText(kDownloadingText), kPlainPromptMs / 1000.0);
        return;
    }
    borrowPageDownload(book_, BookModel::SourceTrial);
}

void BorrowAndTryReadProcessVC::downloadFromBuyedBorrow() {
    if (isDownloading_) {
        RXExtention::showWithPlainPrompt(borrowPageText(kDownloadingText), kPlainPromptMs / 1000.0);
        return;
    }
    borrowPageDownload(book_, BookModel::SourceBuyBorrow);
}

// Fades the bar out, then hides it and restores its opacity. Without the last step the bar would
// still be transparent when the next download shows it.
void BorrowAndTryReadProcessVC::fadeOutProgressView() {
    const QPointer<DownloadProgressView> bar = progressView_;
    platform::View::animate(
        kFadeOutMs / 1000.0, [bar] { bar->setAlpha(0); },
        [bar](bool) {
            if (bar) {
                bar->setHidden(true);
                bar->setAlpha(1);
            }
        });
}

// Redraws the bar, the buttons and isDownloading_ from the book's current state. The events say
// that something changed but their content is not used here, so one method serves them all.
void BorrowAndTryReadProcessVC::refreshDownloadProgress() {
    if (!book_ || !progressView_) {
        return;
    }
    // borrowPageDownload() set this source when the download began, so it tells which half the
    // progress belongs to.
    const bool borrowed = book_->bookSource() == BookModel::SourceBuyBorrow;
    const int state = book_->downloadState();
    const bool stored = storedCopy() != nullptr;

    // The bar covers the download button of the copy's half.
    platform::View* half = borrowed ? borrowView_.data() : tryReadView_.data();
    platform::Button* button = borrowed ? borrowBtn_.data() : tryReadBtn_.data();
    // The one bar moves between the halves. A borrowed copy's progress must not stay in the trial
    // half, which is hidden for books without a trial.
    if (progressView_->superview() != half) {
        half->addSubview(progressView_);
    }
    QRectF frame = progressView_->frame();
    // Puts the bar exactly over the button. In the trial half, for example, the top goes to 40.
    frame.moveTop(button->frame().top());
    progressView_->setFrame(frame);
    // The half's buttons may lie above the bar, so it is raised each time.
    half->bringSubviewToFront(progressView_);
    progressView_->setHidden(false);

    // The state alone is not enough: the database must have the copy too, or there would be
    // nothing to open. The read button is put in place while the bar fades over it.
    if (state == DownloadFinished && stored) {
        fadeOutProgressView();
        if (borrowed) {
            borrowBtn_->setHidden(true);
            readFromBorrowBtn_->setHidden(false);
        } else {
            tryReadBtn_->setHidden(true);
            readFromTryBtn_->setHidden(false);
        }
        isDownloading_ = false;
        return;
    }
    switch (state) {
    // A paused download still counts as under way, so a tap on either download button gets the
    // prompt and starts nothing.
    case DownloadPaused:
        isDownloading_ = true;
        progressView_->setText(borrowPageText(kPausedText));
        return;
    case DownloadRunning: {
        isDownloading_ = true;
        // The book counts in percent and the bar from 0 to 1: 45.6 gives the text "46" and a bar
        // at 0.456.
        const double progress = book_->downloadProgress();
        progressView_->setText(
            borrowPageText(kProgressFormat).arg(QString::number(progress, 'f', 0)));
        progressView_->setProgress(progress / 100);
        return;
    }
    case DownloadWaiting:
        isDownloading_ = true;
        progressView_->setText(borrowPageText(kWaitingText));
        return;
    default:
        break;
    }
    // Never started, failed, or finished without a stored copy: the download is over, so a
    // new tap may start it again.
    isDownloading_ = false;
    // The failure text is meant for the two readable formats. It is set before the fade begins, so
    // it can be read while the bar disappears.
    const qint32 format = book_->bookFormat();
    if (format == BookModel::FormatEPUB || format == BookModel::FormatPDF) {
        progressView_->setText(borrowPageText(kDownloadFailedText));
        fadeOutProgressView();
    }
}

// ---- Download events ----

bool BorrowAndTryReadProcessVC::isOwnEvent(const QVariantMap& userInfo) const {
    // Download events concern any book, so each one is checked by id. A missing id is turned away
    // explicitly, because toLongLong() would read it as 0.
    const QVariant bookID = userInfo.value(QString::fromLatin1(DownloadEvents::kBookIDKey));
    return book_ && bookID.isValid() && bookID.toLongLong() == book_->bookID();
}

// Waiting, progress, paused and finished events are handled alike: once the event is known to be
// for this book, refreshDownloadProgress() picks the view from the book's state.
void BorrowAndTryReadProcessVC::downloadMessageHandlerDownloadWating(DownloadMessageHandler*,
                                                                     const QVariantMap& userInfo) {
    if (isOwnEvent(userInfo)) {
        refreshDownloadProgress();
    }
}

void BorrowAndTryReadProcessVC::downloadMessageHandlerDownloadProgress(
    DownloadMessageHandler*, const QVariantMap& userInfo) {
    if (isOwnEvent(userInfo)) {
        refreshDownloadProgress();
    }
}

void BorrowAndTryReadProcessVC::downloadMessageHandlerDownloadPaused(DownloadMessageHandler*,
                                                                     const QVariantMap& userInfo) {
    if (isOwnEvent(userInfo)) {
        refreshDownloadProgress();
    }
}

void BorrowAndTryReadProcessVC::downloadMessageHandlerDownloadFinished(
    DownloadMessageHandler*, const QVariantMap& userInfo) {
    if (isOwnEvent(userInfo)) {
        refreshDownloadProgress();
    }
}

// The failure is the one event whose content is used, for the title and the reason in the message.
// The redraw follows and ends the download on the page if the book's state says so.
void BorrowAndTryReadProcessVC::downloadMessageHandlerDownloadFailed(DownloadMessageHandler*,
                                                                     const QVariantMap& userInfo) {
    if (!isOwnEvent(userInfo)) {
        return;
    }
    const QString message =
        userInfo.value(QString::fromLatin1(DownloadEvents::kMessageKey)).toString();
    // Both values go in through one arg() call, so a "%1" or "%2" inside a book title is not
    // replaced by the second value. Without a reason the second part stays empty.
    platform::ProgressHud::showErrorWithStatus(
        borrowPageText(kDownloadFailedFormat)
            .arg(userInfo.value(QString::fromLatin1(DownloadEvents::kTitleKey)).toString(),
                 message.isEmpty() ? QString()
                                   : borrowPageText(kFailureMessageFormat).arg(message)));
    refreshDownloadProgress();
}

// ---- Reading ----

void BorrowAndTryReadProcessVC::openBookToRead() {
    // The delayed block holds the book and not the page, so the book still opens if the page
    // closes during the delay.
    const std::shared_ptr<BookModel> book = book_;
    platform::DispatchQueue::after(kOpenDelayMs, platform::DispatchQueue::main(), [book] {
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(kWillOpenToReadNotification), book);
    });
}
