/*
 * Shows an order awaiting payment, asks the user to confirm, sends the payment and handles its
 * outcome. Both the tablet's bar item and the phone's tool bar lead to OnTapConfrim, whose dialog
 * calls requestPayPurchase; the answer then arrives in onPaid, onPayError or onPayFailed. Those
 * three work on a shared Payment record instead of the screen, since a payment goes on after the
 * user leaves and the cart must still be cleared. The screen is reached through a guarded pointer
 * that has to be checked before use. payRequest_ remembers the payment even when the base class no
 * longer treats it as its current request.
 */
#include "src/commerce/payment/PayOrderViewController.h"

#include "src/account/AccountServices.h"
#include "src/account/MeTabNotifications.h"
#include "src/commerce/cart/BookCartManager.h"
#include "src/commerce/orders/BriefOrderItemCell.h"
#include "src/commerce/payment/PayOrderHeadView.h"
#include "src/commerce/payment/PaySuccessVC.h"
#include "src/controller/bookshelf/BookshelfSyncManager.h"
#include "src/data/BookModel.h"
#include "src/net/RXRequest.h"
#include "src/net/ServerReply.h"
#include "src/ui/ImageTitleCell.h"
#include "src/ui/ModalPopup.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/QEBThemeColor.h"
#include "src/ui/QVBaseToastView.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/ui/RXExtention.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/Json.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationBar.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"

namespace {

// The tips row comes first, then one row for each ordered book.
constexpr int kSections = 2;
constexpr int kTipsSection = 0;
constexpr qreal kBarBackgroundCap = 10;
constexpr qreal kBookSeparatorInset = 20;

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

QList<qint64> bookIDsOf(const QList<std::shared_ptr<BookModel>>& books) {
    QList<qint64> ids;
    for (const std::shared_ptr<BookModel>& book : books) {
        // Null entries are skipped, so the result may be shorter than the list of books.
        if (book) {
            ids.append(book->bookID());
        }
    }
    return ids;
}

void removeBooksFromCart(const QList<qint64>& bookIDs) {
    BookCartManager::sharedInstance().deleteCartItemWithBookIDs(bookIDs, false);
}

} // namespace

// What the answer of a payment needs: the order it paid and the screen, which may be gone by
// then.
struct PayOrderViewController::Payment {
    // Becomes null when the screen is destroyed; the other fields are copies and stay valid.
    QPointer<PayOrderViewController> screen;
    QString orderID;
    // Collected when the payment starts, so the cart can be cleared without the screen's book
    // list.
    QList<qint64> bookIDs;
    bool allCards = false;
};

PayOrderViewController::PayOrderViewController(
    const QString& orderID, double orderCost, const QList<std::shared_ptr<BookModel>>& orderedBooks,
    const QString& promoteStr, QObject* parent)
    : RightSlideTableViewController(platform::TableView::Style::Plain, parent)
    , orderID_(orderID)
    , orderCost_(orderCost)
    , orderedBooks_(orderedBooks)
    , promoteStr_(promoteStr) {
    setObjectName(QStringLiteral("PayOrderViewController"));
}

// The payment request is not cancelled here: its answer still has work to do.
PayOrderViewController::~PayOrderViewController() = default;

bool PayOrderViewController::isAllZestReadCard(const QList<std::shared_ptr<BookModel>>& books) {
    // Stays false for an empty list, so an order without books does not count as all cards. A null
    // book also makes the answer false.
    bool all = false;
    for (const std::shared_ptr<BookModel>& book : books) {
        all = book && book->isZestReadCard();
        if (!all) {
            break;
        }
    }
    return all;
}

QString PayOrderViewController::lowBalanceText(double balance, double total) {
    // The second figure is the shortfall, not the total: a balance of 3.5 against a total of 10
    // passes 3.5 and 6.5 to the format.
    return QString::asprintf(kLowBalanceFormat, balance, total - balance);
}

// ---- Set-up ----

void PayOrderViewController::viewDidLoad() {
    RightSlideTableViewController::viewDidLoad();
    const QColor background(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey);
    view()->setBackgroundColor(background);
    const platform::NavigationController* navigation = navigationController();
    // As the root of its navigation stack the screen has nothing to go back to, so it gets a close
    // item; a pushed screen gets none.
    if (navigation && navigation->viewControllers().size() == 1) {
        QPointer<PayOrderViewController> self(this);
        ModalPopup::setupLeftCloseItem(*navigationItem(), this,
                                       [self](platform::Control*, platform::Event*) {
                                           if (self) {
                                               self->close();
                                           }
                                       });
    }
    // The handlers below capture this guarded pointer instead of a bare this, as they may run
    // after the screen is gone.
    QPointer<PayOrderViewController> self(this);
    if (isPad()) {
        setTitle(utf8(kPadTitle));
        // Built once; if the view is loaded again while the header still exists, it is reused and
        // only attached anew.
        if (!headView_) {
            auto* head =
                new PayOrderHeadView(QRectF(0, 0, tableView()->frame().width(), kHeadHeight));
            head->totalPrice()->setText(QString::asprintf(kHeadTotalFormat, orderCost_));
            head->orderNumber()->setText(utf8(kHeadOrderFormat).arg(orderID_));
            headView_ = head;
        }
        tableView()->setTableHeaderView(headView_);
        navigationItem()->setRightBarButtonItem(new NaviBarItem(
            this,
            [self](platform::Control*, platform::Event*) {
                if (self) {
                    // The tablet has no tool bar, so this item starts the payment; OnTapConfrim
                    // does not use its button argument, hence null.
                    self->OnTapConfrim(nullptr);
                }
            },
            utf8(kPayItemTitle), QString()));
    } else {
        setTitle(utf8(kPhoneTitle));
        if (!toolBar_) {
            const QRectF table = tableView()->frame();
            // Placed along the bottom edge of the table: a table ending at 600 with a bar 50 high
            // puts it at 550.
            auto* bar =
                new BookCartToolBar(QRectF(0, table.bottom() - BookCartToolBar::kPhoneHeight,
                                           table.width(), BookCartToolBar::kPhoneHeight));
            bar->setToolBarType(BookCartToolBar::kPayType);
            bar->totalLabel()->setText(QString::asprintf(kBarTotalFormat, orderCost_));
            bar->setDelegate(this);
            // Follows the width of the view and keeps to its bottom edge when the size changes.
            bar->setAutoresizingMask(platform::View::FlexibleWidth |
                                     platform::View::FlexibleTopMargin);
            toolBar_ = bar;
            view()->addSubview(bar);
        }
    }
    tableView()->setBackgroundColor(background);
    tableView()->setContentInset(platform::EdgeInsets{0, 0, kBottomInset, 0});
    // An empty promotion text means that no dialog is shown.
    if (!promoteStr_.isEmpty()) {
        showPromotion();
    }
}

void PayOrderViewController::showPromotion() {
    QVOptionalToastView* dialog = QVBaseToastView::toastViewOptionWithTitle(
        utf8(kPromotionTitle), promoteStr_, QVToastButtonItem{utf8(kPromotionButton), {}});
    dialog->show();
}

void PayOrderViewController::viewWillAppear(bool animated) {
    RightSlideTableViewController::viewWillAppear(animated);
}

void PayOrderViewController::viewDidAppear(bool animated) {
    RightSlideTableViewController::viewDidAppear(animated);
    // Each return to the screen makes the button usable again, including a return from the wallet
    // page, which was opened with the button disabled.
    setConfirmEnabled(true);
    platform::AnalyticsClient::eventsAndPages().beginLogPageView(utf8(kPageName));
}

void PayOrderViewController::viewWillDisappear(bool animated) {
    RightSlideTableViewController::viewWillDisappear(animated);
    // The bar belongs to the navigation controller, so the image set here stays for the screen
    // shown next.
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->navigationBar()->setBackgroundImage(
            platform::Image::named(QString::fromLatin1(kBarBackgroundImage))
                .resizableImage(platform::EdgeInsets{kBarBackgroundCap, kBarBackgroundCap,
                                                     kBarBackgroundCap, kBarBackgroundCap}));
    }
}

void PayOrderViewController::viewDidDisappear(bool animated) {
    // Leaving does not cancel a payment: the base cancels only the current request, so the
    // payment stops being it first.
    if (request() && request() == payRequest_) {
        // Drops just the base's reference. payRequest_ still holds the payment, so
        // requestPayPurchase can see that it is running.
        setRequest(nullptr);
    }
    RightSlideTableViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::eventsAndPages().endLogPageView(utf8(kPageName));
}

void PayOrderViewController::close() {
    dismissViewControllerAnimated(true);
}

void PayOrderViewController::setConfirmEnabled(bool enabled) {
    // Works on the phone's tool bar alone. On a tablet toolBar_ is null and the call does nothing,
    // so the bar item keeps its state.
    if (toolBar_) {
        toolBar_->confrimBtn()->setEnabled(enabled);
    }
}

// ---- Rows ----

int PayOrderViewController::numberOfSections(platform::TableView*) {
    return kSections;
}

int PayOrderViewController::numberOfRows(platform::TableView*, int section) {
    return section == kTipsSection ? 1 : int(orderedBooks_.size());
}

platform::TableViewCell* PayOrderViewController::cellForRow(platform::TableView* table,
                                                            const platform::IndexPath& indexPath) {
    if (indexPath.section() == kTipsSection) {
        const QString identifier = QString::fromLatin1(kTipsIdentifier);
        // The cast relies on each identifier being used for one cell class; sharing one between
        // the two kinds of row would make it invalid.
        auto* cell = static_cast<ImageTitleCell*>(table->dequeueReusableCell(identifier));
        if (!cell) {
            cell = new ImageTitleCell(platform::TableViewCell::CellStyle::Subtitle, identifier);
        }
        cell->textLabel()->setText(utf8(kTipsText));
        cell->setImageName(QString::fromLatin1(kTipsImage));
        // A tips row leads nowhere, so its accessory is hidden, on reused cells as well.
        if (platform::View* accessory = cell->accessoryView()) {
            accessory->setHidden(true);
        }
        cell->setBackgroundColor(Qt::transparent);
        return cell;
    }
    const QString identifier = QString::fromLatin1(kBookIdentifier);
    auto* cell = static_cast<BriefOrderItemCell*>(table->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new BriefOrderItemCell(platform::TableViewCell::CellStyle::Subtitle, identifier);
        // Registered when the cell is made, not each time it is shown, so reuse does not pile up
        // colour blocks. The block gets the cell as an argument and captures nothing.
        QEBThemeColor::qeb_updateColorWithBlock<BriefOrderItemCell>(
            cell, [](BriefOrderItemCell* shown) {
                const QColor theme = QEBConstants::themeMainColor();
                shown->detailTextLabel()->setTextColor(theme);
                shown->promotionLb()->setTextColor(theme);
            });
    }
    const int row = indexPath.row();
    // A row without a book leaves the cell's content as it was; heightForRow gives such a row no
    // height, so old content does not show.
    if (row >= 0 && row < orderedBooks_.size() && orderedBooks_[row]) {
        cell->updateCellWithBook(*orderedBooks_[row]);
    }
    // Set on every pass because a reused cell may come from another position.
    cell->setDrawHeadLine(row == 0);
    // The last separator runs the full width. With three books, rows 0 and 1 get an inset of 20
    // and row 2 gets 0; a single book is both first and last.
    cell->setSeparatorLineInset(row == int(orderedBooks_.size()) - 1 ? 0 : kBookSeparatorInset);
    return cell;
}

std::optional<qreal> PayOrderViewController::heightForRow(platform::TableView*,
                                                          const platform::IndexPath& indexPath) {
    if (indexPath.section() == kTipsSection) {
        return kTipsHeight;
    }
    const int row = indexPath.row();
    // The same test as in cellForRow; the two have to agree, or an unfilled cell would take up
    // space.
    if (row < 0 || row >= orderedBooks_.size() || !orderedBooks_[row]) {
        return 0;
    }
    return BriefOrderItemCell::cellHeightWithBook(*orderedBooks_[row]);
}

// ---- Paying ----

void PayOrderViewController::OnTapConfrim(platform::Button*) {
    // Counts the tap itself, so a payment the user then declines in the dialog is counted too.
    platform::AnalyticsClient::eventsAndPages().event(utf8(kEventCategory), utf8(kEventLabel));
    QPointer<PayOrderViewController> self(this);
    QVOptionalToastView* dialog = QVBaseToastView::toastViewOptionWithTitle(
        utf8(kConfirmTitle), QString::asprintf(kConfirmFormat, orderCost_),
        QVToastButtonItem{utf8(kCancelTitle),
                          [self] {
                              if (self) {
                                  self->setConfirmEnabled(true);
                              }
                          }},
        QVToastButtonItem{utf8(kOkTitle), [self] {
                              if (self) {
                                  // Payment starts here, after the user has agreed, and not on the
                                  // tap that opened the dialog.
                                  self->requestPayPurchase();
                                  self->setConfirmEnabled(false);
                              }
                          }});
    dialog->show();
}

void PayOrderViewController::removeFromCart() {
    removeBooksFromCart(bookIDsOf(orderedBooks_));
}

void PayOrderViewController::requestPayPurchase() {
    // Without an order id there is nothing to pay, so the error is shown and no request is made.
    if (orderID_.isEmpty()) {
        RXExtention::showErrorWithStatusDuration(utf8(kPayFailedText), 1);
        return;
    }
    // Keeps one order from being sent twice. This matters most on a tablet, where
    // setConfirmEnabled does not block the button, and after a return to the screen, where
    // viewDidAppear enables it again.
    if (payRequest_ && payRequest_->isRunning()) {
        return; // a payment is under way
    }
    // Comes after the check above, so it cannot cancel a payment that is still running.
    cancelCurrentRequest();
    // Shared by the three callbacks below, which keep it alive for as long as the request holds
    // them. It is filled now, so later changes to the screen do not affect it.
    auto payment = std::make_shared<Payment>(
        Payment{this, orderID_, bookIDsOf(orderedBooks_), isAllZestReadCard(orderedBooks_)});
    payRequest_ = RXRequest::initWithMethod(RXRequest::POST, QString::fromLatin1(kResource));
    payRequest_->setIsNeedLogin(true);
    payRequest_->setParameters(
        {{QStringLiteral("order_id"), orderID_}, {QStringLiteral("businessType"), 0}});
    // The callbacks capture the record and not this; capturing this would leave them with a
    // dangling pointer once the screen is destroyed.
    payRequest_->setCompletionBlock([payment](const QString& reply) { onPaid(payment, reply); });
    payRequest_->setDetailedfailsBlock(
        [payment](const QVariantMap& reply) { onPayError(payment, reply); });
    payRequest_->setFailBlock(
        [payment](const QString& message, qint64) { onPayFailed(payment, message); });
    // Registered as the current request before it starts, so forgetPayRequest finds it there when
    // the answer comes.
    setRequest(payRequest_);
    payRequest_->start();
}

void PayOrderViewController::forgetPayRequest() {
    // Clears the base's request if it is still the payment. After viewDidDisappear it no longer
    // is, and a newer request must not be dropped in its place.
    if (request() == payRequest_) {
        setRequest(nullptr);
    }
}

void PayOrderViewController::pushSuccessPage(double payPrice, const QString& orderID,
                                             bool allCards) {
    auto* success = new PaySuccessVC();
    success->setPayPrice(payPrice);
    success->setOrderID(orderID);
    success->setIsAllZestReadCard(allCards);
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->pushViewController(success, true);
    } else {
        // The navigation controller would have taken the page; without one it has to be deleted
        // here or it would leak.
        delete success;
    }
}

void PayOrderViewController::onPaid(const std::shared_ptr<Payment>& payment,
                                    const QString& replyText) {
    const QVariantMap reply = platform::Json::parse(replyText.toUtf8()).value.toMap();
    // A reply that does not parse or has no total gives 0. With a total of 12.5 the success page
    // gets 12.5 and the notification below carries -12.5.
    const double total = reply.value(QStringLiteral("total")).toDouble();
    if (payment->screen) {
        payment->screen->forgetPayRequest();
    }
    // Done whether or not the screen still exists: the books are paid for and must not stay in the
    // cart.
    removeBooksFromCart(payment->bookIDs);
    // An order made up of read cards alone brings no new books, so the shelf is not checked.
    if (!payment->allCards) {
        BookshelfSyncManager::sharedInstance().checkRecentBoughtBooks();
    }
    // Looked up again instead of being kept from above, since the calls in between run other code
    // and the guarded pointer may have turned null.
    if (payment->screen) {
        payment->screen->pushSuccessPage(total, payment->orderID, payment->allCards);
    }
    // Zero or less: the Me tab takes it off the balance it shows.
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(QV_MSG_USER_CHANGE_BALANCE),
        platform::NotificationObject::fromValue(QVariant(-total)));
}

void PayOrderViewController::onPayError(const std::shared_ptr<Payment>& payment,
                                        const QVariantMap& reply) {
    // This code picks one of three outcomes: paid before, balance too low, or any other refusal,
    // which shows the server's own message.
    const qint64 code = ServerReply::intValue(reply.value(QStringLiteral("code")));
    PayOrderViewController* screen = payment->screen;
    if (code == kAlreadyPaidCode) {
        // Paid before: the books leave the cart; no order id, shelf check or balance event.
        removeBooksFromCart(payment->bookIDs);
        if (screen) {
            // The empty order id sets this apart from a fresh payment, for which onPaid passes the
            // real one.
            screen->pushSuccessPage(reply.value(QStringLiteral("total")).toDouble(), QString(),
                                    payment->allCards);
        }
    } else if (code == kBalanceTooLowCode) {
        if (screen) {
            // The button is left to the dialog, whose two choices set it themselves.
            screen->showLowBalance(reply);
        }
    } else {
        // The empty fallback means that a reply without a message shows no error.
        const QString message = ServerReply::messageOr(reply, QString());
        if (screen && !message.isEmpty()) {
            RXExtention::showErrorWithStatusDuration(message, 1);
            screen->setConfirmEnabled(true);
        }
    }
    if (screen) {
        screen->forgetPayRequest();
    }
}

void PayOrderViewController::onPayFailed(const std::shared_ptr<Payment>& payment,
                                         const QString& message) {
    PayOrderViewController* screen = payment->screen;
    // With the screen gone there is nothing to restore or show; the cart stays as it is because
    // nothing was paid.
    if (!screen) {
        return;
    }
    // Present on the tablet, where it is the pay item; the phone layout sets none here, so null
    // has to be allowed.
    if (platform::BarButtonItem* right = screen->navigationItem()->rightBarButtonItem()) {
        right->setEnabled(true);
    }
    if (!message.isEmpty()) {
        // The message is looked up as a localisation key, unlike the server's text in onPayError,
        // which is shown as it came.
        RXExtention::showErrorWithStatusDuration(platform::localizedString(message), 0);
        screen->setConfirmEnabled(true);
    }
    screen->forgetPayRequest();
}

void PayOrderViewController::showLowBalance(const QVariantMap& reply) {
    // Both amounts come from the server's reply and not from orderCost_; a missing one counts as
    // 0.
    const double balance = reply.value(QStringLiteral("balance")).toDouble();
    const double total = reply.value(QStringLiteral("total")).toDouble();
    QPointer<PayOrderViewController> self(this);
    QVOptionalToastView* dialog = QVBaseToastView::toastViewOptionWithTitle(
        utf8(kLowBalanceTitle), lowBalanceText(balance, total),
        QVToastButtonItem{platform::localizedString(utf8(kCancelTitle)),
                          [self] {
                              if (self) {
                                  self->setConfirmEnabled(true);
                              }
                          }},
        QVToastButtonItem{utf8(kTopUpTitle), [self] {
                              // The dialog may outlive the screen, and everything below needs it.
                              if (!self) {
                                  return;
                              }
                              std::unique_ptr<platform::ViewController> wallet =
                                  AccountServices::shared().makeWalletVC();
                              // Ownership passes on only when there is a page and a controller to
                              // take it; otherwise the unique_ptr deletes the page on return.
                              if (wallet && self->navigationController()) {
                                  self->navigationController()->pushViewController(wallet.release(),
                                                                                   true);
                              }
                              // Stays off while the wallet is open; viewDidAppear turns it on
                              // again when the user comes back, and the order can then be paid
                              // with a new tap.
                              self->setConfirmEnabled(false);
                          }});
    dialog->show();
}
