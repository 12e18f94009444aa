#pragma once
// The missing-book form the store search offers when it finds nothing: the title (required,
// filled with the search text), the author and the publisher, and a mobile or QQ number (at
// least one). "提交" is enabled once the title and a contact are there; the input is checked
// and sent as a feedback message of its own type ("qtype" "6") over the enciphered gateway.
// A failed send keeps everything typed. Main thread.

#include "src/app/ModalVC.h"

#include "platform/views/BarButtonItem.h"
#include "platform/views/TableView.h"
#include "platform/views/TextField.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <map>

namespace platform {
struct Notification;
} // namespace platform

class LackBookRegistrationVC : public ModalVC, public platform::TextFieldDelegate {
    Q_OBJECT
    Q_PROPERTY(QString keyword READ keyword)

public:
    static constexpr char kTitle[] = "缺书登记";
    static constexpr char kSubmitTitle[] = "提交";
    static constexpr char kBookNamePlaceholder[] = "书名(必填)";
    static constexpr char kAuthorPlaceholder[] = "作者(选填)";
    static constexpr char kPublisherPlaceholder[] = "出版社(选填)";
    static constexpr char kContactTitle[] = "联系方式(至少填写一项)";
    static constexpr char kPhonePlaceholder[] = "手机号码";
    static constexpr char kQQPlaceholder[] = "QQ号码";
    static constexpr char kFieldCellIdentifier[] = "lackBookRegistCell";
    static constexpr char kTitleCellIdentifier[] = "iBTitleCell";

    // Messages, by cause.
    static constexpr char kReturnWithoutBookName[] = "图书名不能为空";
    static constexpr char kNoContact[] = "联系方式至少填写一项";
    static constexpr char kNoBookName[] = "书名不能为空";
    static constexpr char kBadQQ[] = "QQ号码格式不正确";
    static constexpr char kBadPhone[] = "手机号码格式不正确";
    static constexpr char kSubmitting[] = "正在提交……";
    static constexpr char kSubmitFailed[] = "提交失败";

    static constexpr char kQQPattern[] = "^[1-9][0-9]{5,14}$";
    static constexpr char kPhonePattern[] = "^(13|15|17|18)[0-9]{9}$";

    // The message: the settings' feedback call with the form's own type.
    static constexpr char kFeedbackFunction[] = "feedback";
    static constexpr char kPartnerKey[] = "partner";
    static constexpr char kPartner[] = "0";
    static constexpr char kQTypeKey[] = "qtype";
    static constexpr char kQType[] = "6";
    static constexpr char kMemoKey[] = "memo";
    static constexpr char kMemoFormat[] = "缺书:%1 \n%2 \n%3";
    static constexpr char kMobileKey[] = "mobile";
    static constexpr char kQQKey[] = "qq";

    static constexpr char kEventCategory[] = "书城_子模块";
    static constexpr char kEventLabel[] = "搜索结果_缺书登记_PV";
    static constexpr char kPageName[] = "书城_搜索_缺书登记_iOS";

    // The fields' tags.
    enum Field { BookName = 1001, Author = 1002, Publisher = 1003, Phone = 1004, QQ = 1005 };

    static constexpr qreal kHeaderHeight = 32;
    static constexpr qreal kRowHeight = 44;
    static constexpr qreal kTitleRowHeight = 52;
    static constexpr qreal kPadContactRowHeight = 48;
    static constexpr qreal kFieldSeparatorInset = 16;
    static constexpr int kPageGrey = 242;
    static constexpr int kTextGrey = 51;
    // After a successful send the form stays this long before it closes.
    static constexpr qint64 kCloseDelayMs = 1000;

    // `keyword`: the search text; trimmed, it fills the title.
    explicit LackBookRegistrationVC(const QString& keyword, QObject* parent = nullptr);
    ~LackBookRegistrationVC() override;

    QString bookName() const { return bookName_; }
    QString authorName() const { return authorName_; }
    QString publisher() const { return publisher_; }
    QString phoneNumber() const { return phoneNumber_; }
    QString qqNumber() const { return qqNumber_; }
    QString keyword() const { return keyword_; }
    platform::TableView* tableView() const { return tableView_; }
    platform::BarButtonItem* submitItem() const { return submitItem_; }
    // The text field of `field` while its row is on screen.
    platform::TextField* textField(Field field) const;

    // The memo sent for a title, an author and a publisher.
    static QString memo(const QString& bookName, const QString& authorName,
                        const QString& publisher);

    void submitFeedback();
    void returnToTheSearch();
    void onTextDidChange(const platform::Notification& notification);

    bool textFieldShouldReturn(platform::TextField* textField) override;

    int numberOfSections(platform::TableView* tableView) override;
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForHeader(platform::TableView* tableView, int section) override;
    platform::View* viewForHeader(platform::TableView* tableView, int section) override;
    void scrollViewDidScroll(platform::ScrollView* scrollView) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    // Enables "提交" exactly when a title and a contact are there.
    void updateSubmitItem();
    void sendFeedback(const QString& author, const QString& publisher, const QString& phone,
                      const QString& qq);

    QPointer<platform::TableView> tableView_;
    QString bookName_;
    QString authorName_;
    QString publisher_;
    QString phoneNumber_;
    QString qqNumber_;
    QString keyword_;
    QPointer<platform::BarButtonItem> submitItem_;
    // What each field shows, as typed (the values above have their blanks removed), so that a
    // reused row shows its own text again.
    std::map<int, QString> typed_;
};
