/*
 * Holds the edited values (nickName_, summary_, sexType_, changedAvatarImg_) as plain members,
 * apart from the text field, text view and table that display them. The same object is the table's
 * data source and delegate, the text and image picker delegate, and the receiver of DAO results,
 * so input, display and network replies meet in this shared state. Setting a value through the
 * inline setters does not redraw anything; refreshProfileView() is a separate call. Both DAOs are
 * owned here, while the views are only observed.
 */
#pragma once
// The profile editor: avatar (camera or photo library), nick name, sex and a one-line summary
// of the logged-in user's community profile, checked before they are sent; after a save the
// profile is loaded again, stored in the session manager and the delegate told. Pushed on a
// phone, shown in the detail column on a tablet. Main thread.

#include "src/account/EditProfileHeaderView.h"
#include "src/community/people/UserAvatarBtn.h"
#include "src/net/QVBaseDAO.h"

#include "platform/views/Image.h"
#include "platform/views/ImagePickerController.h"
#include "platform/views/TableView.h"
#include "platform/views/TableViewDataSource.h"
#include "platform/views/TableViewDelegate.h"
#include "platform/views/TextField.h"
#include "platform/views/TextView.h"
#include "platform/views/ViewController.h"

#include <QtCore/QPointer>

#include <memory>

// Forward declarations suffice because this header only holds pointers and references to these
// types.
class EditProfileDelegate;
class RXUserPublicDao;
class SaveProfileDAO;

// ViewController has to stay first in the base list: moc takes the first base as the QObject one,
// and the delegate interfaces follow it.
class EditProfileViewController : public platform::ViewController,
                                  public platform::TableViewDataSource,
                                  public platform::TableViewDelegate,
                                  public DAODelegate,
                                  public platform::TextFieldDelegate,
                                  public platform::TextViewDelegate,
                                  public platform::ImagePickerControllerDelegate {
    Q_OBJECT

public:
    // GB 18030 stores an ASCII character in one byte and a character from 4e00 to 9fa5 in two, so
    // 20 bytes hold 20 Latin letters or 10 Chinese characters.
    static constexpr int kNickNameMaxBytes = 20;
    static constexpr int kNickNameMinBytes = 3;
    static constexpr int kSummaryMaxLength = 50;
    // The quantifier counts characters, not bytes: 20 Chinese characters fit the pattern yet take
    // 40 bytes in GB 18030, so a match says nothing about the byte limit.
    static constexpr char kNickNamePattern[] = "^[\\x{4e00}-\\x{9fa5}a-zA-Z0-9_\\-]{4,20}$";
    // Non-ASCII text in a plain char array: decode it as UTF-8, since a Latin-1 conversion would
    // garble it.
    static constexpr char kSummaryPlaceholder[] = "输入个人简介...";
    static constexpr char kSummaryEmptyHint[] = "轻按输入一句话介绍自己";

    EditProfileViewController();
    // Must be defined where SaveProfileDAO and RXUserPublicDao are complete types, because
    // unique_ptr cannot delete an incomplete one.
    ~EditProfileViewController() override;

    // Not owned: the owner clears it or outlives the editor.
    void setDelegate(EditProfileDelegate* delegate) { delegate_ = delegate; }
    EditProfileDelegate* delegate() const { return delegate_; }
    bool emailBecomeFirstResponder() const { return emailBecomeFirstResponder_; }
    void setEmailBecomeFirstResponder(bool on) { emailBecomeFirstResponder_ = on; }

    // ---- State (tests) ----
    bool updatePhotoSucceed() const { return updatePhotoSucceed_; }
    bool updateInfoSucceed() const { return updateInfoSucceed_; }
    bool isChanged() const { return isChanged_; }
    qint32 sexType() const { return sexType_; }
    void setSexType(qint32 sex) { sexType_ = sex; }
    const QString& nickName() const { return nickName_; }
    // A null string is stored as an empty, non-null one, matching the member's initial value, so
    // code that tells the two apart sees a single "no name" state.
    void setNickName(const QString& name) { nickName_ = name.isNull() ? QStringLiteral("") : name; }
    const QString& summary() const { return summary_; }
    void setSummary(const QString& text) { summary_ = text.isNull() ? QStringLiteral("") : text; }
    QString userPin() const;
    const platform::Image& changedAvatarImg() const { return changedAvatarImg_; }
    void setChangedAvatarImg(const platform::Image& image);
    // This and the other view getters return null until the view exists and again once it has been
    // destroyed.
    platform::TextField* nickNameTextField() const { return nickNameTextField_; }
    platform::TextView* summaryTextView() const { return summaryTextView_; }
    UserAvatarBtn* changeAvatarBtn() const { return changeAvatarBtn_; }
    EditProfileHeaderView* headerView() const { return headerView_; }
    platform::TableView* tableView() const { return tableView_; }
    // Dereferences without a check, so the DAO must already have been created.
    SaveProfileDAO& saveProfileDAO() const { return *saveProfileDAO_; }
    RXUserPublicDao& rxUserDao() const { return *rxUserDao_; }

    // ---- Operations ----
    void save();
    bool hasChangedProfile() const;
    void refreshProfileView();
    void onTapBackItem();
    void onChangeAvatarBtnPressed();
    void close();
    void cancel();

    unsigned supportedInterfaceOrientations() const override;

    // ---- Delegates ----
    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;
    bool textFieldShouldReturn(platform::TextField* textField) override;
    void textViewDidBeginEditing(platform::TextView* textView) override;
    void textViewDidEndEditing(platform::TextView* textView) override;
    // Asked before the edit lands, so the view still holds the old text. The resulting length is
    // old minus replaced plus inserted: 48 characters with 5 selected and 7 pasted gives 50.
    bool textViewShouldChangeTextInRange(platform::TextView* textView,
                                         const platform::TextRange& range,
                                         const QString& text) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(platform::ImagePickerController* picker,
                                                            const QVariantMap& info) override;
    void imagePickerControllerDidCancel(platform::ImagePickerController* picker) override;

    // ---- The table ----
    int numberOfSections(platform::TableView* tableView) override;
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    // An empty optional differs from a height of 0: it means that no height is given for the row.
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;

    // The length of `text` in GB 18030 bytes.
    static int gb18030Length(const QString& text);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void configureUI();
    // Returns nothing, so unlike textViewShouldChangeTextInRange() it cannot veto an edit, only
    // react to it.
    void onTextDidChange(const platform::Notification& notification);
    void applySexRowColors(platform::TableViewCell* cell, int row);
    void showSummaryText();
    void openPicker(platform::ImagePickerController::SourceType source);
    void showDeniedAlert(const QString& title, const QString& message);
    void popSelf();

    bool emailBecomeFirstResponder_ = false;
    bool updatePhotoSucceed_ = false;
    bool updateInfoSucceed_ = false;
    bool isChanged_ = false;
    qint32 sexType_ = 2;
    // A raw pointer that is not reset when the delegate dies, unlike the QPointer members; null
    // means nobody is to be told.
    EditProfileDelegate* delegate_ = nullptr;
    // Members are destroyed in reverse order, so everything declared below is already gone when
    // the DAOs are deleted; their destructors must not call back into the editor.
    std::unique_ptr<SaveProfileDAO> saveProfileDAO_;
    std::unique_ptr<RXUserPublicDao> rxUserDao_;
    // QPointer does not own the view and turns null when it is deleted, so test it before each
    // use.
    QPointer<UserAvatarBtn> changeAvatarBtn_;
    QPointer<EditProfileHeaderView> headerView_;
    QPointer<platform::TableView> tableView_;
    QPointer<platform::ImagePickerController> imagePicker_;
    platform::Image changedAvatarImg_;
    QString nickName_ = QStringLiteral("");
    QPointer<platform::TextField> nickNameTextField_;
    QPointer<platform::TextView> summaryTextView_;
    QString summary_ = QStringLiteral("");
    bool showingSummaryHint_ = false;
};
