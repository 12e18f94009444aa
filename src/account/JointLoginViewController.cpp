/*
 * Adds a WeChat button, a captcha row and the handling of login results to a login form.
 * loginAccount() checks the fields, fills loginUser_ and hands it to UserManager; the result comes
 * back later as a notification to loginCallBack(), which closes the screen, offers the binding or
 * risk page, or stores a captcha. The captcha state (isNeedAuthCode_, encryptKey_ and
 * authCodePicture_) is set together in showCaptchaPicture() and read by the row, the refresh
 * button and the next login. Refresh answers reach the screen through Receiver.
 */
#include "src/account/JointLoginViewController.h"

#include "src/account/AccountNotifications.h"
#include "src/account/AccountScreenFactory.h"
#include "src/account/JointCheckUserViewController.h"
#include "src/account/LoginScreenNotifications.h"
#include "src/account/StoreHosts.h"
#include "src/account/ThirdPartyLoginBtn.h"
#include "src/account/UserManager.h"
#include "src/login-protocol/UQLoginClientService.h"
#include "src/ui/CustomSeperatorLineCell.h"
#include "src/ui/QVBaseToastView.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/ui/RXExtention.h"
#include "src/ui/RXSimpleInputCell.h"

#include "platform/components/ConstraintMaker.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/messaging/MessagingPlatformClient.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/TableView.h"

#include <QtCore/QUrl>

namespace {

constexpr qreal kAuthCodeButtonWidth = 70;
constexpr QSizeF kWeChatSize(80, 52);

bool isRiskCode(qint64 code) {
    // Both ends belong to the range.
    return code >= kLoginCallbackFirstRiskCode && code <= kLoginCallbackLastRiskCode;
}

} // namespace

// Hands the login client's captcha-refresh answers to the screen while it lives.
class JointLoginViewController::Receiver : public UQLoginRefreshAuthCodeProtocol {
public:
    explicit Receiver(JointLoginViewController* screen)
        : screen_(screen) {}
    void onRefreshAuthCodeSuccessWithEncryptKey(const QString& key,
                                                const QByteArray& pic) override {
        if (screen_) {
            screen_->onRefreshAuthCodeSuccessWithEncryptKey(key, pic);
        }
    }
    void onRefreshAuthCodeFailed(qint32 status, const QString& message) override {
        if (screen_) {
            screen_->onRefreshAuthCodeFailed(status, message);
        }
    }
    void onRefreshAuthCodeError(const NetError& error) override {
        if (screen_) {
            screen_->onRefreshAuthCodeError(error);
        }
    }
    void refreshRequestAuthCodeTooFast(const QString& message) override {
        if (screen_) {
            screen_->refreshRequestAuthCodeTooFast(message);
        }
    }

private:
    // Becomes null when the screen is destroyed, so an answer to a refresh still under way is
    // dropped.
    QPointer<JointLoginViewController> screen_;
};

JointLoginViewController::JointLoginViewController(QObject* parent)
    : LoginFormViewController(parent)
    , receiver_(std::make_shared<Receiver>(this)) {
    // Without a service there is nobody to register with, and refreshAuthCode() then does nothing
    // either.
    if (const auto service = UserManager::sharedUserManager().loginService()) {
        service->setRefreshAuthCodeDelegate(receiver_);
    }
}

JointLoginViewController::~JointLoginViewController() = default;

void JointLoginViewController::viewDidLoad() {
    LoginFormViewController::viewDidLoad();
    platform::NotificationCenter::defaultCenter().addObserver(
        QLatin1String(QVMsgUserLoginCallback), nullptr,
        [this](const platform::Notification& n) { loginCallBack(n); }, this);
}

// Puts the link directly under the login button and gives it the same width. Both views must
// already share a parent view, since the constraints tie one to the other.
void JointLoginViewController::placeResetPwdLink(platform::View&) {
    platform::RichTextLabel* link = resetPwdAttributedLabel();
    platform::Button* login = loginButton();
    platform::ConstraintMaker::makeConstraints(*link, [login](platform::ConstraintMaker& make) {
        // Left and right below already fix the centre, so this agrees with them only while the
        // login button is itself centred in the superview.
        make.centerX().equalToSuperview();
        make.top().equalTo(*login, platform::LayoutAttribute::Bottom);
        make.left().equalTo(*login, platform::LayoutAttribute::Left);
        make.right().equalTo(*login, platform::LayoutAttribute::Right);
        make.height().equalTo(kLinkHeight);
    });
}

void JointLoginViewController::buildFooterExtras(platform::View& footer) {
    const platform::MessagingPlatformClient& platformClient =
        platform::MessagingPlatformClient::shared();
    // Without the WeChat app, or with one that lacks the needed API, the button is not built, so
    // weiXinLoginBtn_ is not set here.
    if (!platformClient.isAppInstalled() || !platformClient.isAppSupportApi()) {
        return;
    }
    weiXinLoginBtn_ = new ThirdPartyLoginBtn;
    weiXinLoginBtn_->iconImageView()->setImage(platform::Image::named(QLatin1String(kWeChatIcon)));
    weiXinLoginBtn_->titleLab()->setText(QString::fromUtf8(kWeChatTitle));
    weiXinLoginBtn_->addTarget(this, &JointLoginViewController::weiXinLogin,
                               platform::Control::TouchUpInside);
    // Added before the constraints are made, because they refer to the link and need a common
    // parent view.
    footer.addSubview(weiXinLoginBtn_);
    platform::RichTextLabel* link = resetPwdAttributedLabel();
    platform::ConstraintMaker::makeConstraints(
        *weiXinLoginBtn_, [link](platform::ConstraintMaker& make) {
            // The link spans the whole login button, so this button shares the link's right-hand
            // end: 80 wide, starting at the same top and reaching 52 down.
            make.top().equalTo(*link, platform::LayoutAttribute::Top);
            make.right().equalTo(*link, platform::LayoutAttribute::Right);
            make.width().equalTo(kWeChatSize.width());
            make.height().equalTo(kWeChatSize.height());
        });
}

// Builds the captcha row anew on each call, with a new picture button. The button takes the stored
// authCodePicture_, which is how the picture survives a table reload.
platform::TableViewCell* JointLoginViewController::extraCell(int, const QString& identifier) {
    platform::TableViewCell* cell = inputCell(
        identifier, QString::fromUtf8(kAuthCodeLabel), QString::fromUtf8(kAuthCodePlaceholder),
        platform::TextField::KeyboardType::ASCIICapable, platform::TextField::ReturnKeyType::Next,
        authCode_, tf_authCode_);
    // The picture button belongs to the newest captcha row.
    authCodeButton_ = new platform::Button(platform::Button::Type::Custom);
    authCodeButton_->setBackgroundColor(Qt::transparent);
    authCodeButton_->setBackgroundImage(authCodePicture_, platform::Control::StateNormal);
    authCodeButton_->addTarget(this, &JointLoginViewController::refreshAuthCode,
                               platform::Control::TouchUpInside);
    // The button is 70 wide, so the offset from the right edge sets its margin: 86 leaves 16 on a
    // phone, 90 leaves 20 on a tablet and 126 leaves 56 on a tablet when isPushOut() holds. With a
    // right edge of 375 on a phone, x is 289 and the button ends at 359.
    const qreal height = isPad() ? 48 : 44;
    const qreal x = rightEdge() - (isPad() ? (isPushOut() ? 126 : 90) : 86);
    // Starts 1 down and is 2 shorter than the row height used here, which leaves 1 free above and
    // below: 42 of 44 on a phone, 46 of 48 on a tablet.
    authCodeButton_->setFrame(QRectF(x, 1, kAuthCodeButtonWidth, height - 2));
    cell->addSubview(authCodeButton_);
    return cell;
}

void JointLoginViewController::loginAccount() {
    // The field is null until a captcha row has been built; the code then counts as empty.
    authCode_ = tf_authCode_ ? tf_authCode_->text() : QString();
    captureFields();
    QString message;
    if (pwd_.isEmpty()) {
        message = QString::fromUtf8(kMissingPasswordMessage);
    }
    // Tested after the password, so it overwrites that message: with both missing, the user is
    // asked for the captcha first.
    if (isNeedAuthCode_ && authCode_.isEmpty()) {
        message = QString::fromUtf8(kMissingAuthCodeMessage);
    }
    if (!message.isEmpty()) {
        showMessage(message);
        return;
    }
    loginUser_.setUserName(account_);
    loginUser_.setPassword(pwd_);
    // The typed code means something only together with the key of the picture it was read from,
    // so the two are set as a pair.
    if (isNeedAuthCode_) {
        loginUser_.setAuthCode(authCode_);
        loginUser_.setEncryptKey(encryptKey_);
    }
    // Returns no result here; the outcome arrives in loginCallBack().
    UserManager::sharedUserManager().jointLoginWithUser(loginUser_);
}

void JointLoginViewController::weiXinLogin() {
    UserManager::sharedUserManager().weiXinLogin();
}

void JointLoginViewController::refreshAuthCode(platform::Button*) {
    // The refresh request names the current captcha by its key, so before the first captcha there
    // is nothing to ask for.
    if (!isNeedAuthCode_ || encryptKey_.isEmpty()) {
        return;
    }
    if (const auto service = UserManager::sharedUserManager().loginService()) {
        // The answer comes through Receiver. Until a good one arrives the old picture and key stay
        // in use.
        service->refreshAuthCodeWithEncryptKey(encryptKey_);
    }
}

// Serves both a login answer that carries a captcha and a refreshed picture. Key and picture must
// change together, or the next login would send a code read from one picture with the key of
// another.
void JointLoginViewController::showCaptchaPicture(const QString& encryptKey,
                                                  const QByteArray& picData) {
    // No method here sets this back to false.
    isNeedAuthCode_ = true;
    encryptKey_ = encryptKey;
    authCodePicture_ = platform::Image::fromData(picData);
    // Updates the row on screen, if there is one. Otherwise extraCell() picks up the stored
    // picture when the table builds the row, which is why the callers reload the table afterwards.
    if (authCodeButton_) {
        authCodeButton_->setBackgroundImage(authCodePicture_, platform::Control::StateNormal);
    }
}

void JointLoginViewController::onRefreshAuthCodeSuccessWithEncryptKey(const QString& encryptKey,
                                                                      const QByteArray& picData) {
    // Half an answer is useless: a picture without its key could not be submitted, and a key
    // without its picture could not be read. The previous pair stays.
    if (picData.isEmpty() || encryptKey.isEmpty()) {
        return;
    }
    showCaptchaPicture(encryptKey, picData);
    tableView()->reloadData();
}

// The service's own message comes first, and the fixed text stands in when it is empty. The
// captcha state is untouched, so the user can press the picture again.
void JointLoginViewController::onRefreshAuthCodeFailed(qint32, const QString& errorMessage) {
    RXExtention::showErrorWithStatusDuration(
        errorMessage.isEmpty() ? QString::fromUtf8(kRefreshFailedMessage) : errorMessage, 0);
}

void JointLoginViewController::onRefreshAuthCodeError(const NetError& error) {
    RXExtention::showErrorWithStatusDuration(error.localizedDescription.isEmpty()
                                                 ? QString::fromUtf8(kRefreshFailedMessage)
                                                 : error.localizedDescription,
                                             0);
}

void JointLoginViewController::refreshRequestAuthCodeTooFast(const QString& errorMessage) {
    RXExtention::showErrorWithStatusDuration(
        errorMessage.isEmpty() ? QString::fromUtf8(kRefreshTooFastMessage) : errorMessage, 0);
}

// Sorts a login result by its code: success, account not bound, risky login, then everything else.
// The check page listens to the same notification, so a login completed there closes that page and
// reaches closeAfterLogin() here too.
void JointLoginViewController::loginCallBack(const platform::Notification& notification) {
    const QVariant codeValue = notification.userInfo.value(QLatin1String(kLoginCallbackCodeKey));
    // A missing response becomes an empty map, so the lookups below give empty values and neither
    // a page nor a captcha is offered.
    const QVariantMap response =
        notification.userInfo.value(QLatin1String(kLoginCallbackResponseKey)).toMap();
    if (!codeValue.isValid()) {
        return;
    }
    const qint64 code = codeValue.toLongLong();
    if (code == kLoginCallbackSuccessCode) {
        closeAfterLogin();
    } else if (code == kLoginCallbackUnboundCode) {
        offerCheckUser(response, true);
    } else if (isRiskCode(code)) {
        offerCheckUser(response, false);
    } else {
        // Any remaining code may bring a captcha with it. Without both picture and key, the
        // captcha state stays as it was.
        const QVariant picture = response.value(QLatin1String(kLoginCallbackPicDataKey));
        const QString key = response.value(QLatin1String(kLoginCallbackEncryptKeyKey)).toString();
        if (picture.isValid() && !key.isEmpty()) {
            showCaptchaPicture(key, picture.toByteArray());
        }
    }
    // Reloading rebuilds the captcha row from the state just stored.
    if (tableView()) {
        tableView()->reloadData();
    }
}

// Asks the user whether to open the binding or risk page. The bind flag picks the callback name,
// the title and the question, so the three always match.
void JointLoginViewController::offerCheckUser(const QVariantMap& response, bool bind) {
    const QString jumpUrl = response.value(QLatin1String(kLoginCallbackJumpUrlKey)).toString();
    const QString jumpToken = response.value(QLatin1String(kLoginCallbackJumpTokenKey)).toString();
    // Both parts are needed to build the page address; without them no question is asked.
    if (jumpUrl.isEmpty() || jumpToken.isEmpty()) {
        return;
    }
    const QString address = JointCheckUserViewController::pageAddress(
        jumpUrl, UserManager::sharedUserManager().customInfo().appID(), jumpToken,
        bind ? JointCheckUserViewController::PageKind::Binding
             : JointCheckUserViewController::PageKind::Risk);
    // pageAddress() refuses a jump address outside the login service's host, so the user is not
    // asked about a page that could not be opened.
    if (address.isEmpty()) {
        return;
    }
    const QString title = QString::fromUtf8(bind ? JointCheckUserViewController::kBindingTitle
                                                 : JointCheckUserViewController::kRiskTitle);
    // The question can stay up after this screen has gone, so the block checks a QPointer and
    // carries its own copies of the address and title.
    QPointer<JointLoginViewController> self(this);
    QVBaseToastView::toastViewOptionWithTitle(
        QString::fromUtf8(bind ? kBindQuestion : kRiskQuestion),
        QVToastButtonItem{QString::fromUtf8(kCancelTitle), {}},
        QVToastButtonItem{QString::fromUtf8(kConfirmTitle),
                          [self, address, title] {
                              if (!self) {
                                  return;
                              }
                              // loginUser_ is read when the user confirms, not when the question
                              // appears, so the page gets the values held at that moment.
                              std::unique_ptr<platform::ViewController> page =
                                  AccountScreenFactory::account().makeJointCheckUserViewController(
                                      self->loginUser_, address);
                              if (page) {
                                  // Set before the page opens, because the page builds its
                                  // analytics name from the title as it appears.
                                  page->setTitle(title);
                              }
                              // Repeats the user and address given to the factory, so
                              // openCheckUser() has them even when page is null.
                              QVariantMap details{
                                  {QLatin1String(kCheckUserLoginUserKey),
                                   QVariant::fromValue(self->loginUser_)},
                                  {QLatin1String(kCheckUserBaseLoadUrlKey), address}};
                              self->openCheckUser(std::move(page), details);
                          }})
        ->show();
}
