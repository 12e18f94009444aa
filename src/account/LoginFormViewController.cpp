/*
 * Runs a table-based login form up to the point where a subclass sends the login. Account and
 * password text starts in account_ and pwd_, is copied into the fields as rows are built, and
 * comes back through captureFields() when a login begins. The login button and the password
 * field's return key both lead to the virtual loginAccount(). Subclasses then finish through
 * closeAfterLogin() or openCheckUser(). isPushOut_ steers layout and navigation throughout, so it
 * has to be set before the view loads.
 */
#include "src/account/LoginFormViewController.h"

#include "src/account/AccountFormStyle.h"
#include "src/account/AccountScreenFactory.h"
#include "src/account/LoginScreenNotifications.h"
#include "src/account/RegisterVerifyPhoneViewController.h"
#include "src/account/UserManager.h"
#include "src/app/AppManager.h"
#include "src/controller/bookshelf/read/ReaderManager.h"
#include "src/ui/CustomSeperatorLineCell.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/QVBaseToastView.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/ui/RXExtention.h"
#include "src/ui/RXSimpleInputCell.h"
#include "src/ui/Tint.h"
#include "src/ui/TitleCell.h"
#include "src/util/QEBConstants.h"

#include "platform/components/ConstraintMaker.h"
#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TableView.h"
#include "platform/views/Window.h"

#include "src/account/AccountFormView.h"

namespace {

constexpr qreal kIconSide = 24;
constexpr qreal kEyeButtonWidth = 60;
constexpr qreal kEyeButtonLead = 16;
constexpr qreal kLinkFontSize = 12;
constexpr int kLinkGrey = 165;

} // namespace

LoginFormViewController::LoginFormViewController(QObject* parent)
    : ModalVC(parent) {
    setHidesBottomBarWhenPushed(true);
    // Undoes the tablet progress offset that dismiss() leaves behind, so progress shown while this
    // screen is up starts from the default position.
    if (isPad()) {
        platform::ProgressHud::resetDefaultOffsetFromCenter();
    }
    setTitle(QString::fromUtf8(kTitle));
}

LoginFormViewController::~LoginFormViewController() = default;

// The picture follows iconShowsHidden_ rather than the field, so callers update that flag before
// asking for the image.
platform::Image LoginFormViewController::eyesImage() const {
    return iconShowsHidden_
               ? platform::Image::named(QLatin1String(kHiddenImage))
               : Tint::imageWithTintColor(platform::Image::named(QLatin1String(kShownImage)),
                                          QEBConstants::themeMainColor());
}

bool LoginFormViewController::isPad() const {
    return platform::DeviceProfile::current().isPad();
}

void LoginFormViewController::loadLastUserAccountName() {
    // With no current user, account_ keeps its value. Otherwise it must be filled before the
    // account row is built, since cellForRow() copies it into the new field and nothing here
    // pushes later changes into an existing one.
    const std::shared_ptr<QVUserModel> user = UserManager::sharedUserManager().currentLoginUser();
    if (!user) {
        return;
    }
    account_ = user->userName().isEmpty() ? user->userPin() : user->userName();
}

void LoginFormViewController::viewDidLoad() {
    ModalVC::viewDidLoad();
    platform::Application& application = platform::Application::shared();
    // A hidden status bar is brought back for the form; dismiss() hides it again on a phone when a
    // book is still being read.
    if (application.isStatusBarHidden()) {
        application.setStatusBarHidden(false);
    }
    const QColor grey(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey);
    view()->setBackgroundColor(grey);
    tableView_ = new platform::TableView(view()->bounds(), platform::TableView::Style::Plain);
    tableView_->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    tableView_->setBackgroundColor(grey);
    tableView_->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    view()->addSubview(tableView_);

    QPointer<LoginFormViewController> self(this);
    navigationItem()->setLeftBarButtonItem(new NaviBarItem(
        this,
        [self](auto*, auto*) {
            if (self) {
                self->dismiss();
            }
        },
        QString::fromUtf8(kCancelTitle), QString()));
    // The register button goes in only when the right side is empty, so items set before the view
    // loaded are kept.
    if (navigationItem()->rightBarButtonItems().empty()) {
        navigationItem()->setRightBarButtonItem(new NaviBarItem(
            this,
            [self](auto*, auto*) {
                if (self) {
                    self->openRegister();
                }
            },
            QString::fromUtf8(kRegisterTitle), QString()));
    }
    buildFooter();

    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // A change of the server's login type while the form is open takes the same path as cancel,
    // including the cancel notification.
    center.addObserver(
        QLatin1String(QVMsgServerLoginTypeChange), nullptr,
        [this](const platform::Notification&) { dismiss(); }, this);
    center.addObserver(
        QLatin1String(platform::TextField::kTextDidChangeNotification), nullptr,
        [this](const platform::Notification& n) { onTextDidChange(n); }, this);
}

// Order matters here: the login button joins the footer before its constraints refer to the
// superview, and both button and link exist before placeResetPwdLink() and buildFooterExtras()
// run, because overrides position views against them. The finished footer is handed to the table
// last.
void LoginFormViewController::buildFooter() {
    // An existing footer is kept, so a second call cannot add a second button and link.
    if (tableView_->tableFooterView()) {
        return;
    }
    auto* footer = new AccountFormView(QRectF(0, 0, tableView_->bounds().width(), kFooterHeight));
    loginButton_ =
        AccountFormStyle::submitButton(QString::fromUtf8(kLoginTitle), isPad() ? 18 : 16);
    loginButton_->setContentHorizontalAlignment(
        platform::Control::ContentHorizontalAlignment::Center);
    loginButton_->addTarget(this, &LoginFormViewController::loginAccount,
                            platform::Control::TouchUpInside);
    footer->addSubview(loginButton_);
    // The margin is read once, while the footer is built; changing isPushOut_ afterwards does not
    // move the button.
    const qreal inset = isPushOut_ ? 32 : 16;
    platform::ConstraintMaker::makeConstraints(*loginButton_,
                                               [inset](platform::ConstraintMaker& make) {
                                                   // The button covers 8 to 52 of the footer's 120
                                                   // points, leaving 68 below it for the link and a
                                                   // subclass's extras.
                                                   make.centerX().equalToSuperview();
                                                   make.top().equalToSuperview().offset(8);
                                                   make.left().equalToSuperview().offset(inset);
                                                   make.right().equalToSuperview().offset(-inset);
                                                   make.height().equalTo(44);
                                               });

    const QString text = QString::fromUtf8(kResetPwdText);
    resetPwdAttributedLabel_ = new platform::RichTextLabel;
    resetPwdAttributedLabel_->setFont(platform::systemFont(kLinkFontSize));
    resetPwdAttributedLabel_->setTextColor(QColor(kLinkGrey, kLinkGrey, kLinkGrey));
    resetPwdAttributedLabel_->setText(text);
    platform::RichTextAttributes link;
    link.foregroundColor = QEBConstants::themeMainColor();
    link.underline = false;
    resetPwdAttributedLabel_->setLinkAttributes(link);
    resetPwdAttributedLabel_->setActiveLinkAttributes(link);
    // The link range spans the whole text, so a tap anywhere on the words counts. The address
    // carries kResetPwdLinkKey, which is what attributedLabelDidSelectLinkWithAddress() looks for;
    // the value "1" is not read.
    resetPwdAttributedLabel_->addLinkToAddress(
        {{QLatin1String(kResetPwdLinkKey), QStringLiteral("1")}},
        platform::TextRange{0, text.size()});
    resetPwdAttributedLabel_->setUserInteractionEnabled(true);
    resetPwdAttributedLabel_->setDelegate(this);
    footer->addSubview(resetPwdAttributedLabel_);
    placeResetPwdLink(*footer);
    buildFooterExtras(*footer);
    tableView_->setTableFooterView(footer);
}

void LoginFormViewController::buildFooterExtras(platform::View&) {}

void LoginFormViewController::viewDidLayoutSubviews() {
    ModalVC::viewDidLayoutSubviews();
    platform::View* footer = tableView_ ? tableView_->tableFooterView() : nullptr;
    // Equal widths end the method early. This keeps the footer assignment below from repeating on
    // each layout pass, as assigning a footer can itself trigger layout.
    if (!footer || footer->frame().width() == tableView_->bounds().width()) {
        return;
    }
    footer->setFrame(QRectF(0, 0, tableView_->bounds().width(), kFooterHeight));
    // The footer is assigned again after its frame changes so that the table takes up the new
    // size; changing the frame alone may not be noticed.
    tableView_->setTableFooterView(footer);
    footer->layoutIfNeeded();
}

void LoginFormViewController::viewWillAppear(bool animated) {
    ModalVC::viewWillAppear(animated);
    // viewDidLoad() installs the cancel button in either mode, so the embedded screen removes it
    // here, after loading and before it is seen.
    if (isPushOut_) {
        navigationItem()->setLeftBarButtonItem(nullptr);
    }
}

void LoginFormViewController::viewDidAppear(bool animated) {
    ModalVC::viewDidAppear(animated);
    tableView_->setFrame(view()->bounds());
    platform::AnalyticsClient::pageViews().beginLogPageView(QString::fromUtf8(kPageName));
}

void LoginFormViewController::viewDidDisappear(bool animated) {
    ModalVC::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(QString::fromUtf8(kPageName));
}

qreal LoginFormViewController::rightEdge() const {
    return const_cast<LoginFormViewController*>(this)->view()->frame().right();
}

int LoginFormViewController::numberOfRows(platform::TableView*, int) {
    // Title, account and password make three rows; the captcha row, when present, is row 3 and is
    // supplied by extraCell().
    return hasCaptchaRow() ? 4 : 3;
}

std::optional<qreal> LoginFormViewController::heightForRow(platform::TableView*,
                                                           const platform::IndexPath& indexPath) {
    if (indexPath.row() == 0) {
        return isPad() ? 80 : 52;
    }
    return isPad() ? 48 : 44;
}

void LoginFormViewController::styleRow(platform::TableViewCell* cell, int row) const {
    // Cells of another class are left unstyled, which lets extraCell() return a cell with its own
    // look.
    auto* line = qobject_cast<CustomSeperatorLineCell*>(cell);
    if (!line) {
        return;
    }
    const bool passwordIsLast = !hasCaptchaRow();
    if (isPushOut_) {
        line->setCsStyle(true);
        // The table is indexed by row. Without a captcha, row 2 closes the card with kCardLast;
        // with one, row 2 becomes kCardMiddle and row 3 closes it. qBound keeps an unexpected row
        // inside the four entries.
        const int positions[] = {kCardTop, kCardFirst, passwordIsLast ? kCardLast : kCardMiddle,
                                 kCardLast};
        line->setCellPosition(positions[qBound(0, row, 3)]);
        return;
    }
    // Lines between input rows are inset by 16 at both ends, while the title row and the last
    // input row get full-width lines. With a captcha, rows 1 and 2 are inset and row 3 is not;
    // without it, just row 1 is.
    const qreal inset = (row == 1 || (row == 2 && !passwordIsLast)) ? 16 : 0;
    line->setSeparatorLineInset(inset);
    line->setSeparatorLineTailInset(inset);
}

platform::TableViewCell* LoginFormViewController::inputCell(
    const QString& identifier, const QString& label, const QString& placeholder,
    platform::TextField::KeyboardType keyboard, platform::TextField::ReturnKeyType returnKey,
    const QString& text, QPointer<platform::TextField>& field) {
    auto* cell = new RXSimpleInputCell(platform::TableViewCell::CellStyle::Subtitle, identifier);
    cell->textLabel()->setText(label);
    // The caller's pointer is redirected to the newest field, so after a reload tf_account_ and
    // tf_pwd_ refer to the rows built last. Being QPointers, they turn null if the field is
    // destroyed.
    field = cell->inputView();
    field->setPlaceholder(placeholder);
    field->setKeyboardType(keyboard);
    field->setReturnKeyType(returnKey);
    field->setText(text);
    field->setDelegate(this);
    return cell;
}

platform::TableViewCell* LoginFormViewController::cellForRow(platform::TableView*,
                                                             const platform::IndexPath& indexPath) {
    const int row = indexPath.row();
    // The number encodes section and row: section 0, row 2 gives 202. Cells are created afresh on
    // each call rather than dequeued, so no state carries over from an older row.
    const QString identifier =
        QString::fromLatin1(kCellIdentifierFormat).arg(200 + 10 * indexPath.section() + row);
    platform::TableViewCell* cell = nullptr;
    if (row == 0) {
        cell = new TitleCell(platform::TableViewCell::CellStyle::Subtitle, identifier);
        cell->textLabel()->setText(QString::fromUtf8(kHeaderRowText));
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
        cell->setUserInteractionEnabled(false);
    } else if (row == 1) {
        cell = inputCell(identifier, QString::fromUtf8(kAccountLabel),
                         QString::fromUtf8(kAccountPlaceholder),
                         platform::TextField::KeyboardType::EmailAddress,
                         platform::TextField::ReturnKeyType::Next, account_, tf_account_);
    } else if (row == 2) {
        cell = inputCell(identifier, QString::fromUtf8(kPasswordLabel),
                         QString::fromUtf8(kPasswordPlaceholder),
                         platform::TextField::KeyboardType::ASCIICapable,
                         platform::TextField::ReturnKeyType::Done, pwd_, tf_pwd_);
        // A rebuilt password row takes its masking from iconShowsHidden_, so the user's choice
        // survives a reload.
        tf_pwd_->setSecureTextEntry(iconShowsHidden_);
        // The icon and its button belong to the newest password row; a row the table drops
        // takes its own with it.
        const qreal height = heightForRow(tableView_, indexPath).value_or(44);
        // On a phone with a right edge of 375 the icon starts at 335 and, in a 44-point row, sits
        // 10 from the top. The button starts 16 further left at 319 and is 60 wide, giving a
        // larger touch area around the 24-point icon.
        const qreal iconX = rightEdge() - (isPad() ? (isPushOut_ ? 80 : 44) : 40);
        eyesImageView_ = new platform::ImageView(eyesImage());
        eyesImageView_->setUserInteractionEnabled(true);
        eyesButton_ = new platform::Button(platform::Button::Type::Custom);
        eyesButton_->addTarget(this, &LoginFormViewController::changePasswordShowType,
                               platform::Control::TouchUpInside);
        eyesImageView_->setFrame(QRectF(iconX, (height - kIconSide) / 2, kIconSide, kIconSide));
        eyesButton_->setFrame(QRectF(iconX - kEyeButtonLead, 0, kEyeButtonWidth, height));
        cell->addSubview(eyesImageView_);
        // Added after the icon so that the button lies on top and receives the touches.
        cell->addSubview(eyesButton_);
    } else {
        cell = extraCell(row, identifier);
    }
    styleRow(cell, row);
    return cell;
}

platform::TableViewCell* LoginFormViewController::extraCell(int, const QString& identifier) {
    return new CustomSeperatorLineCell(platform::TableViewCell::CellStyle::Subtitle, identifier);
}

void LoginFormViewController::onTextDidChange(const platform::Notification&) {
    if (loginButton_) {
        // Both fields are checked whichever one changed. A row that has not been built yet counts
        // as empty and keeps the button disabled.
        loginButton_->setEnabled(tf_pwd_ && tf_pwd_->hasText() && tf_account_ &&
                                 tf_account_->hasText());
    }
}

bool LoginFormViewController::textFieldShouldReturn(platform::TextField* textField) {
    const bool hasText = textField->hasText();
    // An empty field refuses the return key, so focus does not move on and no login starts.
    if (!hasText) {
        return false;
    }
    if (textField == tf_account_ && tf_pwd_) {
        tf_pwd_->becomeFirstResponder();
    } else if (textField == tf_pwd_ && tf_account_ && tf_account_->hasText()) {
        // This path needs text in both fields, matching the rule that enables the login button.
        loginAccount();
    }
    return hasText;
}

void LoginFormViewController::changePasswordShowType(platform::Button*) {
    // The new state is derived from the field itself: a masked field gives false, which selects
    // the highlighted icon and unmasks the text. With no field the result is true, the masked
    // state. The flag is set first because eyesImage() and the masking below both read it.
    iconShowsHidden_ = !(tf_pwd_ && tf_pwd_->isSecureTextEntry());
    if (eyesImageView_) {
        eyesImageView_->setImage(eyesImage());
    }
    if (tf_pwd_) {
        tf_pwd_->setSecureTextEntry(iconShowsHidden_);
    }
}

void LoginFormViewController::scrollViewDidScroll(platform::ScrollView*) {
    if (platform::Window* window = platform::Application::shared().keyWindow()) {
        // Scrolling closes the keyboard for whichever field in the key window has focus.
        window->endEditing(true);
    }
}

void LoginFormViewController::attributedLabelDidSelectLinkWithAddress(
    platform::RichTextLabel*, const QVariantMap& addressComponents) {
    if (addressComponents.contains(QLatin1String(kResetPwdLinkKey))) {
        resetPwd();
    }
}

void LoginFormViewController::captureFields() {
    // Editing ends before the texts are read, so changes a field makes on losing focus are
    // included. A field that no longer exists yields an empty string, replacing any earlier value.
    if (platform::Window* window = platform::Application::shared().keyWindow()) {
        window->endEditing(true);
    }
    account_ = tf_account_ ? tf_account_->text() : QString();
    pwd_ = tf_pwd_ ? tf_pwd_->text() : QString();
}

void LoginFormViewController::showMessage(const QString& message) {
    QVBaseToastView::toastViewOptionWithTitle(
        QString::fromUtf8(kMessageTitle), message,
        QVToastButtonItem{QString::fromUtf8(kMessageButton), {}})
        ->show();
}

void LoginFormViewController::openCheckUser(std::unique_ptr<platform::ViewController> page,
                                            QVariantMap details) {
    // In pushed-out mode the page is not used: it is destroyed on return, and the receiver has to
    // work from `details` alone. Otherwise release() passes the page to the navigation controller,
    // and happens only once both are known to exist.
    if (isPushOut_) {
        platform::NotificationCenter::defaultCenter().post(QLatin1String(QVMSGUserModal_checkUser),
                                                           this, details);
        return;
    }
    platform::NavigationController* navigation = navigationController();
    if (page && navigation) {
        navigation->pushViewController(page.release(), true);
    }
}

void LoginFormViewController::closeAfterLogin() {
    RXExtention::showSuccessWithStatusDuration(QString::fromUtf8(kSuccessMessage), 0);
    // The embedded screen shows the success message and stays put. The other mode closes directly
    // instead of through dismiss(), which would report a cancelled login.
    if (isPushOut_) {
        return;
    }
    dismissViewControllerAnimated(true);
}

void LoginFormViewController::openRegister() {
    platform::NavigationController* navigation = navigationController();
    if (navigation) {
        const std::vector<platform::ViewController*> stack = navigation->viewControllers();
        // When registration lies directly beneath this screen, as in a stack ending registration,
        // login, going back reuses it instead of piling up another copy. This check comes before
        // the pushed-out branch, so it applies in both modes.
        if (stack.size() >= 2 &&
            qobject_cast<RegisterVerifyPhoneViewController*>(stack[stack.size() - 2])) {
            navigation->popViewControllerAnimated(true);
            return;
        }
    }
    if (isPushOut_) {
        platform::NotificationCenter::defaultCenter().post(QLatin1String(QVMSGUserModal_Register));
        return;
    }
    if (navigation) {
        navigation->pushViewController(new RegisterVerifyPhoneViewController, true);
    }
}

void LoginFormViewController::resetPwd() {
    platform::NavigationController* navigation = navigationController();
    // Unlike registration, this has no pushed-out branch; the page is pushed on the screen's own
    // navigation controller in both modes. Without a controller, or when the factory returns no
    // page, nothing happens.
    std::unique_ptr<platform::ViewController> page =
        AccountScreenFactory::account().makeResetPwdViewController();
    if (navigation && page) {
        navigation->pushViewController(page.release(), true);
    }
}

void LoginFormViewController::dismiss() {
    // The cancel notification goes out before the base class closes the screen, so observers run
    // while it is still up.
    if (isPad()) {
        platform::NotificationCenter::defaultCenter().post(QLatin1String(QVMSGCANCELLOGINFORIPAD));
    } else {
        if (ReaderManager::sharedManager().isReading()) {
            platform::Application::shared().setStatusBarHidden(true);
        }
        platform::NotificationCenter::defaultCenter().post(
            QLatin1String(QVMSGCANCELLOGINFORiPhone));
    }
    ModalVC::dismiss();
    if (isPad()) {
        const qreal width = platform::DeviceProfile::current().screenSize().width();
        const qreal height = view()->bounds().height();
        // Shifts the tablet's default progress position once the form is gone. For a screen 1024
        // wide and a view 700 high the offset is 960 * 0.6 * 0.41 = 236.16 to the right and 0.05 *
        // 744 = 37.2 upwards. The next login form's constructor resets it.
        platform::ProgressHud::setDefaultOffsetFromCenter(
            QPointF((width - 64) * 0.6 * 0.41, -0.05 * (height + 44)));
    }
}
