/*
 * Collects a feedback type, a text and a phone or QQ number, checks them and posts them to the
 * gateway. Text notifications feed onTextDidChange, which copies the input into strings; the
 * checks, the button colour and the request read those strings and not the views, whose cells can
 * be reused. The type travels through the user defaults, shared with FeedBackTypeListVC, and
 * getSelectedType turns it into the code to send. After a successful post the form is cleared on a
 * pad and closed after a delay on a phone; after a failure the input stays.
 */
#include "src/settings/FeedBackVC.h"

#include "src/app/RXRightSlide.h"
#include "src/app/RXRightSlideChild.h"
#include "src/net/ServerAddresses.h"
#include "src/net/ZODOdevAPIClient.h"
#include "src/settings/FeedBackTypeListVC.h"
#include "src/settings/LackBookRegistrationCell.h"
#include "src/ui/CustomSeperatorBgView.h"
#include "src/ui/QEBThemeColor.h"
#include "src/ui/RXExtention.h"
#include "src/ui/RXSimpleListCell.h"
#include "src/ui/TitleCell.h"
#include "src/util/QEBConstants.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Application.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/Window.h"

#include <QtCore/QRegularExpression>

using platform::IndexPath;
using platform::ProgressHud;
using platform::TextField;
using platform::TextView;

namespace {

// Section 0 has no rows and no name here. It only supplies a gap above the type row through its
// footer.
enum FormSection { FormTypeSection = 1, FormContentSection = 2, FormContactSection = 3 };
enum FormContactRow { FormContactTitleRow = 0, FormPhoneRow = 1, FormQQRow = 2 };

// A type's place in this table is the code sent to the server, so the order must not change: the
// first type gives "0", the last "5". The first is also the default type.
const char* const kFeedBackTypes[] = {"功能意见", "界面意见", "新需求",
                                      "操作意见", "流量问题", "其他"};

QString formText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

bool formOnPad() {
    return platform::DeviceProfile::current().isPad();
}

QColor formGrey(int level) {
    return QColor(level, level, level);
}

// Removes the space character wherever it stands, so "555 0100" becomes "5550100". Other white
// space, such as a tab, is kept.
QString formWithoutBlanks(QString value) {
    return value.remove(u' ');
}

// The whole text matches `pattern` (a "$" alone would also take a line feed at the end).
bool formMatchesWhole(const char* pattern, const QString& value) {
    const QRegularExpressionMatch match =
        QRegularExpression(QString::fromUtf8(pattern)).match(value);
    // For example, the pattern "^\d+$" matches "12" within "12" plus a line feed, but the match
    // covers 2 of 3 units, so the answer is false.
    return match.hasMatch() && match.capturedStart() == 0 && match.capturedLength() == value.size();
}

void formShowError(const char* message) {
    ProgressHud::showErrorWithStatus(formText(message));
}

// Asks the key window rather than a single field, so it does not matter whether the content box or
// a contact field has the keyboard.
void formEndEditing() {
    if (platform::Window* window = platform::Application::shared().keyWindow()) {
        window->endEditing(true);
    }
}

// The first `limit` UTF-16 units of `value`, one fewer when the cut would split a surrogate
// pair.
QString formCutAt(const QString& value, qsizetype limit) {
    if (value.size() <= limit) {
        return value;
    }
    qsizetype end = limit;
    // With a limit of 5 and a surrogate pair in units 4 and 5 (counted from 0), the cut moves back
    // to 4 and drops the whole pair. Reading at(end) is in range because the value is longer than
    // the limit here.
    if (end > 0 && value.at(end - 1).isHighSurrogate() && value.at(end).isLowSurrogate()) {
        --end;
    }
    return value.left(end);
}

} // namespace

QStringList FeedBackVC::feedBackTypes() {
    QStringList types;
    for (const char* type : kFeedBackTypes) {
        types.append(formText(type));
    }
    return types;
}

// The code is the index as text. A type that is not in the table, for example one stored under
// another wording, gets "0", the code of the first type.
QString FeedBackVC::codeOfType(const QString& type) {
    const qsizetype index = feedBackTypes().indexOf(type);
    return QString::number(index < 0 ? 0 : index);
}

FeedBackVC::FeedBackVC(platform::TableView::Style style, QObject* parent)
    : WithRXRequestTableViewController(style, parent) {
    setObjectName(QStringLiteral("FeedBackVC"));
    // The list starts below the navigation bar.
    setEdgesForExtendedLayout(EdgeBottom);
    setHidesBottomBarWhenPushed(true);
}

FeedBackVC::~FeedBackVC() {
    // The observers hold a bare pointer to this form, so they have to go before the form does.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // Drops the delayed close that a successful post may have scheduled.
    platform::DelayedCalls::cancelAll(this);
    // The content box belongs to the form until a row holds it.
    if (contentView_ && !contentView_->superview()) {
        delete contentView_.data();
    }
}

// Gives null when there is no table, or when the table has no registration cell for that row at
// the moment. Callers must test for it, and typed text is therefore kept in typedPhone_ and
// typedQQ_ rather than only in the field.
platform::TextField* FeedBackVC::phoneField() const {
    auto* table = const_cast<FeedBackVC*>(this)->tableView();
    auto* cell = table ? dynamic_cast<LackBookRegistrationCell*>(
                             table->cellForRow(IndexPath(FormContactSection, FormPhoneRow)))
                       : nullptr;
    return cell ? cell->textField() : nullptr;
}

platform::TextField* FeedBackVC::qqField() const {
    auto* table = const_cast<FeedBackVC*>(this)->tableView();
    auto* cell = table ? dynamic_cast<LackBookRegistrationCell*>(
                             table->cellForRow(IndexPath(FormContactSection, FormQQRow)))
                       : nullptr;
    return cell ? cell->textField() : nullptr;
}

// ---- Set-up ----

void FeedBackVC::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
    setTitle(platform::localizedString(QString::fromLatin1(kTitleKey)));
    view()->setBackgroundColor(formGrey(kPageGrey));
    RXRightSlideChild::setupCloseOrBackBarButtonItem(*this);
    setupTopBar();
    if (platform::TableView* table = tableView()) {
        table->setBackgroundColor(formGrey(kPageGrey));
        table->setBackgroundView(nullptr);
        table->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    }

    auto* box = new TextView();
    box->setTag(ContentTag);
    box->setFont(platform::fontWithSize(QFont(QStringLiteral("HelveticaNeue")), kContentFontSize));
    box->setBackgroundColor(Qt::transparent);
    box->setDelegate(this);
    contentView_ = box;
    // Comes after contentView_ is set, because showHint writes into the box. If the form already
    // holds content, that content is shown instead of the hint.
    showHint(feedBackContent_.isEmpty());
}

void FeedBackVC::setupTopBar() {
    auto* button = new platform::Button(platform::Button::Type::Custom);
    button->setTitle(formText(kSubmitTitle));
    button->titleLabel()->setFont(platform::systemFont(kSubmitFontSize));
    button->setTitleColor(formGrey(kHintGrey));
    button->sizeToFit();
    // The guarded pointer lets a tap that arrives after the form is deleted do nothing.
    QPointer<FeedBackVC> self(this);
    button->addTarget(
        this,
        [self](platform::Control*, platform::Event*) {
            if (self) {
                self->submitFeedback();
            }
        },
        platform::Control::TouchUpInside);
    submitBtn_ = button;
    navigationItem()->setRightBarButtonItem(new platform::BarButtonItem(button));
    // Gives the button the colour that fits the current input, since its title was just made grey
    // without looking at it.
    chahgeSubmitBtnColor();
}

void FeedBackVC::viewWillAppear(bool animated) {
    WithRXRequestTableViewController::viewWillAppear(animated);
    // The stored type (and its code) is read again.
    if (platform::TableView* table = tableView()) {
        // The reload leads through cellForRow to getSelectedType, which refreshes both the shown
        // type and feedBackType_.
        table->reloadRows({IndexPath(FormTypeSection, 0)}, platform::TableView::RowAnimation::None);
    }
}

void FeedBackVC::viewDidAppear(bool animated) {
    WithRXRequestTableViewController::viewDidAppear(animated);
    platform::AnalyticsClient::pageViews().beginLogPageView(formText(kPageName));
    // This method runs again whenever the form reappears, while the observers stay until the
    // destructor. A second pair would handle each text change twice.
    if (observing_) {
        return;
    }
    observing_ = true;
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    const auto handler = [this](const platform::Notification& notification) {
        onTextDidChange(notification);
    };
    // No sender is named, so changes in text fields of other screens arrive too; onTextDidChange
    // sorts them out.
    center.addObserver(QString::fromLatin1(TextField::kTextDidChangeNotification), nullptr, handler,
                       this);
    center.addObserver(QString::fromLatin1(TextView::kTextDidChangeNotification), nullptr, handler,
                       this);
}

void FeedBackVC::viewWillDisappear(bool animated) {
    WithRXRequestTableViewController::viewWillDisappear(animated);
    // On a phone this also ends the "submitting" HUD, which a successful post leaves up until the
    // form closes.
    ProgressHud::dismiss();
}

void FeedBackVC::viewDidDisappear(bool animated) {
    WithRXRequestTableViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(formText(kPageName));
}

void FeedBackVC::onBackBtnPressed() {
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    }
}

// ---- The type ----

QString FeedBackVC::getSelectedType() {
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    const QString key = QString::fromLatin1(kSelectedTypeKey);
    QString type = defaults.stringForKey(key);
    // The default is written back and not just returned, so that FeedBackTypeListVC::selectedType
    // finds the same type and checks its row.
    if (type.isEmpty()) {
        type = formText(kFeedBackTypes[0]);
        defaults.setObject(type, key);
        defaults.synchronize();
    }
    // Reading the type has this side effect on purpose of the request: sendFeedback sends
    // feedBackType_, which is set only here and in the completion of the type list.
    feedBackType_ = codeOfType(type);
    return type;
}

// On a phone the list slides in and is not remembered. On a pad it sits in a navigation controller
// shown as a popover, and curPopover_ remembers it so that the next tap can tell an open list from
// a closed one.
void FeedBackVC::chooseType() {
    if (curPopover_ && !curPopover_->presentingViewController()) {
        // The list closed itself when a type was chosen.
        curPopover_ = nullptr;
    }
    if (formOnPad() && curPopover_) {
        // A second tap closes the open list and opens none.
        closeTypeList();
        return;
    }
    auto* list = new FeedBackTypeListVC(platform::TableView::Style::Plain);
    QPointer<FeedBackVC> self(this);
    list->setCompletion([self](const QString& type) {
        if (!self) {
            return;
        }
        // The list calls this after it has stored the type. The visible row is updated in place,
        // without waiting for viewWillAppear to reload it; if the row has no cell now, cellForRow
        // reads the stored type later.
        self->feedBackType_ = codeOfType(type);
        if (platform::TableView* table = self->tableView()) {
            if (platform::TableViewCell* row = table->cellForRow(IndexPath(FormTypeSection, 0))) {
                row->detailTextLabel()->setText(type);
                row->setNeedsLayout();
            }
        }
    });
    if (!formOnPad()) {
        RXRightSlide::revealSlideVC(*this, list);
        return;
    }
    auto* navigation = new platform::NavigationController(list);
    navigation->setModalPresentationStyle(
        platform::ViewController::ModalPresentationStyle::Popover);
    navigation->setPreferredContentSize(QSizeF(kPopoverWidth, kPopoverHeight));
    if (platform::PopoverPresentationController* popover =
            navigation->popoverPresentationController()) {
        popover->setPopoverDelegate(this);
        platform::TableView* table = tableView();
        popover->setSourceView(table);
        if (platform::TableViewCell* row = table->cellForRow(IndexPath(FormTypeSection, 0))) {
            // The arrow points at the type's name. Its bounds are converted because the source
            // rectangle is read in the coordinates of the source view, here the table.
            popover->setSourceRect(
                row->detailTextLabel()->convertRectToView(row->detailTextLabel()->bounds(), table));
        }
        popover->setPermittedArrowDirections(platform::PopoverPresentationController::ArrowUp);
    }
    curPopover_ = navigation;
    presentViewController(navigation, true);
}

// Closes the popover from the form's side. Calling it with no open list does nothing.
void FeedBackVC::closeTypeList() {
    platform::ViewController* open = curPopover_;
    // Cleared before the dismissal starts, so that the form already counts the list as closed
    // while it animates away.
    curPopover_ = nullptr;
    if (!open) {
        return;
    }
    if (platform::PopoverPresentationController* popover = open->popoverPresentationController()) {
        // The delegate is detached first: a late dismissal callback would set curPopover_ to null
        // even if it pointed to a newer list by then.
        popover->setPopoverDelegate(nullptr);
    }
    if (open->presentingViewController()) {
        open->dismissViewControllerAnimated(true);
    }
}

void FeedBackVC::popoverPresentationControllerDidDismissPopover(
    platform::PopoverPresentationController*) {
    // Keeps the pointer in step when the popover goes away without closeTypeList, such as after a
    // tap outside it.
    curPopover_ = nullptr;
}

// ---- Input ----

void FeedBackVC::onTextDidChange(const platform::Notification& notification) {
    // If the sender is no QObject, both casts below give null and only the button colour is worked
    // out again.
    QObject* object = notification.object.qobject();
    if (auto* field = qobject_cast<TextField*>(object)) {
        // Only this form's own fields: other screens use the same tags.
        if (field->delegate() == static_cast<platform::TextFieldDelegate*>(this)) {
            if (field->tag() == PhoneTag) {
                // Two forms are kept: the text as typed, to refill a reused cell, and the text
                // without spaces, to check and send. "555 0100" is shown again as typed but sent
                // as "5550100".
                typedPhone_ = field->text();
                feedBackPhoneNumber_ = formWithoutBlanks(field->text());
            } else if (field->tag() == QQTag) {
                typedQQ_ = field->text();
                feedBackQqNumber_ = formWithoutBlanks(field->text());
            }
        }
    } else if (auto* box = qobject_cast<TextView*>(object); box && box == contentView_) {
        // While a word is being composed its letters do not count yet: the check runs when
        // the composition ends.
        if (box->markedText().isEmpty()) {
            // The cut comes before the text is read, so feedBackContent_ never takes in what was
            // cut off. Trimming makes a text of blanks count as empty.
            cutContentIfTooLong(box);
            showingHint_ = false;
            feedBackContent_ = box->text().trimmed();
        }
    }
    chahgeSubmitBtnColor();
}

// Below kMaxLength nothing happens. At exactly kMaxLength only the message appears and the view
// scrolls to the top; beyond it the text is shortened as well.
void FeedBackVC::cutContentIfTooLong(TextView* box) {
    if (box->text().size() < kMaxLength) {
        return;
    }
    formShowError(kMaxLengthReached);
    const QString cut = formCutAt(box->text(), kMaxLength);
    // setText replaces the whole text, so it is called only when something was really cut.
    if (cut != box->text()) {
        box->setText(cut);
    }
    box->setContentOffset(QPointF(0, 0));
}

// Needs content and at least one contact number. This sets the colour only: the button can be
// tapped in either state, and submitFeedback makes the full checks, including length and number
// format.
void FeedBackVC::chahgeSubmitBtnColor() {
    if (!submitBtn_) {
        return;
    }
    const bool ready = !feedBackContent_.isEmpty() &&
                       (!feedBackPhoneNumber_.isEmpty() || !feedBackQqNumber_.isEmpty());
    submitBtn_->setTitleColor(ready ? QEBConstants::themeMainColor() : formGrey(kHintGrey));
}

bool FeedBackVC::textFieldShouldReturn(TextField* textField) {
    // Looks only at the field whose return key was pressed. While that field is empty it keeps the
    // keyboard and shows the message.
    if (textField->text().isEmpty()) {
        formShowError(kNoContact);
        return false;
    }
    textField->resignFirstResponder();
    return true;
}

bool FeedBackVC::textViewShouldChangeTextInRange(TextView* textView, const platform::TextRange&,
                                                 const QString& replacement) {
    // The return key arrives as a replacement of just a line feed; it closes the keyboard instead
    // of starting a line. A pasted text that merely contains line feeds is let through.
    if (replacement == QStringLiteral("\n")) {
        textView->resignFirstResponder();
        return false;
    }
    return true;
}

bool FeedBackVC::textViewShouldBeginEditing(TextView*) {
    // The hint is ordinary text in the box and has to be gone before the first letter is typed.
    if (showingHint_) {
        showHint(false);
    }
    return true;
}

bool FeedBackVC::textViewShouldEndEditing(TextView*) {
    // feedBackContent_ is trimmed, so a box holding only blanks gets the hint back too.
    if (feedBackContent_.isEmpty()) {
        showHint(true);
    }
    return true;
}

void FeedBackVC::textViewDidChange(TextView* textView) {
    // Keeps the caret in view as lines are added.
    textView->scrollRangeToVisible(textView->selectedRange());
}

// Switches the box between the grey hint and the user's content. The flag is set even before the
// box exists, and turning the hint off writes feedBackContent_ back, which is empty if nothing was
// entered.
void FeedBackVC::showHint(bool show) {
    showingHint_ = show;
    if (!contentView_) {
        return;
    }
    if (show) {
        contentView_->setText(formText(kContentHint));
        contentView_->setTextColor(formGrey(kHintGrey));
    } else {
        contentView_->setText(feedBackContent_);
        contentView_->setTextColor(formGrey(kTextGrey));
    }
}

void FeedBackVC::scrollViewDidScroll(platform::ScrollView* scrollView) {
    // Only a drag by the user closes the keyboard. Scrolling started by code, such as
    // textViewDidChange following the caret, must not interrupt the typing.
    if (scrollView->isDragging()) {
        formEndEditing();
    }
}

// ---- Sending ----

void FeedBackVC::submitFeedback() {
    // Editing ends before the checks, so the keyboard is down when a message or the progress HUD
    // shows. The checks then run in order and stop at the first failure, with one message at a
    // time.
    formEndEditing();
    if (feedBackContent_.isEmpty()) {
        formShowError(kEmptyContent);
        return;
    }
    // Counted in UTF-16 units of the trimmed text, so a character stored as a surrogate pair
    // counts as 2. Both limits themselves are accepted.
    if (feedBackContent_.size() > kMaxLength || feedBackContent_.size() < kMinLength) {
        formShowError(kBadContentLength);
        return;
    }
    if (feedBackPhoneNumber_.isEmpty() && feedBackQqNumber_.isEmpty()) {
        formShowError(kNoContact);
        return;
    }
    // One contact may stay empty as long as the other is given, but a number that was entered has
    // to be valid even if the other one is.
    if (!feedBackQqNumber_.isEmpty() && !formMatchesWhole(kQQPattern, feedBackQqNumber_)) {
        formShowError(kBadQQ);
        return;
    }
    // The phone number has to match both patterns over its full length.
    if (!feedBackPhoneNumber_.isEmpty() &&
        !(formMatchesWhole(kPhonePattern, feedBackPhoneNumber_) &&
          formMatchesWhole(kPhoneCharactersPattern, feedBackPhoneNumber_))) {
        formShowError(kBadPhone);
        return;
    }
    // Shown before the request starts, because the answer handlers dismiss or replace this HUD.
    ProgressHud::showWithStatus(formText(kSubmitting), ProgressHud::MaskType::Clear);
    sendFeedback();
    // Counts the attempt: it is logged right after the request is started, whatever the server
    // answers later.
    platform::AnalyticsClient::eventsAndPages().event(formText(kEventCategory),
                                                      formText(kEventLabel));
}

void FeedBackVC::sendFeedback() {
    // Both contact keys are always present; a number the user left out is sent as an empty string.
    // The numbers are the ones without spaces.
    const QVariantMap parameters{
        {QString::fromLatin1(kPartnerKey), QString::fromLatin1(kPartner)},
        {QString::fromLatin1(kQTypeKey), feedBackType_},
        {QString::fromLatin1(kMemoKey), feedBackContent_},
        {QString::fromLatin1(kMobileKey), feedBackPhoneNumber_},
        {QString::fromLatin1(kQQKey), feedBackQqNumber_},
    };
    // The answer can come after the form was closed. Both handlers test this pointer and then do
    // nothing, since a plain pointer would dangle.
    QPointer<FeedBackVC> self(this);
    ZODOdevAPIClient::defaultClient().SecurePOST(
        QString::fromLatin1(kFeedbackFunction), ServerAddresses::gateway(), parameters,
        [self](const QVariant&) {
            if (!self) {
                return;
            }
            // On a pad the form stays on screen, so it is emptied for the next message; on a phone
            // it is popped instead.
            if (formOnPad()) {
                ProgressHud::dismiss();
                self->clearForm();
                return;
            }
            // The HUD stays until the form goes (it is dismissed as the form disappears).
            platform::DelayedCalls::perform(self, QStringLiteral("close"), kCloseDelayMs, [self] {
                // Tested again because the form can go away during the delay.
                if (self) {
                    self->onBackBtnPressed();
                }
            });
        },
        [self](const NetError&, const QVariant&) {
            if (self) {
                // Everything typed stays, so the user can send again.
                RXExtention::showErrorWithStatusDuration(formText(kSubmitFailed), kFailureSeconds);
            }
        });
}

// Empties content and contacts but leaves the chosen type as it is.
void FeedBackVC::clearForm() {
    feedBackContent_.clear();
    feedBackPhoneNumber_.clear();
    feedBackQqNumber_.clear();
    typedPhone_.clear();
    typedQQ_.clear();
    // Called after feedBackContent_ is cleared, so the hint stands for an empty content and not
    // over text still waiting to be sent.
    showHint(true);
    for (TextField* field : {phoneField(), qqField()}) {
        // A row without a cell has no field to clear. When its cell is made later, cellForRow
        // fills it from the strings emptied above.
        if (field) {
            field->setText(QString());
        }
    }
    // The strings were emptied directly and not through onTextDidChange, so the colour has to be
    // worked out here.
    chahgeSubmitBtnColor();
}

// ---- The table ----

int FeedBackVC::numberOfSections(platform::TableView*) {
    // The gap section 0 and the three sections of FormSection.
    return 4;
}

int FeedBackVC::numberOfRows(platform::TableView*, int section) {
    switch (section) {
    case FormTypeSection:
    case FormContentSection:
        return 1;
    case FormContactSection:
        // The title, the phone number and the QQ number, in the order of FormContactRow.
        return 3;
    default:
        return 0;
    }
}

platform::TableViewCell* FeedBackVC::cellForRow(platform::TableView* tableView,
                                                const IndexPath& indexPath) {
    using Position = CustomSeperatorBgView::Position;
    if (indexPath.section() == FormTypeSection) {
        const QString identifier = QString::fromLatin1(kTypeCellIdentifier);
        auto* cell = dynamic_cast<RXSimpleListCell*>(tableView->dequeueReusableCell(identifier));
        if (!cell) {
            cell = new RXSimpleListCell(platform::TableViewCell::CellStyle::Value1, identifier);
        }
        cell->setCsStyle(true);
        cell->setCellPosition(Position::Only);
        cell->setDrawHeadLine(true);
        cell->textLabel()->setText(formText(kTypeTitle));
        cell->detailTextLabel()->setFont(
            platform::fontWithSize(QFont(QStringLiteral("HelveticaNeue")), kContentFontSize));
        cell->detailTextLabel()->setTextColor(QEBConstants::themeMainColor());
        // Besides giving the text, this call sets feedBackType_ for the request.
        cell->detailTextLabel()->setText(getSelectedType());
        return cell;
    }
    if (indexPath.section() == FormContentSection) {
        const QString identifier = QString::fromLatin1(kContentCellIdentifier);
        auto* cell =
            dynamic_cast<CustomSeperatorLineCell*>(tableView->dequeueReusableCell(identifier));
        if (!cell) {
            cell = new CustomSeperatorLineCell(platform::TableViewCell::CellStyle::Default,
                                               identifier);
        }
        cell->setCsStyle(true);
        cell->setCellPosition(Position::Only);
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
        cell->setDrawHeadLine(true);
        cell->setSeparatorLineInset(0);
        cell->setSeparatorLineTailInset(0);
        // The form has a single content box, which moves into whichever cell is handed out, so its
        // text survives when cells are reused. From then on the cell's view holds it, which is why
        // the destructor looks at its superview.
        if (contentView_) {
            const qreal x = formOnPad() ? kPadContentInset : kPhoneContentInset;
            // The same inset is taken off on both sides: with a table 320 wide and an inset of 10
            // the box would be 320 - 2 * 10 = 300 wide.
            contentView_->setFrame(
                QRectF(x, kContentTop, tableView->bounds().width() - 2 * x, kContentHeight));
            cell->contentView()->addSubview(contentView_);
        }
        return cell;
    }
    if (indexPath.row() == FormContactTitleRow) {
        const QString identifier = QString::fromLatin1(kTitleCellIdentifier);
        auto* cell = dynamic_cast<TitleCell*>(tableView->dequeueReusableCell(identifier));
        if (!cell) {
            cell = new TitleCell(platform::TableViewCell::CellStyle::Value1, identifier);
        }
        cell->setCsStyle(true);
        cell->setShouldDrawSeperatorLine(false);
        cell->textLabel()->setText(formText(kContactTitle));
        return cell;
    }
    const QString identifier = QString::fromLatin1(kContactCellIdentifier);
    auto* cell =
        dynamic_cast<LackBookRegistrationCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new LackBookRegistrationCell(platform::TableViewCell::CellStyle::Value1, identifier);
    }
    // Both contact rows share one identifier, so a cell that held the phone number can come back
    // for the QQ number. Everything that differs between the two is therefore set again below.
    const bool phone = indexPath.row() == FormPhoneRow;
    cell->setCsStyle(true);
    cell->setCellPosition(phone ? Position::First : Position::Last);
    cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    if (cell->accessoryView()) {
        cell->accessoryView()->setHidden(true);
    }
    TextField* field = cell->textField();
    field->setTextColor(formGrey(kTextGrey));
    // The delegate and the tag are how onTextDidChange knows the field as this form's and tells
    // phone from QQ. Without them the typed text would not reach the strings.
    field->setDelegate(this);
    field->setTag(phone ? PhoneTag : QQTag);
    field->setPlaceholder(formText(phone ? kPhonePlaceholder : kQQPlaceholder));
    field->setKeyboardType(TextField::KeyboardType::PhonePad);
    field->setReturnKeyType(phone ? TextField::ReturnKeyType::Next
                                  : TextField::ReturnKeyType::Done);
    // Puts back the text as typed, spaces included, because a reused cell may still hold the other
    // row's number.
    field->setText(phone ? typedPhone_ : typedQQ_);
    return cell;
}

std::optional<qreal> FeedBackVC::heightForRow(platform::TableView*, const IndexPath& indexPath) {
    switch (indexPath.section()) {
    case FormTypeSection:
        return kTypeRowHeight;
    case FormContentSection:
        return kContentRowHeight;
    default:
        // Reached for the contact section, where the title row has its own height and the two
        // input rows share one that depends on the device.
        if (indexPath.row() == FormContactTitleRow) {
            return kTitleRowHeight;
        }
        return formOnPad() ? kPadContactRowHeight : kPhoneContactRowHeight;
    }
}

std::optional<qreal> FeedBackVC::heightForHeader(platform::TableView*, int) {
    return 0;
}

std::optional<qreal> FeedBackVC::heightForFooter(platform::TableView*, int section) {
    // Sections 0 and 1 get a gap below them, which places one above the type row and one between
    // type and content. viewForFooter divides the sections the same way; keep the two in step.
    return section < FormContentSection ? kSectionGap : 0;
}

platform::View* FeedBackVC::viewForFooter(platform::TableView*, int section) {
    if (section >= FormContentSection) {
        return nullptr;
    }
    auto* gap = new platform::View();
    gap->setBackgroundColor(Qt::transparent);
    gap->setUserInteractionEnabled(false);
    return gap;
}

void FeedBackVC::didSelectRow(platform::TableView* tableView, const IndexPath& indexPath) {
    if (indexPath.section() == FormTypeSection) {
        chooseType();
    }
    // The deselection waits in the main queue until this method has returned, and the table may be
    // deleted by then, so it is held by a guarded pointer.
    QPointer<platform::TableView> table(tableView);
    platform::DispatchQueue::main()->async([table, indexPath] {
        if (table) {
            table->deselectRow(indexPath, true);
        }
    });
}
