/*
 * Loads the current user's profile into a form of three sections and saves the edits. rxUserDao_
 * reads the profile; save() checks the fields and sends them through saveProfileDAO_, and a
 * successful save schedules another read. A read that finds both updatePhotoSucceed_ and
 * updateInfoSucceed_ set stores the new profile, tells the delegate and closes the screen.
 * refreshProfileView carries the stored profile into nickName_, sexType_ and summary_ and from
 * there into the controls. Steps that must wait run as delayed calls.
 */
#include "src/account/EditProfileViewController.h"

#include "src/account/EditProfileDelegate.h"
#include "src/account/EditProfileHeaderView.h"
#include "src/account/MeTabNotifications.h"
#include "src/account/SaveProfileDAO.h"
#include "src/account/UserManager.h"
#include "src/app/ToB_ThemeImage.h"
#include "src/community/people/RXUserPublicDao.h"
#include "src/community/people/UserAvatarBtn.h"
#include "src/data/RXDBManager.h"
#include "src/data/RXUser.h"
#include "src/data/UserPinProvider.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/QEBThemeColor.h"
#include "src/ui/RXExtention.h"
#include "src/util/QEBConstants.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Json.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/crypto/Base64.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/AlertAction.h"
#include "platform/views/AlertController.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TableViewCell.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

#include <unicode/ucnv.h>

namespace {

constexpr char kTitleKey[] = "Edit profile";
constexpr char kSaveKey[] = "Save";
constexpr char kCancelKey[] = "Cancel";
constexpr char kTakePhotoKey[] = "Take a photo now";
constexpr char kLibraryKey[] = "Select from photo library";
constexpr char kSavedKey[] = "Did save account setting";
constexpr char kUserNameTitle[] = "用户名";
constexpr char kNickNameTitle[] = "昵称";
constexpr char kMaleTitle[] = "男";
constexpr char kFemaleTitle[] = "女";
constexpr char kSummaryTitle[] = "个人简介";
constexpr char kCheckmarkImage[] = "Icon_List_Checkmark";
constexpr char kNickNameEmpty[] = "昵称不能为空";
constexpr char kNickNameTooLong[] = "昵称已达最大字数限制";
constexpr char kNickNameTooShort[] = "昵称已达最小字数限制";
constexpr char kNickNameRule[] = "昵称 由4-20个字符，可由中英文、数字、\"_\"、\"-\"组成";
constexpr char kSexRequired[] = "请设置性别";
constexpr char kSummaryEmpty[] = "个人简介不能为空";
constexpr char kSummaryTooLong[] = "个人简介不能超过50字";
constexpr char kSummaryLimit[] = "个人简介已达最大字数限制";
constexpr char kSaving[] = "修改中……";
constexpr char kAvatarFailed[] = "头像修改失败";
constexpr char kNickNameTaken[] = "用户名已存在";
constexpr char kNickNameTakenCode[] = "ERROR_USER_NICK_ONLY";
constexpr char kInfoFailed[] = "修改个人信息失败";
constexpr char kReloadFailed[] = "获取最新资料失败";
constexpr char kCameraDeniedTitle[] = "无法使用相机";
constexpr char kCameraDeniedMessage[] = "请至系统设置中打开对相机的访问权限";
constexpr char kLibraryDeniedTitle[] = "无法访问相册";
constexpr char kLibraryDeniedMessage[] = "请至系统设置中打开对相册的访问权限";
constexpr char kDeniedCancel[] = "取消";
constexpr char kDeniedSettings[] = "去设置";
// The system settings page of the app.
constexpr char kAppSettingsURL[] = "app-settings:";
constexpr char kEventName[] = "个人中心_子模块";
constexpr char kSaveEvent[] = "设置_修改个人资料_保存_PV";
constexpr char kPageName[] = "设置_修改个人资料_iOS";

const QColor kPageGrey(242, 242, 242);
const QColor kHintGrey(165, 165, 165);
const QColor kTextGrey(51, 51, 51);

constexpr qreal kHeaderHeight = 126;
constexpr qreal kContentBottomInset = 52;
constexpr qreal kFooterHeight = 32;
constexpr qreal kSummaryTitleHeight = 52;
constexpr qreal kSummaryHeight = 110;
constexpr double kJpegQuality = 0.8;
// These two add up after a save: the reload waits 2 seconds and the pop 1 second more, so the
// screen stays at least 3 seconds after the save's reply, plus the time of the read itself.
constexpr qint64 kReloadDelayMs = 2000;
constexpr qint64 kPopDelayMs = 1000;
constexpr qint64 kHudDismissDelayMs = 800;
constexpr qint64 kSummaryCutDelayMs = 300;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QString localized(const char* key) {
    return platform::LocalizedStrings::mainTable().localizedString(QString::fromLatin1(key));
}

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

// Percent-encoding works on the UTF-8 bytes and yields plain ASCII, so Latin-1 is enough to read
// it back. "a b" becomes "a%20b".
QString percentEscaped(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Can be null when the manager holds no profile; the callers here test for that.
std::shared_ptr<RXUser> storedProfile() {
    return UserManager::sharedUserManager().rxUserInfo();
}

} // namespace

EditProfileViewController::EditProfileViewController()
    : saveProfileDAO_(std::make_unique<SaveProfileDAO>())
    , rxUserDao_(std::make_unique<RXUserPublicDao>()) {
    saveProfileDAO_->setDelegate(this);
    rxUserDao_->setDelegate(this);
    setHidesBottomBarWhenPushed(true);
    setEdgesForExtendedLayout(EdgeBottom);
    setExtendedLayoutIncludesOpaqueBars(true);
}

EditProfileViewController::~EditProfileViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    saveProfileDAO_->setDelegate(nullptr);
    rxUserDao_->setDelegate(nullptr);
}

QString EditProfileViewController::userPin() const {
    return UserPinProvider::current();
}

// Keeps the image even before the header exists; refreshProfileView puts it on the avatar later. A
// null image withdraws the change but leaves the picture on display as it is.
void EditProfileViewController::setChangedAvatarImg(const platform::Image& image) {
    changedAvatarImg_ = image;
    if (changeAvatarBtn_ && !image.isNull()) {
        changeAvatarBtn_->imgView()->setImage(image);
    }
}

unsigned EditProfileViewController::supportedInterfaceOrientations() const {
    return isPad() ? MaskAll : MaskPortrait;
}

// The table is the controller's own view, so view() and tableView_ are one object: a background
// set on view() colours the table.
void EditProfileViewController::loadView() {
    tableView_ = new platform::TableView(platform::DeviceProfile::current().applicationFrame(),
                                         platform::TableView::Style::Grouped);
    setView(tableView_);
}

void EditProfileViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    configureUI();
}

void EditProfileViewController::configureUI() {
    setTitle(localized(kTitleKey));
    navigationItem()->setRightBarButtonItem(new NaviBarItem(
        this, [this](platform::Control*, platform::Event*) { save(); }, localized(kSaveKey),
        QString()));
    if (!isPad()) {
        navigationItem()->setLeftBarButtonItem(NaviBarItem::backItemWithTarget(
            this, [this](platform::Control*, platform::Event*) { onTapBackItem(); }));
    }
    // The rows' editors exist before the table asks for its first rows.
    nickNameTextField_ = new platform::TextField();
    nickNameTextField_->setReturnKeyType(platform::TextField::ReturnKeyType::Done);
    nickNameTextField_->setDelegate(this);
    summaryTextView_ = new platform::TextView();
    summaryTextView_->setFont(platform::fontWithSize(QFont(QStringLiteral("HelveticaNeue")), 16));
    summaryTextView_->setDelegate(this);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    tableView_->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    platform::EdgeInsets inset = tableView_->contentInset();
    inset.bottom = kContentBottomInset;
    tableView_->setContentInset(inset);
    view()->setBackgroundColor(kPageGrey);

    headerView_ = new EditProfileHeaderView(QRectF(0, 0, view()->bounds().width(), kHeaderHeight));
    changeAvatarBtn_ = headerView_->avatar();
    // The avatar and the button under it share this one action.
    const auto pressed = [this](platform::Control*, platform::Event*) {
        onChangeAvatarBtnPressed();
    };
    changeAvatarBtn_->addAction(pressed, platform::Control::TouchUpInside);
    headerView_->editBtn()->addAction(pressed, platform::Control::TouchUpInside);
    tableView_->setTableHeaderView(headerView_);

    // The controls stay unfilled until this read answers. didFinishDAO and didFailDAO both call
    // refreshProfileView, so they are filled from the stored profile even when the read fails.
    platform::ProgressHud::show(platform::ProgressHud::MaskType::None);
    rxUserDao_->requestWithUserPin(UserPinProvider::current());
}

void EditProfileViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    // Registered on each appearance and removed in viewWillDisappear, so coming back to the screen
    // does not leave two observers. No sender is named; onTextDidChange sorts out whose change it
    // was.
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    for (const char* name : {platform::TextView::kTextDidChangeNotification,
                             platform::TextField::kTextDidChangeNotification}) {
        center.addObserver(
            QString::fromLatin1(name), nullptr,
            [this](const platform::Notification& notification) { onTextDidChange(notification); },
            this);
    }
    // Off while this screen is showing; viewWillDisappear switches it on again, so the two calls
    // belong together.
    RXDBManager::sharedInstance().setAllowAutoOpenBook(false);
    platform::AnalyticsClient::pageViews().beginLogPageView(text(kPageName));
}

void EditProfileViewController::viewWillDisappear(bool animated) {
    platform::ViewController::viewWillDisappear(animated);
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    RXDBManager::sharedInstance().setAllowAutoOpenBook(true);
    // A save still under way is given up when the screen goes, and the HUD that announced it is
    // taken down too.
    saveProfileDAO_->cancel();
    platform::ProgressHud::dismiss();
    platform::AnalyticsClient::pageViews().endLogPageView(text(kPageName));
}

// Dismisses the whole navigation controller, whereas popSelf takes just this screen off its stack.
void EditProfileViewController::close() {
    if (navigationController()) {
        navigationController()->dismissViewControllerAnimated(true);
    }
}

void EditProfileViewController::cancel() {
    popSelf();
}

void EditProfileViewController::popSelf() {
    if (navigationController()) {
        navigationController()->popViewControllerAnimated(true);
    }
}

void EditProfileViewController::onTapBackItem() {
    setNickName(nickNameTextField_->text());
    popSelf();
}

// ---- The form ----

void EditProfileViewController::refreshProfileView() {
    const auto profile = storedProfile();
    changeAvatarBtn_->setImageWithURLPlaceholderImage(
        profile ? profile->avatarURL() : QUrl(),
        platform::Image::named(QString::fromLatin1(RXUser::kDefaultAvatarResource)));
    // A picked image that is not saved yet is set again over the stored avatar, so a refresh does
    // not lose the choice.
    if (!changedAvatarImg_.isNull()) {
        changeAvatarBtn_->imgView()->setImage(changedAvatarImg_);
    }
    // The value is also the row number in the second section: 0 is the first row, 1 the second,
    // and 2 means not chosen. A missing profile counts as 2.
    sexType_ = profile ? profile->sex() : 2;
    if (sexType_ != 2) {
        isChanged_ = true; // chosen before: it stays locked
    }
    // The fields are set before the controls because the lines below read nickName_ and summary_.
    // What has been typed gives way to the stored values.
    setNickName(profile ? profile->nickName() : QString());
    setSummary(profile ? profile->summary() : QString());
    nickNameTextField_->setText(nickName_);
    showSummaryText();
    tableView_->reloadData();
}

void EditProfileViewController::showSummaryText() {
    // The flag marks the text view's content as a hint. onTextDidChange checks it, so the hint is
    // not taken for the user's summary.
    showingSummaryHint_ = summary_.isEmpty();
    summaryTextView_->setText(showingSummaryHint_ ? text(kSummaryPlaceholder) : summary_);
    summaryTextView_->setTextColor(showingSummaryHint_ ? kHintGrey : kTextGrey);
}

int EditProfileViewController::numberOfSections(platform::TableView*) {
    return 3;
}

int EditProfileViewController::numberOfRows(platform::TableView*, int) {
    return 2;
}

std::optional<qreal> EditProfileViewController::heightForRow(platform::TableView*,
                                                             const platform::IndexPath& indexPath) {
    if (indexPath.section() == 2) {
        return indexPath.row() == 0 ? kSummaryTitleHeight : kSummaryHeight;
    }
    return isPad() ? 48 : 44;
}

std::optional<qreal> EditProfileViewController::heightForFooter(platform::TableView*, int section) {
    return section == 0 ? kFooterHeight : 0;
}

platform::View* EditProfileViewController::viewForFooter(platform::TableView* tableView,
                                                         int section) {
    auto* footer = new platform::View(
        QRectF(0, 0, tableView->bounds().width(), section == 0 ? kFooterHeight : 0));
    footer->setBackgroundColor(Qt::transparent);
    return footer;
}

platform::TableViewCell*
EditProfileViewController::cellForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) {
    // One cell per row, kept by the table: the row's editors stay in their own cell.
    const QString identifier =
        QStringLiteral("EditProfileRow%1-%2").arg(indexPath.section()).arg(indexPath.row());
    // A kept cell needs no more than its sex colours renewed, since sexType_ may have changed; the
    // editors carry their own text.
    if (platform::TableViewCell* kept = tableView->dequeueReusableCell(identifier)) {
        if (indexPath.section() == 1) {
            applySexRowColors(kept, indexPath.row());
        }
        return kept;
    }
    auto* cell =
        new platform::TableViewCell(platform::TableViewCell::CellStyle::Value1, identifier);
    cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    const qreal width = tableView->bounds().width();
    const qreal side = QEBConstants::singleCellHorizontalMargin();
    const qreal height = heightForRow(tableView, indexPath).value_or(44);
    if (indexPath.section() == 0) {
        cell->textLabel()->setText(text(indexPath.row() == 0 ? kUserNameTitle : kNickNameTitle));
        // The field takes the right two thirds less the side margin. At a width of 375 it starts
        // at 125 and ends one margin before the right edge.
        const QRectF fieldFrame(width / 3, 0, width * 2 / 3 - side, height);
        if (indexPath.row() == 0) {
            // The account name is for display, so its field is disabled and grey.
            auto* pin = new platform::TextField(fieldFrame);
            pin->setText(UserPinProvider::current());
            pin->setEnabled(false);
            pin->setTextColor(kHintGrey);
            cell->contentView()->addSubview(pin);
        } else {
            // The field keeps what was typed across reloads (choosing a sex reloads the
            // table); refreshProfileView fills it from the stored profile.
            nickNameTextField_->removeFromSuperview();
            nickNameTextField_->setFrame(fieldFrame);
            cell->contentView()->addSubview(nickNameTextField_);
        }
    } else if (indexPath.section() == 1) {
        cell->textLabel()->setText(text(indexPath.row() == 0 ? kMaleTitle : kFemaleTitle));
        applySexRowColors(cell, indexPath.row());
        // The row is captured by value and sexType_ is read when the block runs, so a later call
        // colours the cell by the choice valid at that time.
        QEBThemeColor::qeb_updateColorWithBlock<platform::TableViewCell>(
            cell, [this, row = indexPath.row()](platform::TableViewCell* shown) {
                applySexRowColors(shown, row);
            });
    } else if (indexPath.row() == 0) {
        cell->textLabel()->setText(text(kSummaryTitle));
    } else {
        const qreal inset = isPad() ? 56 : 16;
        // The text view is a single object shared by whichever cell shows it, so it leaves its
        // former parent before it is added here.
        summaryTextView_->removeFromSuperview();
        // 14 above and 82 high leave another 14 below in a row of 110. On a phone 375 wide the
        // width is 375 - 32 = 343.
        summaryTextView_->setFrame(QRectF(inset, 14, width - 2 * inset, 82));
        cell->contentView()->addSubview(summaryTextView_);
    }
    return cell;
}

void EditProfileViewController::applySexRowColors(platform::TableViewCell* cell, int row) {
    // With sexType_ at 2 neither row matches, so both stay plain.
    const bool chosen = row == sexType_;
    cell->textLabel()->setTextColor(chosen ? QEBConstants::themeMainColor() : kTextGrey);
    if (chosen) {
        auto* check = new platform::ImageView(
            ToB_ThemeImage::force_TemplateImageNamed(QString::fromLatin1(kCheckmarkImage)));
        check->sizeToFit();
        check->setTintColor(QEBConstants::themeMainColor());
        cell->setAccessoryView(check);
    } else {
        // Needed when the choice moves to the other row: this cell may still carry the check mark
        // from before.
        cell->setAccessoryView(nullptr);
    }
}

void EditProfileViewController::didSelectRow(platform::TableView* tableView,
                                             const platform::IndexPath& indexPath) {
    // Just the sex rows react. While isChanged_ is false the choice can go back and forth between
    // them; it locks once the stored profile has a sex or a save of the details has succeeded.
    if (indexPath.section() != 1 || (sexType_ != 2 && isChanged_)) {
        return;
    }
    sexType_ = indexPath.row();
    // Redraws both rows through cellForRow, so the old one loses its mark as the new one gains it.
    tableView->reloadData();
}

// ---- Typing ----

bool EditProfileViewController::textFieldShouldReturn(platform::TextField* textField) {
    if (textField != nickNameTextField_) {
        return true;
    }
    const QString name = textField->text();
    // The limits count GB18030 bytes, not characters. A name of exactly kNickNameMaxBytes passes,
    // one of exactly kNickNameMinBytes is too short.
    const int bytes = gb18030Length(name);
    if (name.isEmpty()) {
        RXExtention::showErrorWithStatusDuration(text(kNickNameEmpty), 1);
    } else if (bytes > kNickNameMaxBytes) {
        RXExtention::showWithPrompt(text(kNickNameTooLong));
    } else if (bytes <= kNickNameMinBytes) {
        RXExtention::showWithPrompt(text(kNickNameTooShort));
    } else {
        // The keyboard closes for an acceptable name; after a message it stays so the name can be
        // corrected.
        textField->resignFirstResponder();
    }
    return true;
}

void EditProfileViewController::textViewDidBeginEditing(platform::TextView* textView) {
    // The hint is ordinary text in the view, so it has to go before typing starts or it would mix
    // with the input.
    if (showingSummaryHint_) {
        showingSummaryHint_ = false;
        textView->setText(QString());
        textView->setTextColor(kTextGrey);
    }
}

void EditProfileViewController::textViewDidEndEditing(platform::TextView* textView) {
    // Tests summary_, which is stored trimmed, rather than the view's text, so an entry of nothing
    // but blanks brings the hint back too.
    if (summary_.isEmpty()) {
        showingSummaryHint_ = true;
        textView->setText(text(kSummaryEmptyHint));
        textView->setTextColor(kHintGrey);
    }
}

bool EditProfileViewController::textViewShouldChangeTextInRange(platform::TextView* textView,
                                                                const platform::TextRange&,
                                                                const QString& typed) {
    // The return key ends editing instead of adding a line. Pasted text with breaks among other
    // characters is not equal to "\n" and passes; save() turns those breaks into spaces.
    if (typed == QLatin1String("\n")) {
        textView->resignFirstResponder();
        return false;
    }
    return true;
}

void EditProfileViewController::onTextDidChange(const platform::Notification& notification) {
    platform::TextView* textView = summaryTextView_;
    // Both registrations end up here, for any sender. Changes of the nickname field stop at this
    // test; save() reads that field directly.
    if (!textView || notification.object.identity() != textView ||
        notification.name != QLatin1String(platform::TextView::kTextDidChangeNotification)) {
        return;
    }
    // While a word is being composed its letters do not count yet.
    if (textView->markedText().isEmpty() && textView->text().size() >= kSummaryMaxLength) {
        // Runs after a delay, so it looks at the text again instead of relying on the length seen
        // above. The message already comes at the limit, but text is removed just beyond it: three
        // characters over, the last three go.
        const auto cut = [this] {
            if (summaryTextView_ && summaryTextView_->text().size() > kSummaryMaxLength) {
                summaryTextView_->setText(summaryTextView_->text().left(kSummaryMaxLength));
                summaryTextView_->setContentOffset(QPointF(0, 0));
                // The assignment at the end of onTextDidChange ran before the cut, with the long
                // text, so summary_ has to be set again here.
                setSummary(summaryTextView_->text().trimmed());
            }
        };
        // A pad waits and then shows the message and cuts in one step; a phone shows the message
        // at once and cuts after the delay.
        if (isPad()) {
            platform::DelayedCalls::perform(
                this, QStringLiteral("summaryLimit"), kSummaryCutDelayMs, [this, cut] {
                    const QSizeF screen = platform::DeviceProfile::current().screenBounds().size();
                    const qreal w = screen.width() - 64;
                    const qreal h = view()->bounds().height();
                    // Moves the message off centre in proportion to the screen. With a screen 768
                    // wide, w is 704 and x is 0.41 * (704 - 281.6), about 173; with a view 960
                    // high, y is -0.05 * 1004, about -50.
                    platform::ProgressHud::setDefaultOffsetFromCenter(
                        QPointF(0.41 * (w - 2 * w / 5), -0.05 * (h + 44)));
                    RXExtention::showErrorWithStatusDuration(text(kSummaryLimit), 1);
                    // The offset is a shared default, so it is put back right after the message or
                    // later ones would be shifted as well.
                    platform::ProgressHud::resetDefaultOffsetFromCenter();
                    cut();
                });
        } else {
            RXExtention::showErrorWithStatusDuration(text(kSummaryLimit), 1);
            platform::DelayedCalls::perform(this, QStringLiteral("summaryLimit"),
                                            kSummaryCutDelayMs, cut);
        }
    }
    if (!showingSummaryHint_) {
        setSummary(textView->text().trimmed());
    }
}

// Counts the bytes the text takes in GB18030, where an ASCII letter needs one and a common Chinese
// character two: "ab中" counts as 4.
int EditProfileViewController::gb18030Length(const QString& value) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("GB18030", &status);
    if (U_FAILURE(status)) {
        return int(value.toUtf8().size()); // no converter: count the stricter UTF-8 length
    }
    status = U_ZERO_ERROR;
    // Without a target buffer the call just measures and returns the length needed. It reports a
    // buffer overflow in status on the way, which is expected here and not treated as an error.
    const int32_t length =
        ucnv_fromUChars(converter, nullptr, 0, reinterpret_cast<const UChar*>(value.utf16()),
                        int32_t(value.size()), &status);
    // The converter is opened anew for each count and has to be closed again here.
    ucnv_close(converter);
    return length;
}

// ---- Saving ----

bool EditProfileViewController::hasChangedProfile() const {
    // A picked image counts as a change whatever the texts say, and so does a missing stored
    // profile, as there is nothing to compare with.
    if (!changedAvatarImg_.isNull()) {
        return true;
    }
    const auto profile = storedProfile();
    if (!profile) {
        return true;
    }
    // A profile without a summary never equals the one typed.
    return nickName_ != profile->nickName() || sexType_ != profile->sex() ||
           profile->summary().isNull() || summary_ != profile->summary();
}

void EditProfileViewController::save() {
    const QString typed = nickNameTextField_->text();
    // The checks run one by one and the first failure ends the save with its message, so nothing
    // is sent before the last has passed. The byte limits are the same as in
    // textFieldShouldReturn, which the user can bypass by pressing save directly.
    const int bytes = gb18030Length(typed);
    if (bytes > kNickNameMaxBytes) {
        RXExtention::showWithPrompt(text(kNickNameTooLong));
        return;
    }
    if (bytes <= kNickNameMinBytes) {
        RXExtention::showWithPrompt(text(kNickNameTooShort));
        return;
    }
    setNickName(typed);
    view()->endEditing(true);
    // Checks the name against the pattern in addition to its length in bytes. The expression is
    // static and so is built once.
    static const QRegularExpression rule(QString::fromLatin1(kNickNamePattern));
    if (!rule.match(nickName_).hasMatch()) {
        RXExtention::showErrorWithStatusDuration(text(kNickNameRule), 1);
        return;
    }
    QVariantMap params;
    if (!changedAvatarImg_.isNull()) {
        // The picked image travels inside the parameters as JPEG data in Base64 text.
        params.insert(QStringLiteral("imgStr"),
                      platform::Base64::encodeWrapped(changedAvatarImg_.jpegData(kJpegQuality)));
    } else {
        // didFinishDAO closes the screen when both flags are set. With no image picked there is no
        // photo reply to set this one, so it is set in advance.
        updatePhotoSucceed_ = true; // nothing to upload
    }
    // 2, not chosen, is refused here; a sex must be picked before the profile can be saved.
    if (sexType_ != 0 && sexType_ != 1) {
        RXExtention::showErrorWithStatusDuration(text(kSexRequired), 1);
        return;
    }
    params.insert(QStringLiteral("usex"), QString::number(sexType_));
    params.insert(QStringLiteral("nickname"), percentEscaped(nickName_));
    if (summary_.isEmpty()) {
        RXExtention::showErrorWithStatusDuration(text(kSummaryEmpty), 1);
        return;
    }
    if (summary_.size() > kSummaryMaxLength) {
        RXExtention::showErrorWithStatusDuration(text(kSummaryTooLong), 1);
        return;
    }
    // Comes after the checks, so an unchanged profile that breaks a rule still gets its message; a
    // valid unchanged one closes the screen without a request.
    if (!hasChangedProfile()) {
        popSelf();
        return;
    }
    // Line breaks are replaced in a copy, so summary_ keeps them, and the comparison above was
    // made with the text as entered.
    QString remark = summary_;
    remark.replace(u'\n', u' ');
    params.insert(QStringLiteral("uremark"), percentEscaped(remark));
    platform::ProgressHud::showWithStatus(text(kSaving), platform::ProgressHud::MaskType::Clear);
    saveProfileDAO_->saveProfileWithDic(params);
    platform::AnalyticsClient::eventsAndPages().event(text(kEventName), text(kSaveEvent));
}

void EditProfileViewController::didFinishDAO(QVBaseDAO& dao,
                                             const std::optional<QVariantMap>& userInfo) {
    // One delegate method serves both DAOs, told apart by address. For a save, functionId
    // separates the photo from the other details; either answer sets its own flag and schedules
    // the reload under the same key.
    if (&dao == saveProfileDAO_.get()) {
        const QString functionId =
            userInfo ? userInfo->value(QStringLiteral("functionId")).toString() : QString();
        if (functionId == QLatin1String(SaveProfileDAO::kHeadPhotoUpdate)) {
            updatePhotoSucceed_ = true;
        } else {
            updateInfoSucceed_ = true;
            isChanged_ = true;
        }
        // The server takes a moment before the new profile reads back.
        platform::DelayedCalls::perform(
            this, QStringLiteral("reloadProfile"), kReloadDelayMs,
            [this] { rxUserDao_->requestWithUserPin(UserPinProvider::current()); });
        return;
    }
    if (&dao != rxUserDao_.get()) {
        return;
    }
    // A read made before both flags are set skips this block and goes straight on to filling the
    // form.
    if (updatePhotoSucceed_ && updateInfoSucceed_ && rxUserDao_->user()) {
        UserManager& manager = UserManager::sharedUserManager();
        // Has to come first: the delegate is promised that the manager already holds the new
        // profile, and refreshProfileView below reads it from there.
        manager.setRxUserInfo(rxUserDao_->user());
        const QVariant raw =
            userInfo ? userInfo->value(QString::fromLatin1(RXUserPublicDao::kUserKey)) : QVariant();
        const auto json = platform::Json::serialize(raw);
        // Besides the object in the manager, the reply's user entry is saved as JSON text.
        UserManager::saveRXUserInfoWithJsonStr(QString::fromUtf8(json.value));
        if (delegate_) {
            // Of these arguments just the image carries news; the current name, sex and summary
            // are in the manager by now.
            delegate_->profileDidChanged(QString(), changedAvatarImg_, 0, QString());
        }
        RXExtention::showSuccessWithStatusDuration(localized(kSavedKey), 1);
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(QVMsgListNeedRefershProfile));
        platform::DelayedCalls::perform(this, QStringLiteral("pop"), kPopDelayMs,
                                        [this] { popSelf(); });
    }
    refreshProfileView();
    // Takes down the HUD put up by configureUI or save(), a moment after the form has been filled.
    platform::DelayedCalls::perform(this, QStringLiteral("dismissHud"), kHudDismissDelayMs,
                                    [] { platform::ProgressHud::dismiss(); });
}

void EditProfileViewController::didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) {
    if (&dao == saveProfileDAO_.get()) {
        const QString functionId = userInfo.value(QStringLiteral("functionId")).toString();
        if (functionId == QLatin1String(SaveProfileDAO::kHeadPhotoUpdate)) {
            updatePhotoSucceed_ = false;
            saveProfileDAO_->cancel();
            RXExtention::showErrorWithStatusDuration(text(kAvatarFailed), 1);
        } else {
            if (userInfo.value(QStringLiteral("errorMsg")).toString() ==
                QLatin1String(kNickNameTakenCode)) {
                // With the flag true, the general message at the end of this branch does not
                // follow the more exact one about the name.
                updateInfoSucceed_ = true;
                RXExtention::showErrorWithStatusDuration(text(kNickNameTaken), 1);
            } else {
                updateInfoSucceed_ = false;
            }
            saveProfileDAO_->cancel();
        }
        if (!updateInfoSucceed_) {
            RXExtention::showErrorWithStatusDuration(text(kInfoFailed), 1);
        }
    } else if (&dao == rxUserDao_.get()) {
        RXExtention::showErrorWithStatusDuration(text(kReloadFailed), 1);
    }
    // Unlocks the sex rows for a choice that was not saved. If the stored profile already has a
    // sex, refreshProfileView sets the flag again at once.
    isChanged_ = false;
    refreshProfileView();
}

// ---- The avatar ----

void EditProfileViewController::onChangeAvatarBtnPressed() {
    using Source = platform::ImagePickerController::SourceType;
    view()->endEditing(true);
    // Without a photo library no sheet appears at all; a missing camera just leaves its entry out.
    if (!platform::ImagePickerController::isSourceTypeAvailable(Source::PhotoLibrary)) {
        return;
    }
    const bool camera = platform::ImagePickerController::isSourceTypeAvailable(Source::Camera);
    auto* sheet = new platform::AlertController(QString(), QString(),
                                                platform::AlertController::Style::ActionSheet);
    if (camera) {
        sheet->addAction(new platform::AlertAction(
            localized(kTakePhotoKey), platform::AlertAction::Style::Default,
            [this](platform::AlertAction*) { openPicker(Source::Camera); }));
    }
    sheet->addAction(new platform::AlertAction(
        localized(kLibraryKey), platform::AlertAction::Style::Default,
        [this](platform::AlertAction*) { openPicker(Source::PhotoLibrary); }));
    if (!isPad()) {
        sheet->addAction(
            new platform::AlertAction(localized(kCancelKey), platform::AlertAction::Style::Cancel));
    }
    presentViewController(sheet, true);
}

void EditProfileViewController::openPicker(platform::ImagePickerController::SourceType source) {
    using Status = platform::ImagePickerController::AuthorizationStatus;
    // Denied is the one status that stops here, with an alert pointing to the settings; with any
    // other the picker opens.
    if (platform::ImagePickerController::authorizationStatus() == Status::Denied) {
        const bool camera = source == platform::ImagePickerController::SourceType::Camera;
        showDeniedAlert(text(camera ? kCameraDeniedTitle : kLibraryDeniedTitle),
                        text(camera ? kCameraDeniedMessage : kLibraryDeniedMessage));
        return;
    }
    auto* picker = new platform::ImagePickerController();
    imagePicker_ = picker;
    picker->setSourceType(source);
    // Editing must be allowed because the finish callback takes the picture stored under
    // kEditedImageKey.
    picker->setAllowsEditing(true);
    picker->setDelegate(this);
    presentViewController(picker, true);
}

void EditProfileViewController::showDeniedAlert(const QString& title, const QString& message) {
    auto* alert =
        new platform::AlertController(title, message, platform::AlertController::Style::Alert);
    alert->addAction(
        new platform::AlertAction(text(kDeniedCancel), platform::AlertAction::Style::Cancel));
    alert->addAction(new platform::AlertAction(
        text(kDeniedSettings), platform::AlertAction::Style::Default, [](platform::AlertAction*) {
            platform::Application::shared().openURL(QUrl(QString::fromLatin1(kAppSettingsURL)));
        }));
    presentViewController(alert, true);
}

void EditProfileViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    platform::ImagePickerController* picker, const QVariantMap& info) {
    const QVariant edited =
        info.value(QString::fromLatin1(platform::ImagePickerController::kEditedImageKey));
    // Without an edited image an earlier choice stays as it was, and the picker closes either way.
    // A new image shows on the avatar at once but is not uploaded until save().
    if (edited.canConvert<platform::Image>()) {
        setChangedAvatarImg(edited.value<platform::Image>());
    }
    picker->dismissViewControllerAnimated(true);
}

void EditProfileViewController::imagePickerControllerDidCancel(
    platform::ImagePickerController* picker) {
    picker->dismissViewControllerAnimated(true);
}
