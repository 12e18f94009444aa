/*
 * Builds a two-section form, checks what is typed and sends it as one feedback request. Edits
 * arrive as text notifications and are told apart by the field's tag; each one updates a value to
 * send, the text to show again, and the state of the submit button. Submitting runs the checks,
 * shows a progress HUD and posts. Success closes the form after a delay, while failure leaves it
 * open. The mapping between table positions and fields is written twice, in fieldRowAt and
 * indexPathOf, and the two must agree.
 */
#include "src/store/LackBookRegistrationVC.h"

#include "src/app/RXRightSlide.h"
#include "src/app/RXRightSlideChild.h"
#include "src/net/ServerAddresses.h"
#include "src/net/ZODOdevAPIClient.h"
#include "src/settings/LackBookRegistrationCell.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/QEBThemeColor.h"
#include "src/ui/TitleCell.h"
#include "src/util/QEBConstants.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Application.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TableView.h"
#include "platform/views/Window.h"

#include <QtCore/QRegularExpression>

using platform::IndexPath;
using platform::ProgressHud;
using platform::TextField;

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QString withoutBlanks(QString value) {
    // Removes spaces inside the text as well as at its ends, so "A B" becomes "AB". Tabs and line
    // feeds stay.
    return value.remove(u' ');
}

// The whole text matches `pattern` (a "$" alone would also take a line feed at the end).
bool matchesWhole(const char* pattern, const QString& value) {
    const QRegularExpressionMatch match =
        QRegularExpression(QString::fromLatin1(pattern)).match(value);
    // Six digits followed by a line feed would match with a length of 6, but the value has 7
    // characters, so it is refused.
    return match.hasMatch() && match.capturedStart() == 0 && match.capturedLength() == value.size();
}

void showError(const char* message) {
    ProgressHud::showErrorWithStatus(text(message));
}

void endEditingInKeyWindow() {
    // Works on the window, so the caller need not know which field is being edited. Without a key
    // window nothing happens.
    if (platform::Window* window = platform::Application::shared().keyWindow()) {
        window->endEditing(true);
    }
}

// One field row of the form: where it stands and how it is typed in.
struct FieldRow {
    LackBookRegistrationVC::Field field;
    const char* placeholder;
    TextField::KeyboardType keyboard;
    TextField::ReturnKeyType returnKey;
    // The last row of its group: its separator runs the full width.
    bool lastOfGroup;
};

// Section 0 holds the three book rows; section 1 the contact heading and the two contacts.
std::optional<FieldRow> fieldRowAt(const IndexPath& indexPath) {
    using VC = LackBookRegistrationVC;
    using Keyboard = TextField::KeyboardType;
    using Return = TextField::ReturnKeyType;
    if (indexPath.section() == 0) {
        switch (indexPath.row()) {
        case 0:
            return FieldRow{VC::BookName, VC::kBookNamePlaceholder, Keyboard::Default, Return::Done,
                            false};
        case 1:
            return FieldRow{VC::Author, VC::kAuthorPlaceholder, Keyboard::Default, Return::Done,
                            false};
        case 2:
            return FieldRow{VC::Publisher, VC::kPublisherPlaceholder, Keyboard::Default,
                            Return::Done, true};
        default:
            return std::nullopt;
        }
    }
    if (indexPath.section() == 1) {
        switch (indexPath.row()) {
        case 1:
            return FieldRow{VC::Phone, VC::kPhonePlaceholder, Keyboard::PhonePad, Return::Next,
                            false};
        case 2:
            return FieldRow{VC::QQ, VC::kQQPlaceholder, Keyboard::PhonePad, Return::Done, true};
        // Row 0, the contact heading, ends up here; cellForRow takes the missing field as the sign
        // to build a title cell.
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

IndexPath indexPathOf(LackBookRegistrationVC::Field field) {
    // The reverse of fieldRowAt. Contacts start at row 1 because the heading takes row 0, so a row
    // moved there has to be moved here too.
    switch (field) {
    case LackBookRegistrationVC::BookName:
        return IndexPath{0, 0};
    case LackBookRegistrationVC::Author:
        return IndexPath{0, 1};
    case LackBookRegistrationVC::Publisher:
        return IndexPath{0, 2};
    case LackBookRegistrationVC::Phone:
        return IndexPath{1, 1};
    case LackBookRegistrationVC::QQ:
        return IndexPath{1, 2};
    }
    // Reached only by a number outside the enum cast to Field; it falls back to the title's row.
    return IndexPath{0, 0};
}

} // namespace

LackBookRegistrationVC::LackBookRegistrationVC(const QString& keyword, QObject* parent)
    : ModalVC(parent) {
    setObjectName(QStringLiteral("LackBookRegistrationVC"));
    const QString trimmed = keyword.trimmed();
    // A keyword made only of white space leaves keyword_ null, and the form opens with an empty
    // title.
    if (!trimmed.isEmpty()) {
        keyword_ = trimmed;
    }
    // No edit has happened yet, so the value to send and the text to show are both filled by hand.
    // Without the second, the title's row would come up blank although a title is held.
    bookName_ = keyword_;
    typed_[BookName] = keyword_;
}

LackBookRegistrationVC::~LackBookRegistrationVC() {
    // The observer's callback holds a plain pointer to this object, so it must be gone before the
    // object is. The delayed close may still be pending too.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    platform::DelayedCalls::cancelAll(this);
}

QString LackBookRegistrationVC::memo(const QString& bookName, const QString& authorName,
                                     const QString& publisher) {
    // The three-argument arg fills the places in one pass, so a "%2" typed in the title is sent as
    // it stands. An empty author leaves its line in place, holding just a space, so the publisher
    // is still on the third line.
    return text(kMemoFormat).arg(bookName, authorName, publisher);
}

platform::TextField* LackBookRegistrationVC::textField(Field field) const {
    // Gives null before the view has loaded and also when the table has no cell for the row, so
    // callers must check the result.
    if (!tableView_) {
        return nullptr;
    }
    auto* cell =
        dynamic_cast<LackBookRegistrationCell*>(tableView_->cellForRow(indexPathOf(field)));
    return cell ? cell->textField() : nullptr;
}

void LackBookRegistrationVC::viewDidLoad() {
    ModalVC::viewDidLoad();
    setTitle(text(kTitle));
    const QColor pageGrey(kPageGrey, kPageGrey, kPageGrey);
    view()->setBackgroundColor(pageGrey);

    auto* table = new platform::TableView(view()->bounds(), platform::TableView::Style::Plain);
    table->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    table->setBackgroundColor(pageGrey);
    table->setBackgroundView(nullptr);
    // The table draws no lines of its own; cellForRow sets the insets of each cell's separator
    // instead.
    table->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    table->setDataSource(this);
    table->setDelegate(this);
    view()->addSubview(table);
    tableView_ = table;

    // The button handlers hold a guarded pointer, which turns null with the form, so a late tap
    // does nothing.
    QPointer<LackBookRegistrationVC> self(this);
    navigationItem()->setLeftBarButtonItem(
        NaviBarItem::backItemWithTarget(this, [self](platform::Control*, platform::Event*) {
            if (self) {
                self->returnToTheSearch();
            }
        }));
    auto* submit =
        new platform::BarButtonItem(text(kSubmitTitle), platform::BarButtonItem::Style::Plain,
                                    [self](platform::BarButtonItem*) {
                                        if (self) {
                                            self->submitFeedback();
                                        }
                                    });
    // The form opens without a contact, so it cannot be complete yet, even when the search text
    // has filled the title.
    submit->setEnabled(false);
    QEBThemeColor::qeb_updateColorWithBlock<platform::BarButtonItem>(
        submit,
        [](platform::BarButtonItem* item) { item->setTintColor(QEBConstants::themeMainColor()); });
    navigationItem()->setRightBarButtonItem(submit);
    // Kept before the observer is added, so the first edit already finds a button to enable.
    submitItem_ = submit;

    // No sender is named, so edits in other text fields arrive here as well; onTextDidChange sorts
    // them out by tag.
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(TextField::kTextDidChangeNotification), nullptr,
        [this](const platform::Notification& notification) { onTextDidChange(notification); },
        this);
}

void LackBookRegistrationVC::viewDidAppear(bool animated) {
    ModalVC::viewDidAppear(animated);
    // The name must be the same one viewDidDisappear passes, so that the page view begun here is
    // the one that is ended.
    platform::AnalyticsClient::pageViews().beginLogPageView(text(kPageName));
}

void LackBookRegistrationVC::viewWillDisappear(bool animated) {
    ModalVC::viewWillDisappear(animated);
    ProgressHud::dismiss();
}

void LackBookRegistrationVC::viewDidDisappear(bool animated) {
    ModalVC::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(text(kPageName));
}

// ---- Input ----

void LackBookRegistrationVC::onTextDidChange(const platform::Notification& notification) {
    auto* field = qobject_cast<TextField*>(notification.object.qobject());
    if (!field) {
        return;
    }
    const QString value = withoutBlanks(field->text());
    // The tags run from 1001 to 1005. A field with another tag, such as 0, takes the default
    // branch and changes neither the stored values nor the button.
    switch (field->tag()) {
    case BookName:
        bookName_ = value;
        break;
    case Author:
        authorName_ = value;
        break;
    case Publisher:
        publisher_ = value;
        break;
    case Phone:
        phoneNumber_ = value;
        break;
    case QQ:
        qqNumber_ = value;
        break;
    default:
        return;
    }
    // Keeps the blanks that the stored value has lost, so a row that scrolls away and comes back
    // shows exactly what was typed.
    typed_[field->tag()] = field->text();
    updateSubmitItem();
}

void LackBookRegistrationVC::updateSubmitItem() {
    // Looks only at whether something is there. A phone number of "1" enables the button, and
    // submitFeedback then refuses it by its pattern.
    if (submitItem_) {
        submitItem_->setEnabled(!bookName_.isEmpty() &&
                                (!phoneNumber_.isEmpty() || !qqNumber_.isEmpty()));
    }
}

bool LackBookRegistrationVC::textFieldShouldReturn(TextField* textField) {
    const bool empty = textField->text().isEmpty();
    // An empty title or contact field shows its message and keeps the focus. The author and
    // publisher are optional, so Return closes the keyboard there even when they are empty.
    if (textField->tag() == BookName && empty) {
        showError(kReturnWithoutBookName);
        return false;
    }
    if ((textField->tag() == Phone || textField->tag() == QQ) && empty) {
        showError(kNoContact);
        return false;
    }
    textField->resignFirstResponder();
    return true;
}

void LackBookRegistrationVC::scrollViewDidScroll(platform::ScrollView* scrollView) {
    // Only a drag by the user closes the keyboard. A scroll made by code, for instance to bring a
    // field into view, must not end the typing.
    if (scrollView->isDragging()) {
        endEditingInKeyWindow();
    }
}

// ---- Sending ----

void LackBookRegistrationVC::submitFeedback() {
    endEditingInKeyWindow();
    // The checks run in order and stop at the first failure, so one message shows at a time. They
    // repeat the button's condition because this method is public and can be called without the
    // button.
    if (bookName_.isEmpty()) {
        showError(kNoBookName);
        return;
    }
    // Missing optional parts are sent as empty texts.
    const QString author = authorName_;
    const QString publisher = publisher_;
    if (phoneNumber_.isEmpty() && qqNumber_.isEmpty()) {
        showError(kNoContact);
        return;
    }
    // A number that was left out is not checked. The pattern takes 6 to 15 digits with no leading
    // zero, so "012345" is refused.
    if (!qqNumber_.isEmpty() && !matchesWhole(kQQPattern, qqNumber_)) {
        showError(kBadQQ);
        return;
    }
    // Two digits of prefix (13, 15, 17 or 18) and nine more make 11 digits in total.
    if (!phoneNumber_.isEmpty() && !matchesWhole(kPhonePattern, phoneNumber_)) {
        showError(kBadPhone);
        return;
    }
    // Shown before the request starts, so a failure message comes after it and is not covered by
    // it.
    ProgressHud::showWithStatus(text(kSubmitting), ProgressHud::MaskType::Clear);
    sendFeedback(author, publisher, phoneNumber_, qqNumber_);
    // Counts forms that passed the checks, whatever the server answers; a refused input returns
    // before this.
    platform::AnalyticsClient::eventsAndPages().event(text(kEventCategory), text(kEventLabel));
}

void LackBookRegistrationVC::sendFeedback(const QString& author, const QString& publisher,
                                          const QString& phone, const QString& qq) {
    // Both contact keys are always present; the one the user left out carries an empty text.
    const QVariantMap parameters{
        {QString::fromLatin1(kPartnerKey), QString::fromLatin1(kPartner)},
        {QString::fromLatin1(kQTypeKey), QString::fromLatin1(kQType)},
        {QString::fromLatin1(kMemoKey), memo(bookName_, author, publisher)},
        {QString::fromLatin1(kMobileKey), phone},
        {QString::fromLatin1(kQQKey), qq},
    };
    // The answer may come after the form has gone, so the handlers hold it weakly and do not keep
    // it alive.
    QPointer<LackBookRegistrationVC> self(this);
    ZODOdevAPIClient::defaultClient().SecurePOST(
        QString::fromLatin1(kFeedbackFunction), ServerAddresses::gateway(), parameters,
        [self](const QVariant&) {
            // Reaching this handler counts as success by itself; the answer's content is not
            // looked at.
            if (!self) {
                return;
            }
            // The HUD stays until the form goes (it is dismissed as the form disappears).
            platform::DelayedCalls::perform(self, QStringLiteral("close"), kCloseDelayMs, [self] {
                if (self) {
                    self->returnToTheSearch();
                }
            });
        },
        [self](const NetError&, const QVariant&) {
            // If the form has already gone, the failure is not reported.
            if (self) {
                // Everything typed stays, so the user can send again.
                showError(kSubmitFailed);
            }
        });
}

void LackBookRegistrationVC::returnToTheSearch() {
    platform::NavigationController* navigation = navigationController();
    // Three ways out are tried in order, since the form can be presented in different ways.
    // Popping needs a controller below this one and this form on top; otherwise it would remove
    // another page or have nothing to return to.
    if (navigation && navigation->viewControllers().size() > 1 &&
        navigation->topViewController() == this) {
        // Pushed over the search page (on a tablet): back to it, whatever holds the search.
        navigation->popViewControllerAnimated(true);
        return;
    }
    // Not pushed, but held in a sliding panel: the panel is hidden instead.
    if (RXRightSlideChild::slideParentVC(*this)) {
        RXRightSlide::hideSlideVCAnimated(*this, true);
        return;
    }
    // What remains is a form presented modally.
    dismissViewControllerAnimated(true);
}

// ---- The table ----

int LackBookRegistrationVC::numberOfSections(platform::TableView*) {
    return 2;
}

int LackBookRegistrationVC::numberOfRows(platform::TableView*, int) {
    // True of both sections: three book fields, then a heading and two contacts. A row added here
    // also needs an entry in fieldRowAt, or it shows up as another contact heading.
    return 3;
}

platform::TableViewCell* LackBookRegistrationVC::cellForRow(platform::TableView* tableView,
                                                            const IndexPath& indexPath) {
    const std::optional<FieldRow> row = fieldRowAt(indexPath);
    if (!row) {
        const QString identifier = QString::fromLatin1(kTitleCellIdentifier);
        auto* cell = dynamic_cast<TitleCell*>(tableView->dequeueReusableCell(identifier));
        // Null when there is no cell to reuse or when it is of another class; either way a new one
        // is made.
        if (!cell) {
            cell = new TitleCell(platform::TableViewCell::CellStyle::Default, identifier);
        }
        cell->textLabel()->setText(text(kContactTitle));
        cell->setSeparatorLineInset(0);
        cell->setSeparatorLineTailInset(0);
        return cell;
    }
    const QString identifier = QString::fromLatin1(kFieldCellIdentifier);
    auto* cell =
        dynamic_cast<LackBookRegistrationCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new LackBookRegistrationCell(platform::TableViewCell::CellStyle::Value1, identifier);
    }
    cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    // A cell may bring an accessory view along, and the form's rows show none.
    if (cell->accessoryView()) {
        cell->accessoryView()->setHidden(true);
    }
    // Only the first row of the form has a line above it; the later rows are divided by the
    // separators below them.
    cell->setDrawHeadLine(row->field == BookName);
    const qreal inset = row->lastOfGroup ? 0 : kFieldSeparatorInset;
    cell->setSeparatorLineInset(inset);
    cell->setSeparatorLineTailInset(inset);
    TextField* field = cell->textField();
    field->setTextColor(QColor(kTextGrey, kTextGrey, kTextGrey));
    field->setDelegate(this);
    // The tag ties the field to its value in onTextDidChange and to its rule in
    // textFieldShouldReturn. A reused cell still carries another row's settings, so each of these
    // is set every time.
    field->setTag(row->field);
    field->setPlaceholder(text(row->placeholder));
    field->setKeyboardType(row->keyboard);
    field->setReturnKeyType(row->returnKey);
    // A field not typed in yet gets an empty entry here, and so an empty text.
    field->setText(typed_[row->field]);
    return cell;
}

std::optional<qreal> LackBookRegistrationVC::heightForRow(platform::TableView*,
                                                          const IndexPath& indexPath) {
    // Only the contact rows depend on the device. With the header of 32, a phone's form is 32 + 3
    // * 44 + 52 + 2 * 44 = 304 points high, a tablet's 312.
    if (indexPath.section() == 0) {
        return kRowHeight;
    }
    if (indexPath.row() == 0) {
        return kTitleRowHeight;
    }
    return platform::DeviceProfile::current().isPad() ? kPadContactRowHeight : kRowHeight;
}

std::optional<qreal> LackBookRegistrationVC::heightForHeader(platform::TableView*, int section) {
    return section == 0 ? kHeaderHeight : 0;
}

platform::View* LackBookRegistrationVC::viewForHeader(platform::TableView*, int section) {
    if (section != 0) {
        return nullptr;
    }
    auto* header = new platform::View();
    // The header is a plain gap: the page's grey shows through it and it takes no touches.
    header->setBackgroundColor(Qt::transparent);
    header->setUserInteractionEnabled(false);
    return header;
}
