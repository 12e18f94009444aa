#pragma once
// The feedback form: a feedback type from a fixed list, a text of 5 to 1000 characters and a
// phone or QQ number (at least one). The input is checked in the app (nothing invalid is
// sent) and sent enciphered through the gateway's "feedback" call. On a phone the form pops
// itself a second after a successful send; on a tablet (where it lives in the settings' detail
// column) it empties itself. A failed send keeps everything typed. Main thread.

#include "src/net/WithRXRequestTableViewController.h"

#include "platform/views/PopoverPresentationController.h"
#include "platform/views/TextField.h"
#include "platform/views/TextView.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

namespace platform {
class Button;
struct Notification;
} // namespace platform

class FeedBackVC : public WithRXRequestTableViewController,
                   public platform::TextFieldDelegate,
                   public platform::TextViewDelegate,
                   public platform::PopoverPresentationControllerDelegate {
    Q_OBJECT

public:
    static constexpr char kTitleKey[] = "Feedback";
    static constexpr char kSubmitTitle[] = "提交";
    static constexpr char kTypeTitle[] = "反馈类型";
    static constexpr char kContactTitle[] = "联系方式(至少填写一项)";
    static constexpr char kPhonePlaceholder[] = "手机号码";
    static constexpr char kQQPlaceholder[] = "QQ号码";
    static constexpr char kContentHint[] =
        "长度在5-1000字之间\n请写下您的宝贵意见，我们会努力改进。";
    static constexpr char kSelectedTypeKey[] = "user has selected type for feedBack";

    static constexpr char kTypeCellIdentifier[] = "feedBackTypeCell";
    static constexpr char kContentCellIdentifier[] = "feedBackContentCell";
    static constexpr char kTitleCellIdentifier[] = "iBTitleCell";
    static constexpr char kContactCellIdentifier[] = "feedBackContactCell";

    // Messages, by cause.
    static constexpr char kMaxLengthReached[] = "已达到最大字数限制";
    static constexpr char kEmptyContent[] = "反馈内容不能为空";
    static constexpr char kBadContentLength[] = "反馈内容长度在5-1000字之间";
    static constexpr char kNoContact[] = "联系方式至少填写一项";
    static constexpr char kBadQQ[] = "QQ号码格式不正确";
    static constexpr char kBadPhone[] = "手机号码格式不正确";
    static constexpr char kSubmitting[] = "正在提交……";
    static constexpr char kSubmitFailed[] = "提交失败";

    static constexpr char kQQPattern[] = "^[1-9][0-9]{5,14}$";
    static constexpr char kPhonePattern[] = "^(13|15|17|18)[0-9]{9}$";
    static constexpr char kPhoneCharactersPattern[] = "^[0-9\\-()（）]{7,18}$";

    // The message sent.
    static constexpr char kFeedbackFunction[] = "feedback";
    static constexpr char kPartnerKey[] = "partner";
    static constexpr char kPartner[] = "0";
    static constexpr char kQTypeKey[] = "qtype";
    static constexpr char kMemoKey[] = "memo";
    static constexpr char kMobileKey[] = "mobile";
    static constexpr char kQQKey[] = "qq";

    // Usage tracking.
    static constexpr char kPageName[] = "我_意见反馈_iOS";
    static constexpr char kEventCategory[] = "个人中心";
    static constexpr char kEventLabel[] = "个人中心_意见反馈_提交_PV";

    // The element tags.
    enum Tag { ContentTag = 1002, PhoneTag = 1003, QQTag = 1004 };

    static constexpr int kMinLength = 5;
    static constexpr int kMaxLength = 1000;
    static constexpr qreal kSectionGap = 32;
    static constexpr qreal kTypeRowHeight = 44;
    static constexpr qreal kContentRowHeight = 110;
    static constexpr qreal kTitleRowHeight = 52;
    static constexpr qreal kPhoneContactRowHeight = 44;
    static constexpr qreal kPadContactRowHeight = 48;
    static constexpr qreal kContentTop = 14;
    static constexpr qreal kContentHeight = 82;
    static constexpr qreal kPhoneContentInset = 16;
    static constexpr qreal kPadContentInset = 56;
    static constexpr qreal kPopoverWidth = 300;
    static constexpr qreal kPopoverHeight = 360;
    static constexpr int kPageGrey = 242;
    static constexpr int kTextGrey = 51;
    static constexpr int kHintGrey = 165;
    static constexpr qreal kSubmitFontSize = 16;
    static constexpr qreal kContentFontSize = 16;
    static constexpr double kCaretScrollSeconds = 0.2;
    // After a successful send the phone's form stays this long before it pops.
    static constexpr qint64 kCloseDelayMs = 1000;
    static constexpr double kFailureSeconds = 1.0;

    // The types in the list's order; a type's code is its place ("0" to "5").
    static QStringList feedBackTypes();
    // The code of a type text; "0" for an unknown text.
    static QString codeOfType(const QString& type);

    explicit FeedBackVC(platform::TableView::Style style = platform::TableView::Style::Plain,
                        QObject* parent = nullptr);
    ~FeedBackVC() override;

    // ---- Fields ----
    QString feedBackType() const { return feedBackType_; }
    void setFeedBackType(const QString& type) { feedBackType_ = type; }
    QString feedBackContent() const { return feedBackContent_; }
    void setFeedBackContent(const QString& content) { feedBackContent_ = content; }
    QString feedBackPhoneNumber() const { return feedBackPhoneNumber_; }
    void setFeedBackPhoneNumber(const QString& number) { feedBackPhoneNumber_ = number; }
    QString feedBackQqNumber() const { return feedBackQqNumber_; }
    void setFeedBackQqNumber(const QString& number) { feedBackQqNumber_ = number; }
    platform::Button* submitBtn() const { return submitBtn_; }
    // The open type list on a tablet; none otherwise.
    platform::ViewController* curPopover() const { return curPopover_; }

    // The content box, and the contact fields while their rows are on screen.
    platform::TextView* contentView() const { return contentView_; }
    platform::TextField* phoneField() const;
    platform::TextField* qqField() const;

    // ---- Operations ----
    void setupTopBar();
    // The stored type text (storing "功能意见" when none is stored); sets feedBackType to its
    // code.
    QString getSelectedType();
    void submitFeedback();
    void chahgeSubmitBtnColor();
    void onTextDidChange(const platform::Notification& notification);
    void onBackBtnPressed();
    // Opens the type list (a tablet's popover closes instead when one is open).
    void chooseType();

    // ---- Table ----
    int numberOfSections(platform::TableView* tableView) override;
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForHeader(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;
    void scrollViewDidScroll(platform::ScrollView* scrollView) override;

    // ---- Text fields and the content box ----
    bool textFieldShouldReturn(platform::TextField* textField) override;
    bool textViewShouldChangeTextInRange(platform::TextView* textView,
                                         const platform::TextRange& range,
                                         const QString& text) override;
    bool textViewShouldBeginEditing(platform::TextView* textView) override;
    bool textViewShouldEndEditing(platform::TextView* textView) override;
    void textViewDidChange(platform::TextView* textView) override;

    // ---- The tablet's popover ----
    void popoverPresentationControllerDidDismissPopover(
        platform::PopoverPresentationController* popover) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void showHint(bool show);
    void sendFeedback();
    void clearForm();
    void closeTypeList();
    void cutContentIfTooLong(platform::TextView* textView);

    QString feedBackType_;
    QString feedBackContent_;
    QString feedBackPhoneNumber_;
    QString feedBackQqNumber_;
    QPointer<platform::Button> submitBtn_;
    QPointer<platform::ViewController> curPopover_;
    QPointer<platform::TextView> contentView_;
    // The contact fields as typed (the numbers above have their blanks removed), so that a
    // reused row shows its own text again.
    QString typedPhone_;
    QString typedQQ_;
    bool showingHint_ = true;
    bool observing_ = false;
};
