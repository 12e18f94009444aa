#pragma once
// What the two login screens share: the account and password rows in a table, the login
// button and the forgotten-password link in the footer, the password visibility toggle, the
// register and forgotten-password entries, the cancel that tells the roots, and the pushed-out
// mode of a screen embedded in a tablet pane (no cancel, card rows, wider margins, register
// and verification asked of the root by notification). Each screen adds its own login.
// Main thread only.

#include "src/account/QVUserModel.h"
#include "src/app/ModalVC.h"

#include "platform/components/RichTextLabel.h"
#include "platform/views/Image.h"
#include "platform/views/TextField.h"

#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <QtCore/QPointer>

#include <memory>

namespace platform {
struct Notification;
} // namespace platform

class LoginFormViewController : public ModalVC,
                                public platform::TextFieldDelegate,
                                public platform::RichTextLabelDelegate {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "登录";
    static constexpr char kCancelTitle[] = "取消";
    static constexpr char kRegisterTitle[] = "注册";
    static constexpr char kLoginTitle[] = "登   录";
    static constexpr char kResetPwdText[] = "密码忘记了？";
    static constexpr char kResetPwdLinkKey[] = "resetPwd";
    static constexpr char kHeaderRowText[] = "使用Quiva账号登录";
    static constexpr char kAccountLabel[] = "账号";
    static constexpr char kAccountPlaceholder[] = "输入用户名/邮箱/手机号";
    static constexpr char kPasswordLabel[] = "密码";
    static constexpr char kPasswordPlaceholder[] = "输入密码";
    static constexpr char kHiddenImage[] = "Icon_Decipher";
    static constexpr char kShownImage[] = "Icon_Decipher_HL";
    static constexpr char kPageName[] = "账户登录_iOS";
    static constexpr char kCellIdentifierFormat[] = "CustomSeperatorLineCell+%1";
    static constexpr char kMessageTitle[] = "提示";
    static constexpr char kMessageButton[] = "好";
    static constexpr char kMissingPasswordMessage[] = "请输入账号和密码！";
    static constexpr char kSuccessMessage[] = "登录成功";
    static constexpr int kBackgroundGrey = 242;
    static constexpr qreal kFooterHeight = 120;
    static constexpr qreal kLinkHeight = 42;
    // Row positions of a pushed-out card.
    static constexpr int kCardTop = 0;
    static constexpr int kCardFirst = 1;
    static constexpr int kCardMiddle = 2;
    static constexpr int kCardLast = 4;

    explicit LoginFormViewController(QObject* parent = nullptr);
    ~LoginFormViewController() override;

    bool isPushOut() const { return isPushOut_; }
    void setIsPushOut(bool pushOut) { isPushOut_ = pushOut; }

    platform::TableView* tableView() const { return tableView_; }
    platform::TextField* tf_account() const { return tf_account_; }
    platform::TextField* tf_pwd() const { return tf_pwd_; }
    platform::Button* loginButton() const { return loginButton_; }
    platform::Button* eyesButton() const { return eyesButton_; }
    platform::ImageView* eyesImageView() const { return eyesImageView_; }
    platform::RichTextLabel* resetPwdAttributedLabel() const { return resetPwdAttributedLabel_; }
    const QVUserModel& loginUser() const { return loginUser_; }
    QString account() const { return account_; }
    QString pwd() const { return pwd_; }

    // A login screen of class T with the last account filled in, in pushed-out mode or not.
    template <class T>
    static std::unique_ptr<platform::ViewController> makeWithLastAccount(bool pushOut) {
        auto screen = std::make_unique<T>();
        screen->setIsPushOut(pushOut);
        screen->loadLastUserAccountName();
        return screen;
    }

    // Presets the account with the current account's name, or its pin when the name is empty.
    void loadLastUserAccountName();

    void dismiss() override;
    virtual void loginAccount() = 0;
    void openRegister();
    void resetPwd();
    void changePasswordShowType(platform::Button* sender);

    // ---- Table ----
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    void scrollViewDidScroll(platform::ScrollView* scrollView) override;

    bool textFieldShouldReturn(platform::TextField* textField) override;
    void attributedLabelDidSelectLinkWithAddress(platform::RichTextLabel* label,
                                                 const QVariantMap& addressComponents) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Whether the captcha row follows the password row.
    virtual bool hasCaptchaRow() const { return false; }
    // The cell of a row after the password row.
    virtual platform::TableViewCell* extraCell(int row, const QString& identifier);
    // Adds the screen's own views to the footer once the login button and the link are in.
    virtual void buildFooterExtras(platform::View& footer);
    // Where the forgotten-password link goes under the login button.
    virtual void placeResetPwdLink(platform::View& footer) = 0;

    // The right edge of the screen's view, from which the row accessories are placed.
    qreal rightEdge() const;
    bool isPad() const;
    // Ends editing and captures the fields into account() and pwd().
    void captureFields();
    // The UI kit dialog titled "提示" with `message` and "好".
    static void showMessage(const QString& message);
    // Shows a verification page: pushed here, or asked of the root in pushed-out mode with
    // `details` as the notification's user info.
    void openCheckUser(std::unique_ptr<platform::ViewController> page, QVariantMap details);
    // Closes after a good login, without the cancel notification.
    void closeAfterLogin();
    // The text field of an input row, with the screen as its delegate.
    platform::TableViewCell* inputCell(const QString& identifier, const QString& label,
                                       const QString& placeholder,
                                       platform::TextField::KeyboardType keyboard,
                                       platform::TextField::ReturnKeyType returnKey,
                                       const QString& text, QPointer<platform::TextField>& field);
    // The separator or card look of a row.
    void styleRow(platform::TableViewCell* cell, int row) const;

    QVUserModel loginUser_;
    QString account_;
    QString pwd_;

private:
    void buildFooter();
    // "Icon_Decipher" while the password is hidden, else "Icon_Decipher_HL" in the theme colour.
    platform::Image eyesImage() const;
    void onTextDidChange(const platform::Notification& notification);

    bool isPushOut_ = false;
    QPointer<platform::TableView> tableView_;
    QPointer<platform::TextField> tf_account_;
    QPointer<platform::TextField> tf_pwd_;
    QPointer<platform::Button> loginButton_;
    QPointer<platform::Button> eyesButton_;
    QPointer<platform::ImageView> eyesImageView_;
    QPointer<platform::RichTextLabel> resetPwdAttributedLabel_;
    bool iconShowsHidden_ = true;
};
