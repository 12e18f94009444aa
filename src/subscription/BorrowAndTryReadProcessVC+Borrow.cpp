// The borrow sequence of the try-and-borrow page: the confirmation naming the points, the
// enciphered borrow, the countdown on the borrow button, the results, following the lender,
// the way to the lending switch, and sharing a borrow.
//
// The countdown runs on a main-thread timer of the platform clock, so the replies, which also
// arrive on the main thread, and the countdown never run at the same time. A borrow's result is
// pending from "确定" until its reply or its failure: only a success reply shows success, and
// a result still pending when the countdown runs out keeps the button busy until it comes.

#include "src/subscription/BorrowAndTryReadProcessVC.h"

#include "src/account/UserManager.h"
#include "src/app/AppDelegateRoots.h"
#include "src/app/MainTab.h"
#include "src/app/PortraitNavigationController.h"
#include "src/app/RXRightSlide.h"
#include "src/app/ScreenFactory.h"
#include "src/commerce/points/AcountScoreManager.h"
#include "src/data/BookModel.h"
#include "src/data/RXUser.h"
#include "src/net/RXRequest.h"
#include "src/net/ServerAddresses.h"
#include "src/net/ZODOdevAPIClient.h"
#include "src/subscription/BorrowShare.h"
#include "src/ui/QVBaseToastView.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/ui/RXExtention.h"
#include "src/ui/UIMenuBarItem.h"
#include "src/util/DateUtil.h"

#include "platform/components/ShareSheet.h"
#include "platform/components/VerticalTabBarController.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Timer.h"
#include "platform/sdk/messaging/MessagingPlatformClient.h"
#include "platform/views/Image.h"
#include "platform/views/Label.h"
#include "platform/views/TableView.h"

#include <QtCore/QUrl>

#include <limits>

namespace {

// Result codes of a borrow from a reader.
constexpr qint64 kBorrowSeqSucceeded = 0;
// Shares its value with a code the transport can give, so dealWithBorrowResultType() sorts
// transport failures out before it compares codes.
constexpr qint64 kBorrowSeqFailed = 2;
constexpr qint64 kBorrowSeqNeedLogin = 3;
constexpr qint64 kBorrowSeqNoLender = 22;
constexpr qint64 kBorrowSeqBorrowedBefore = 23;
constexpr qint64 kBorrowSeqClosed = 24;
constexpr qint64 kBorrowSeqTaken = 26;
constexpr qint64 kBorrowSeqLendingOff = 29;
constexpr qint64 kBorrowSeqTooFewPoints = 141;
constexpr qint64 kBorrowSeqNoCode = -1;
// Below this count the countdown waits for a request still under way.
constexpr qint32 kBorrowSeqLeastCount = 2;
// Used for all three colour channels, on the disabled borrow button and behind the phone's share
// bar.
constexpr int kBorrowSeqGrey = 242;
constexpr qreal kBorrowSeqPhoneDescFont = 14;
constexpr qreal kBorrowSeqPadDescFont = 16;
constexpr qreal kBorrowSeqMenuBarHeight = 200;
constexpr qreal kBorrowSeqShareIconSize = 76;
constexpr int kBorrowSeqNoShare = 0;

QString borrowSeqText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

bool borrowSeqIsPad() {
    return platform::DeviceProfile::current().isPad();
}

// The platform's system grey of the busy button.
QColor borrowSeqSystemGrey() {
    return QColor::fromRgbF(0.5, 0.5, 0.5);
}

// A two-button dialog whose second button runs `done`.
void borrowSeqAsk(const QString& title, const QString& doneTitle, std::function<void()> done) {
    // The first button carries an empty action, so cancelling runs none of the page's code. Until
    // show() has put the dialog into a view the unique_ptr owns it, and a dialog that found no
    // superview is deleted on return.
    std::unique_ptr<QVOptionalToastView> dialog(QVBaseToastView::toastViewOptionWithTitle(
        title, QVToastButtonItem{borrowSeqText(BorrowAndTryReadProcessVC::kCancelTitle), {}},
        QVToastButtonItem{doneTitle, std::move(done)}));
    dialog->show();
    // A shown dialog belongs to its window.
    if (dialog->superview()) {
        dialog.release();
    }
}

// The nickname of the reader's community profile ("" without one).
QString borrowSeqNickName() {
    const std::shared_ptr<RXUser> user = UserManager::sharedUserManager().rxUserInfo();
    return user ? user->nickName() : QString();
}

// Ends a borrow share that was offered and not taken, so that the next share is an ordinary
// one again.
void borrowSeqForgetShare() {
    // Touches the share type and nothing else; onTapBorrowShare() sets both type and book again
    // for the next borrow share.
    AcountScoreManager::sharedInstance().setShareTpye(kBorrowSeqNoShare);
}

} // namespace

// ---- The borrow ----

void BorrowAndTryReadProcessVC::onTapWannaBorrow(platform::Control*) {
    // The dialog belongs to its window and not to the page, so the page may be gone by the time
    // the second button is tapped.
    const QPointer<BorrowAndTryReadProcessVC> self(this);
    // The points named here are those of the last lender count, stored by refreshBorrowStatus();
    // they are not asked for again before the borrow.
    borrowSeqAsk(borrowSeqText(kConfirmFormat).arg(borrowInfo_->needScore()),
                 borrowSeqText(kConfirmTitle), [self] {
                     if (self) {
                         self->_sureToBorrowThisBook();
                     }
                 });
}

// Marks the result pending, sends the borrow and starts the countdown. The two callbacks record
// the outcome in borrowInfo_ and draw nothing; the timer of setTimer() reads it and calls
// dealWithBorrowResultType(). The pending mark has to come first: the timer fires at once, and a
// failure left from an earlier borrow would end the new countdown and be shown as its result.
void BorrowAndTryReadProcessVC::_sureToBorrowThisBook() {
    if (!book_) {
        return;
    }
    // A new borrow shows its own result, never the one before it.
    borrowInfo_->markBorrowResultPending();
    // Percent-encoding turns the title's UTF-8 bytes into plain ASCII, a space into "%20" for
    // example, so the Latin-1 conversion loses nothing.
    const QVariantMap parameters{
        {borrowSeqText(kEbookIdKey), book_->ebookId()},
        {borrowSeqText(kEbookNameKey),
         QString::fromLatin1(QUrl::toPercentEncoding(book_->title()))},
    };
    const QPointer<BorrowAndTryReadProcessVC> self(this);
    borrowTask_ = ZODOdevAPIClient::defaultClient().SecurePOST(
        borrowSeqText(kBorrowFunctionId), ServerAddresses::gateway(), parameters,
        [self](const QVariant& reply) {
            if (!self) {
                return;
            }
            // A reply without the time gives a null string, which leaves the date of the lender
            // count in place.
            const QString time = reply.toMap().value(borrowSeqText(kCurrentTimeKey)).toString();
            if (!time.isNull()) {
                self->borrowInfo_->setCurrentDate(time);
            }
            const std::shared_ptr<BookModel>& book = self->book_;
            // The borrow runs from the server's time and not from the device clock. Its end is
            // start + days * kSecondsPerDay + kBorrowEndExtraSeconds, so a 7-day borrow adds seven
            // days and the extra seconds. A time that does not parse leaves the book's end as it
            // was.
            const QDateTime start = DateUtil::dateFromString(time);
            if (start.isValid()) {
                book->setBuyBorrowEndTime(start.addSecs(book->canBuyBorrowDays() * kSecondsPerDay +
                                                        kBorrowEndExtraSeconds));
            }
            // From now on viewWillAppear() takes its borrowed branch for this book and no longer
            // asks for the lender count.
            book->setIsAlreadyBuyBorrow(true);
            // A success is only recorded here. The countdown still runs down to zero before the
            // page shows it.
            self->borrowInfo_->setBorrowResultType(kBorrowSeqSucceeded);
            self->borrowTask_ = 0;
        },
        [self](const NetError& error, const QVariant&) {
            if (!self) {
                return;
            }
            // The code alone does not tell a server answer from a transport failure, so the error
            // is kept beside it. Both are set in one main-thread callback, so the timer never sees
            // one without the other.
            self->borrowInfo_->setBorrowResultType(error.code);
            self->borrowInfo_->setBorrowError(error);
            self->borrowTask_ = 0;
        });
    // The countdown does not wait for the reply; it holds near its end if the reply is late.
    setTimer();
}

// Starts the countdown from kCountdownStart. The timer before it is stopped first, because two
// running timers would both lower countdown_ and both report a result.
void BorrowAndTryReadProcessVC::setTimer() {
    if (borrowTimer_) {
        borrowTimer_->invalidate();
    }
    countdown_ = kCountdownStart;
    const QPointer<BorrowAndTryReadProcessVC> self(this);
    borrowTimer_ = platform::Timer::scheduled(
        kCountdownIntervalMs, true,
        [self](platform::Timer& timer) {
            // The timer repeats, so it has to be stopped from inside once the page is gone.
            if (!self) {
                timer.invalidate();
                return;
            }
            // Zero is tested before the count is lowered, so the result appears one firing after
            // the count reaches zero: a count of 1 with a success goes to 0 now, and the next
            // firing shows the result. The timer stops first, so a result is dealt with once.
            if (self->countdown_ <= 0) {
                timer.invalidate();
                self->dealWithBorrowResultType(self->borrowInfo_->borrowResultType());
                return;
            }
            // The busy look is set again on each firing. A lender count arriving during the
            // countdown gives the button its active colours through setBorrowBtnActive(), and the
            // next firing turns it grey again. Taps are blocked here by switching off interaction,
            // which dealWithBorrowResultType() switches back on.
            if (platform::Button* button = self->borrowBtn_) {
                button->setTitle(borrowSeqText(kBorrowingText));
                button->setBackgroundColor(borrowSeqSystemGrey());
                button->setBorderColor(borrowSeqSystemGrey());
                button->setUserInteractionEnabled(false);
            }
            const BorrowInfoModel& info = *self->borrowInfo_;
            // A known failure cuts the countdown short: the count drops to 0 and the next firing
            // shows the result. A success is left to run its full time.
            if (!info.isBorrowResultPending() && info.borrowResultType() != kBorrowSeqSucceeded) {
                self->countdown_ = 0;
                return;
            }
            --self->countdown_;
            // Holds the count while the reply is missing. At 3 it drops to 2, which is not above
            // kBorrowSeqLeastCount, and goes back to 3, firing after firing. Once a success is in,
            // it runs 2, 1, 0 and the firing after that shows it.
            if (self->countdown_ <= kBorrowSeqLeastCount && info.isBorrowResultPending()) {
                ++self->countdown_;
            }
        },
        this);
    // The first firing comes at once.
    borrowTimer_->fireAfter(0);
}

// Turns the outcome of a borrow into the page's view. The lines before the switch undo the busy
// state for every code, since some branches, such as the one for lending switched off, leave the
// button just as it stands here. Branches that want the button or the description hidden or
// disabled do so after that.
void BorrowAndTryReadProcessVC::dealWithBorrowResultType(qint64 type) {
    borrowBtn_->setTitle(borrowSeqText(kBorrowTitle));
    setBorrowBtnActive(true);
    borrowBtn_->setUserInteractionEnabled(true);
    borrowDescLabel_->setFont(
        platform::systemFont(borrowSeqIsPad() ? kBorrowSeqPadDescFont : kBorrowSeqPhoneDescFont));
    borrowDescLabel_->setHidden(false);

    // A failure of the transport is a network failure whatever its code, which may be one the
    // server also answers (2: a time-out).
    const std::optional<NetError>& error = borrowInfo_->borrowError();
    const bool transport = error && !error->isQVEAPIError();
    // The smallest qint64 matches no case below, so a transport failure falls to the default
    // branch. Without this a time-out with code 2 would be shown as kBorrowSeqFailed.
    const qint64 code = transport ? std::numeric_limits<qint64>::min() : type;
    // Redraws the lender view from the count already in borrowInfo_, without a new request. With a
    // count of 0 refreshViewInfoWithBorrowInfo() hides the borrow button, so it is shown again
    // afterwards.
    const auto showAgain = [this] {
        refreshViewInfoWithBorrowInfo(borrowInfo_.get(), 0);
        borrowBtn_->setHidden(false);
        downloadBorrowBtn_->setHidden(true);
    };
    switch (code) {
    // The download button takes the place of the borrow button, as both have the same frame. The
    // rule button has to go because the share button overlaps it.
    case kBorrowSeqSucceeded: {
        const qint64 days = book_->canBuyBorrowDays();
        setIcon(borrowSeqText(kSucceedImage));
        titleLabel_->setText(borrowSeqText(kSucceedFormat).arg(days));
        borrowDescLabel_->setText(borrowSeqText(kReturnFormat).arg(days));
        shareBtn_->setHidden(false);
        downloadBorrowBtn_->setHidden(false);
        borrowBtn_->setHidden(true);
        borrowRuleBtn_->setHidden(true);
        // The pin came with the last lender count. Following comes after the view is complete and
        // does not change it.
        followWithUserPin(borrowInfo_->buyBorrowUserPin());
        return;
    }
    // The button stays in sight but is disabled, against the activation above. It works again
    // after the next setBorrowBtnActive(true), for instance when the page reappears and a lender
    // count arrives.
    case kBorrowSeqFailed: {
        const QColor grey(kBorrowSeqGrey, kBorrowSeqGrey, kBorrowSeqGrey);
        setIcon(borrowSeqText(kHavePersonImage));
        titleLabel_->setText(borrowSeqText(kBorrowFailedText));
        borrowDescLabel_->setHidden(true);
        downloadBorrowBtn_->setHidden(true);
        borrowBtn_->setHidden(false);
        borrowBtn_->setEnabled(false);
        borrowBtn_->setBackgroundColor(grey);
        borrowBtn_->setBorderColor(grey);
        return;
    }
    case kBorrowSeqNeedLogin:
        showAgain();
        return;
    // These three codes share one view without any borrow or download button; just the title
    // differs for kBorrowSeqClosed.
    case kBorrowSeqNoLender:
    case kBorrowSeqTaken:
    case kBorrowSeqClosed:
        setIcon(borrowSeqText(kNotMuchImage));
        titleLabel_->setText(
            borrowSeqText(code == kBorrowSeqClosed ? kBorrowClosedText : kTakenText));
        borrowDescLabel_->setHidden(true);
        borrowBtn_->setHidden(true);
        downloadBorrowBtn_->setHidden(true);
        return;
    // No second borrow is possible, but download and sharing stay on offer.
    case kBorrowSeqBorrowedBefore:
        setIcon(borrowSeqText(kNotMuchImage));
        titleLabel_->setText(borrowSeqText(kBorrowedBeforeText));
        borrowDescLabel_->setText(borrowSeqText(kOnceOnlyText));
        downloadBorrowBtn_->setHidden(false);
        shareBtn_->setHidden(false);
        borrowBtn_->setHidden(true);
        borrowRuleBtn_->setHidden(true);
        return;
    // The lender view stays behind the dialog with its button active again, so the reader can
    // borrow once lending is on.
    case kBorrowSeqLendingOff: {
        const QPointer<BorrowAndTryReadProcessVC> self(this);
        borrowSeqAsk(borrowSeqText(kLendingOffText), borrowSeqText(kGoSettingTitle), [self] {
            if (self) {
                self->showLendingSwitch();
            }
        });
        return;
    }
    case kBorrowSeqTooFewPoints:
        RXExtention::showErrorWithStatusDuration(borrowSeqText(kLowScoreText), 1);
        showAgain();
        return;
    // Leaves the views as the lines before the switch set them. The reload finds no rows, since
    // numberOfRows() answers 0.
    case kBorrowSeqNoCode:
        tableView()->reloadData();
        return;
    // Takes transport failures and server codes without a case of their own.
    default:
        RXExtention::showErrorWithStatusDuration(borrowSeqText(kNetworkText), 1);
        showAgain();
        return;
    }
}

// On a tablet the settings are a tab of the side bar, which is selected if that bar exists;
// otherwise nothing happens. On a phone a settings page is made and slid in over this one.
void BorrowAndTryReadProcessVC::showLendingSwitch() {
    if (borrowSeqIsPad()) {
        AppDelegateRoots* roots = AppDelegateRoots::current();
        if (auto* tabs =
                roots ? qobject_cast<platform::VerticalTabBarController*>(roots->leftSideTabBarVC())
                      : nullptr) {
            tabs->setSelectedIndex(kSettingTabIndex);
        }
        return;
    }
    std::unique_ptr<platform::ViewController> settings = ScreenFactory::shared().makeSettingVC();
    if (settings) {
        RXRightSlide::revealSlideVC(*this, settings.release());
    }
}

// Follows the lender through the page's one request slot. The request in the slot is cancelled
// first, and both callbacks empty the slot when the follow ends.
void BorrowAndTryReadProcessVC::followWithUserPin(const QString& pin) {
    if (pin.isEmpty()) {
        return;
    }
    cancelCurrentRequest();
    std::shared_ptr<RXRequest> request =
        RXRequest::initWithMethod(RXRequest::POST, borrowSeqText(kFollowResource));
    request->setParameters({{borrowSeqText(kFollowNamesKey), pin}});
    // A follow that fails says nothing.
    request->setShowErrHUD(false);
    const QPointer<BorrowAndTryReadProcessVC> self(this);
    // The notification is posted before the page is checked, so listeners hear of the follow even
    // when the page has closed.
    request->setCompletionBlock([self](const QString&) {
        platform::NotificationCenter::defaultCenter().post(
            borrowSeqText(kDidFollowUserNotification));
        if (self) {
            self->setRequest(nullptr);
        }
    });
    request->setFailBlock([self](const QString&, qint64) {
        if (self) {
            self->setRequest(nullptr);
        }
    });
    // The slot is filled before the start. The other way round, a request that ended at once would
    // clear the slot first and then be stored in it.
    setRequest(request);
    request->start();
}

// ---- Sharing a borrow ----

void BorrowAndTryReadProcessVC::onTapBorrowShare() {
    if (!book_) {
        return;
    }
    // The two WeChat entries are offered when its app is installed; the Sina entry does not depend
    // on that.
    const bool wechat = platform::MessagingPlatformClient::shared().isAppInstalled();
    const QPointer<BorrowAndTryReadProcessVC> self(this);
    if (borrowSeqIsPad()) {
        // Whether an entry was chosen before the sheet went away.
        const auto chosen = std::make_shared<bool>(false);
        const auto entry = [self, chosen](const char* title) {
            // The flag is set at the tap and not in the delayed part, because the sheet can be
            // destroyed during the delay, and its handler would then forget the share. Capturing
            // the bare title pointer is fine because the callers pass constants of the class.
            return [self, chosen, title] {
                *chosen = true;
                platform::DispatchQueue::after(
                    kShareActionDelayMs, platform::DispatchQueue::main(), [self, title] {
                        if (!self) {
                            return;
                        }
                        // QByteArray compares the characters and not the addresses of the two
                        // titles.
                        if (QByteArray(title) == kSinaTitle) {
                            self->shareToSina(nullptr);
                        } else {
                            self->shareToWechatCircle(borrowSeqText(title));
                        }
                    });
            };
        };
        std::vector<platform::ShareSheet::Item> items{
            {platform::Image::named(QStringLiteral("Share_Sina")), borrowSeqText(kSinaTitle),
             entry(kSinaTitle)}};
        if (wechat) {
            items.push_back({platform::Image::named(QStringLiteral("Share_WeChat")),
                             borrowSeqText(kWXSessionTitle), entry(kWXSessionTitle)});
            items.push_back({platform::Image::named(QStringLiteral("Share_FriendsCircle")),
                             borrowSeqText(kWXTimelineTitle), entry(kWXTimelineTitle)});
        }
        auto* sheet = new platform::ShareSheet(std::move(items), borrowSeqText(kShareToTitle));
        // The handler holds the shared flag and not the page, so it works whichever of the page
        // and the sheet goes first.
        connect(sheet, &QObject::destroyed, [chosen] {
            if (!*chosen) {
                borrowSeqForgetShare();
            }
        });
        padShareSheet_ = sheet;
        platform::ViewController* navigation = navigationController();
        // The navigation's view is preferred so that the sheet covers its bar as well.
        sheet->showInView(navigation ? navigation->view() : view());
    } else {
        const auto item = [this](const char* title, const char* image, const char* pressed,
                                 void (BorrowAndTryReadProcessVC::*action)(const QString&)) {
            return std::make_shared<UIMenuBarItem>(
                borrowSeqText(title), this, platform::Image::named(QString::fromLatin1(image)),
                platform::Image::named(QString::fromLatin1(pressed)), action);
        };
        UIMenuBar::Items items{item(kSinaTitle, "Share_Sina", "Share_Sina_Press",
                                    &BorrowAndTryReadProcessVC::shareToSinaFromMenu)};
        if (wechat) {
            // Both WeChat items use one action; shareToWechatCircle() tells them apart by the
            // title it receives.
            items.push_back(item(kWXSessionTitle, "Share_WeChat", "Share_WeChat_Press",
                                 &BorrowAndTryReadProcessVC::shareToWechatCircle));
            items.push_back(item(kWXTimelineTitle, "Share_FriendsCircle",
                                 "Share_FriendsCircle_Press",
                                 &BorrowAndTryReadProcessVC::shareToWechatCircle));
        }
        // A bar from an earlier tap is dropped first, so that shareMenuBar_ refers to the one on
        // screen.
        dismissShareMenuBar();
        auto* bar =
            new UIMenuBar(QRectF(0, 0, view()->bounds().width(), kBorrowSeqMenuBarHeight), items);
        bar->setTitle(borrowSeqText(kShareToTitle));
        bar->setBackgroundColor(QColor(kBorrowSeqGrey, kBorrowSeqGrey, kBorrowSeqGrey));
        // Through the delegate the bar reports its dismissal to menuBarDidDismissWithIndex().
        bar->setDelegate(this);
        shareMenuBar_ = bar;
        bar->show();
    }
    // Type and book are noted when the share is offered, before anything is chosen. If the sheet
    // or bar goes away without a choice, borrowSeqForgetShare() takes the type back.
    AcountScoreManager& points = AcountScoreManager::sharedInstance();
    points.setShareTpye(quint64(kBorrowShareType));
    points.setShareBookId(book_->ebookId());
}

// A null bar is ignored, since it would otherwise equal a shareMenuBar_ that is already null.
void BorrowAndTryReadProcessVC::menuBarDidDismissWithIndex(UIMenuBar* bar, qint64) {
    // A choice drops the bar before dismissing it: the bar still kept went away without one.
    if (bar && bar == shareMenuBar_) {
        shareMenuBar_ = nullptr;
        borrowSeqForgetShare();
    }
}

// The member is cleared before dismiss(), so that the delegate call it may cause finds no match in
// menuBarDidDismissWithIndex() and keeps the share type for the share in progress.
void BorrowAndTryReadProcessVC::dismissShareMenuBar() {
    UIMenuBar* bar = shareMenuBar_;
    shareMenuBar_ = nullptr;
    if (bar) {
        bar->dismiss();
    }
}

// Menu actions receive a title, which this one has no use for; it fits shareToSina() to that
// signature.
void BorrowAndTryReadProcessVC::shareToSinaFromMenu(const QString&) {
    shareToSina(nullptr);
}

// The bar is dropped first so that its dismissal does not count as a share given up. On a tablet
// no bar is kept and the call does nothing.
void BorrowAndTryReadProcessVC::shareToSina(platform::Control*) {
    dismissShareMenuBar();
    if (!book_) {
        return;
    }
    const QString nickName = borrowSeqNickName();
    std::unique_ptr<platform::ViewController> composer = ScreenFactory::shared().makeShareWithImgVC(
        platform::Image::named(QString::fromLatin1(kShareImage)),
        BorrowShare::shareText(nickName, book_->title()), kSinaChannel, QUrl(),
        QUrl(BorrowShare::shareLink(nickName, book_->title())));
    // Without a composer there is nothing to present, and the page stays as it is.
    if (!composer) {
        return;
    }
    // The composer passes to the navigation controller here; release() ends the unique_ptr's hold
    // on it.
    auto* navigation = new PortraitNavigationController(composer.release(), this);
    navigation->setModalPresentationStyle(
        platform::ViewController::ModalPresentationStyle::FormSheet);
    MainTab::presentViewController(navigation, false, {});
}

// Maps the title to a scene. A title that matches neither entry makes no message but still closes
// the bar.
void BorrowAndTryReadProcessVC::shareToWechatCircle(const QString& title) {
    if (title == borrowSeqText(kWXTimelineTitle)) {
        shareBookToWx(kWXTimelineScene);
    } else if (title == borrowSeqText(kWXSessionTitle)) {
        shareBookToWx(kWXSessionScene);
    }
    dismissShareMenuBar();
}

void BorrowAndTryReadProcessVC::shareBookToWx(qint32 scene) {
    if (!book_) {
        return;
    }
    // The messaging client takes no messages on this system; the message is made and kept
    // all the same.
    lastWXMessage_ = BorrowShare::wxMessage(borrowSeqNickName(), book_->title(), scene);
}
