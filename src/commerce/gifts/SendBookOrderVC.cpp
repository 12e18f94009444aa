/*
 * Takes a gift order from an unpaid state to its gift page. The pay button opens a confirmation,
 * which sends the purchase request; its reply ends in onPaid, onPayError or onPayFailed, and each
 * of these lets the request go. qvOrderId_ links the steps: a reply fills it, and the paid button
 * and the gift page read it. The pay and paid buttons share one frame, and showPaid swaps which of
 * them is visible.
 */
#include "src/commerce/gifts/SendBookOrderVC.h"

#include "src/account/AccountServices.h"
#include "src/account/MeTabNotifications.h"
#include "src/app/QEBWebViewController.h"
#include "src/app/RXRightSlide.h"
#include "src/commerce/gifts/SendBookGiftVC.h"
#include "src/commerce/gifts/SendBookInfoView.h"
#include "src/commerce/gifts/SendBookLook.h"
#include "src/data/BookModel.h"
#include "src/net/RXRequest.h"
#include "src/net/ServerReply.h"
#include "src/share/StoreMobileSite.h"
#include "src/ui/QVBaseToastView.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/ui/RXExtention.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/Json.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"

namespace {

constexpr int kOrderTextGrey = 51;
constexpr int kOrderDescGrey = 165;
constexpr int kOrderTitleGrey = 252;
const QColor kOrderButtonRed(242, 73, 87);
constexpr qreal kOrderButtonHeight = 44;
constexpr qreal kOrderButtonRadius = 3;
// Given in device pixels and divided by the screen scale on use: 1 point at scale 2, about 0.67 at
// scale 3.
constexpr qreal kOrderButtonBorderPixels = 2;

platform::Label* orderCentredLabel(const QRectF& frame, const QColor& color, qreal fontSize,
                                   const QString& text) {
    auto* label = new platform::Label(frame);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setTextColor(color);
    label->setFont(sendbooklook::helveticaNeue(fontSize));
    label->setBackgroundColor(Qt::transparent);
    label->setText(text);
    return label;
}

} // namespace

SendBookOrderVC::SendBookOrderVC(const QString& orderID,
                                 const std::shared_ptr<BookModel>& orderedBook, QObject* parent)
    : RightSlideTableViewController(platform::TableView::Style::Plain, parent)
    , orderID_(orderID)
    , orderedBook_(orderedBook) {
    setObjectName(QStringLiteral("SendBookOrderVC"));
}

SendBookOrderVC::~SendBookOrderVC() = default;

QString SendBookOrderVC::confirmText(double price) {
    // The format has to contain exactly one floating-point conversion, because the price is passed
    // as a double through variable arguments that are not converted to fit.
    return QString::asprintf(kConfirmFormat, price);
}

QString SendBookOrderVC::lowBalanceText(double balance, double total) {
    // Delegated so that both payment screens word a short balance alike.
    return PayOrderViewController::lowBalanceText(balance, total);
}

QString SendBookOrderVC::giftRuleAddress() {
    // The path brings its own leading slash, so the two parts are joined as they are.
    return StoreMobileSite::home() + QString::fromLatin1(kRulePagePath);
}

int SendBookOrderVC::numberOfRows(platform::TableView*, int) {
    // The inherited table stays empty; the screen's content is made of plain subviews added to
    // view() in setupSubViews.
    return 0;
}

// ---- Set-up ----

void SendBookOrderVC::viewDidLoad() {
    RightSlideTableViewController::viewDidLoad();
    setTitle(QString::fromUtf8(kTitle));
    const QColor background = sendbooklook::grey(kBackgroundGrey);
    view()->setBackgroundColor(background);
    // The table may be absent, while the background must match the view behind it when it is
    // there.
    if (tableView()) {
        tableView()->setBackgroundColor(background);
    }
    setupSubViews();
}

// Creates a filled, rounded button and adds it to view() at once, so buttons stack in the order of
// the calls. The tap handler is left to the caller.
platform::Button* SendBookOrderVC::setupBgButtonWithTitle(const QString& title, const QRectF& frame,
                                                          const QColor& bgColor) {
    auto* button = new platform::Button(platform::Button::Type::Custom, frame);
    button->setBackgroundColor(bgColor);
    button->setTitle(title);
    button->setTitleColor(sendbooklook::grey(kOrderTitleGrey));
    button->titleLabel()->setFont(platform::systemFont(sendbooklook::byIdiom(16, 18)));
    button->titleLabel()->setTextAlignment(platform::TextAlignment::Center);
    button->setCornerRadius(kOrderButtonRadius);
    button->setBorderWidth(kOrderButtonBorderPixels / platform::DeviceProfile::current().scale());
    button->setBorderColor(bgColor);
    view()->addSubview(button);
    return button;
}

void SendBookOrderVC::setupSubViews() {
    // Frames are computed once from the view's size at load time, each from the bottom of the one
    // above. On a 375-point wide phone the card is 311 square at y 16 and ends at 327, the packed
    // text runs from 343 to 361, the description from 365 to 381, and the button starts at y 397
    // and x 67.5.
    const qreal v = view()->bounds().width();
    const qreal vh = view()->bounds().height();
    const qreal side = v - sendbooklook::byIdiom(64, 96);
    auto* info = new SendBookInfoView(
        QRectF(sendbooklook::byIdiom(32, 48), sendbooklook::byIdiom(16, 20), side, side));
    info->setBookModel(orderedBook_);
    infoView_ = info;
    view()->addSubview(info);

    textLabel_ = orderCentredLabel(QRectF(0, info->frame().bottom() + sendbooklook::byIdiom(16, 20),
                                          v, sendbooklook::byIdiom(18, 20)),
                                   sendbooklook::grey(kOrderTextGrey),
                                   sendbooklook::byIdiom(16, 18), QString::fromUtf8(kPackedText));
    view()->addSubview(textLabel_);
    descLabel_ =
        orderCentredLabel(QRectF(0, textLabel_->frame().bottom() + sendbooklook::byIdiom(4, 8), v,
                                 sendbooklook::byIdiom(16, 18)),
                          sendbooklook::grey(kOrderDescGrey), sendbooklook::byIdiom(14, 16),
                          QString::fromUtf8(kDescText));
    view()->addSubview(descLabel_);

    const qreal buttonWidth = sendbooklook::byIdiom(240, 284);
    const QRectF buttonFrame((v - buttonWidth) / 2,
                             descLabel_->frame().bottom() + sendbooklook::byIdiom(16, 20),
                             buttonWidth, kOrderButtonHeight);
    payOrderBtn_ =
        setupBgButtonWithTitle(QString::fromUtf8(kPayTitle), buttonFrame, kOrderButtonRed);
    payOrderBtn_->addTarget(this, &SendBookOrderVC::paySendBookOrder,
                            platform::Control::TouchUpInside);
    // Uses the pay button's exact frame, so the swap after payment moves nothing. It starts
    // hidden, which leaves the pay button to take the taps.
    paySuccessBtn_ =
        setupBgButtonWithTitle(QString::fromUtf8(kPaidTitle), buttonFrame, kOrderButtonRed);
    paySuccessBtn_->addTarget(
        this,
        [this](platform::Control*, platform::Event*) { gotoSendBookGiftWithOrderId(qvOrderId_); },
        platform::Control::TouchUpInside);
    paySuccessBtn_->setHidden(true);

    const qreal margin = sendbooklook::isSmallPhoneScreen() ? 12 : sendbooklook::byIdiom(32, 48);
    const qreal ruleHeight = sendbooklook::byIdiom(16, 18);
    // Placed up from the bottom edge of the view, independent of the column above; the smallest
    // phone gets a narrower margin to leave that column more room.
    auto* rule = new platform::Button(platform::Button::Type::Custom,
                                      QRectF(0, vh - ruleHeight - margin, v, ruleHeight));
    rule->setTitle(QString::fromUtf8(kRuleTitle));
    rule->setTitleColor(sendbooklook::grey(kOrderDescGrey));
    rule->titleLabel()->setFont(sendbooklook::helveticaNeue(sendbooklook::byIdiom(14, 16)));
    rule->titleLabel()->setTextAlignment(platform::TextAlignment::Center);
    rule->addTarget(this, &SendBookOrderVC::gotoGiftRule, platform::Control::TouchUpInside);
    giftRuleBtn_ = rule;
    view()->addSubview(rule);
}

void SendBookOrderVC::viewDidAppear(bool animated) {
    RightSlideTableViewController::viewDidAppear(animated);
    // Runs on every appearance, not just the first, so a button left disabled before another page
    // was pushed works again on return.
    if (payOrderBtn_) {
        payOrderBtn_->setEnabled(true);
    }
    platform::AnalyticsClient::eventsAndPages().beginLogPageView(QString::fromUtf8(kPageName));
}

void SendBookOrderVC::viewDidDisappear(bool animated) {
    RightSlideTableViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::eventsAndPages().endLogPageView(QString::fromUtf8(kPageName));
}

// ---- Paying ----

void SendBookOrderVC::paySendBookOrder() {
    // The dialog's buttons may be tapped after this screen is gone, so its handlers hold a guarded
    // pointer and test it first.
    QPointer<SendBookOrderVC> self(this);
    // Used for the dialog text alone. The request carries no price, and a missing book merely
    // shows 0.
    const double price = orderedBook_ ? orderedBook_->qvPrice() : 0;
    QVOptionalToastView* dialog = QVBaseToastView::toastViewOptionWithTitle(
        QString::fromUtf8(kConfirmTitle), confirmText(price),
        QVToastButtonItem{QString::fromUtf8(kCancelTitle),
                          [self] {
                              if (self && self->payOrderBtn_) {
                                  self->payOrderBtn_->setEnabled(true);
                              }
                          }},
        QVToastButtonItem{QString::fromUtf8(kOkTitle), [self] {
                              if (!self) {
                                  return;
                              }
                              self->requestPayPurchase();
                              if (self->payOrderBtn_) {
                                  self->payOrderBtn_->setEnabled(false);
                              }
                          }});
    dialog->show();
}

void SendBookOrderVC::requestPayPurchase() {
    // Without an order id nothing is sent; the user sees the payment failure text instead.
    if (orderID_.isEmpty()) {
        RXExtention::showErrorWithStatusDuration(QString::fromUtf8(kPayFailedText), 1);
        if (payOrderBtn_) {
            payOrderBtn_->setEnabled(true);
        }
        return;
    }
    // A second confirmation while the purchase is running must not send another payment. The
    // resource is compared as well, so that a different running request does not block paying;
    // that one is cancelled below.
    const std::shared_ptr<RXRequest>& current = request();
    if (current && current->isRunning() && current->resource() == QLatin1String(kResource)) {
        return; // a payment is under way
    }
    cancelCurrentRequest();
    auto purchase = RXRequest::initWithMethod(RXRequest::POST, QString::fromLatin1(kResource));
    purchase->setIsNeedLogin(true);
    purchase->setParameters({{QString::fromLatin1(kOrderIdKey), orderID_},
                             {QString::fromLatin1(kBusinessTypeKey), kSendBookBusiness}});
    // The reply can arrive after the screen is destroyed, so the three blocks check this pointer
    // instead of capturing the raw one.
    QPointer<SendBookOrderVC> self(this);
    purchase->setCompletionBlock([self](const QString& reply) {
        if (self) {
            self->onPaid(reply);
        }
    });
    purchase->setDetailedfailsBlock([self](const QVariantMap& reply) {
        if (self) {
            self->onPayError(reply);
        }
    });
    purchase->setFailBlock([self](const QString& message, qint64) {
        if (self) {
            self->onPayFailed(message);
        }
    });
    // Stored before it starts, because the handlers clear the stored request: a reply arriving
    // during start would otherwise be followed by storing a finished request again.
    setRequest(purchase);
    purchase->start();
}

void SendBookOrderVC::showPaid() {
    if (paySuccessBtn_) {
        paySuccessBtn_->setHidden(false);
    }
    if (payOrderBtn_) {
        payOrderBtn_->setHidden(true);
    }
}

void SendBookOrderVC::onPaid(const QString& replyText) {
    // The text is parsed into a map of its own before the request is released, and is not read
    // after that.
    const QVariantMap reply = platform::Json::parse(replyText.toUtf8()).value.toMap();
    setRequest(nullptr);
    // Set before the paid button appears, since a tap on that button opens the page for this id.
    qvOrderId_ = reply.value(QString::fromLatin1(kQvOrderIdKey)).toLongLong();
    showPaid();
    gotoSendBookGiftWithOrderId(qvOrderId_);
    // Zero or less: the Me tab takes it off the balance it shows.
    const double total = reply.value(QStringLiteral("total")).toDouble();
    // A total of 12.5 is posted as -12.5; a reply without a total posts zero.
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(QV_MSG_USER_CHANGE_BALANCE),
        platform::NotificationObject::fromValue(QVariant(-total)));
}

void SendBookOrderVC::onPayError(const QVariantMap& reply) {
    // The code picks one of three outcomes: already paid is handled like a success, a short
    // balance opens the wallet dialog, and anything else shows the server's message if there is
    // one.
    const qint64 code =
        ServerReply::intValue(reply.value(QString::fromLatin1(ServerReply::kCodeKey)));
    if (code == kAlreadyPaidCode) {
        // Paid before (a payment whose answer was lost): the server names the paid order.
        if (qvOrderId_ < 1) {
            qvOrderId_ = reply.value(QString::fromLatin1(kQvOrderIdKey)).toLongLong();
        }
        // Ends on the same button and page as onPaid, but posts no balance change.
        showPaid();
        gotoSendBookGiftWithOrderId(qvOrderId_);
    } else if (code == kBalanceTooLowCode) {
        showLowBalance(reply);
    } else {
        const QString message = ServerReply::messageOr(reply, QString());
        if (!message.isEmpty()) {
            RXExtention::showErrorWithStatusDuration(message, 1);
        }
    }
    // Released last, once the reply has been read in whichever branch ran.
    setRequest(nullptr);
}

void SendBookOrderVC::onPayFailed(const QString& message) {
    if (!message.isEmpty()) {
        // The message goes through the localized strings before it is shown, unlike the server's
        // own text in onPayError.
        RXExtention::showErrorWithStatusDuration(platform::localizedString(message), 1);
        if (payOrderBtn_) {
            payOrderBtn_->setEnabled(true);
        }
    }
    setRequest(nullptr);
}

void SendBookOrderVC::showLowBalance(const QVariantMap& reply) {
    // Both amounts come from the server's refusal, not from the book's price on this device; a
    // missing one reads as 0.
    const double balance = reply.value(QStringLiteral("balance")).toDouble();
    const double total = reply.value(QStringLiteral("total")).toDouble();
    QPointer<SendBookOrderVC> self(this);
    QVOptionalToastView* dialog = QVBaseToastView::toastViewOptionWithTitle(
        QString::fromUtf8(kLowBalanceTitle), lowBalanceText(balance, total),
        QVToastButtonItem{QString::fromUtf8(kCancelTitle),
                          [self] {
                              if (self && self->payOrderBtn_) {
                                  self->payOrderBtn_->setEnabled(true);
                              }
                          }},
        QVToastButtonItem{QString::fromUtf8(kTopUpTitle), [self] {
                              if (!self) {
                                  return;
                              }
                              std::unique_ptr<platform::ViewController> wallet =
                                  AccountServices::shared().makeWalletVC();
                              // Ownership passes to the navigation controller only when the push
                              // really happens. Otherwise the unique_ptr still holds the wallet
                              // page and deletes it.
                              if (wallet && self->navigationController()) {
                                  self->navigationController()->pushViewController(wallet.release(),
                                                                                   true);
                              }
                              // viewDidAppear enables the button again when the user comes back
                              // from the wallet.
                              if (self->payOrderBtn_) {
                                  self->payOrderBtn_->setEnabled(false);
                              }
                          }});
    dialog->show();
}

// ---- Pages ----

void SendBookOrderVC::gotoSendBookGiftWithOrderId(qint64 orderId) {
    // Falls back to the stored id: with orderId 0 and a stored 57, page 57 opens; with both below
    // 1, only the failure text appears.
    const qint64 id = orderId < 1 ? qvOrderId_ : orderId;
    if (id < 1) {
        RXExtention::showErrorWithStatusDuration(QString::fromUtf8(kPayFailedText), 1);
        return;
    }
    // The new page gets just the title and the id; it builds its own address from the id.
    RXRightSlide::revealSlideVC(*this, new SendBookGiftVC(QString::fromUtf8(kGiftPageTitle), id));
}

void SendBookOrderVC::gotoGiftRule() {
    RXRightSlide::revealSlideVC(
        *this, new QEBWebViewController(giftRuleAddress(), QString::fromUtf8(kRulePageTitle)));
}
