// The missing-book form against the store server: the rows as laid out, the search text that
// fills the title, the submit button's state, the checks of what was typed (each refusal sends
// nothing), the feedback message the server recorded ("qtype" "6", the memo, the contacts), the
// closing a second after success and the form kept whole after a failed send.

#include "src/store/LackBookRegistrationVC.h"

#include "src/app/NKNavigationController.h"
#include "src/settings/LackBookRegistrationCell.h"
#include "src/ui/TitleCell.h"
#include "src/util/QEBConstants.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Label.h"
#include "platform/views/TableView.h"
#include "platform/views/Window.h"

#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace lackbookregistrationtest {

using platform::IndexPath;
using platform::ProgressHud;
using platform::TextField;
using storetest::text;
using VC = LackBookRegistrationVC;

namespace {

// Runs the queued work, moves the test clock by `ms`, then runs what that made due. The first pass
// comes before the step so that a delay started by queued work counts from the time before it.
// With 0 the clock stands still, so delayed calls stay pending.
void settleForm(qint64 ms = 0) {
    testsupport::processEvents();
    if (ms > 0) {
        testsupport::testClock().advance(ms);
    }
    testsupport::processEvents();
}

// What the form typed into its fields: the text of each, by field.
struct TypedForm {
    QString bookName;
    QString author;
    QString publisher;
    QString phone;
    QString qq;
};

// The form for a search text, over a page standing for the search page, on a device: pushed
// (as a tablet shows it) or presented in its own navigation (as a phone does).
class FormStage {
public:
    enum class Shown { Pushed, Presented };

    // Builds the whole scene and returns with the form on screen and laid out. The device override
    // is a member, so it is in force before the body runs; the remembered device type is dropped
    // next, ahead of the first controller, so that nothing is built for the device of an earlier
    // stage.
    FormStage(const QString& keyword, Shown shown, const char* device = "phone")
        : device_(QString::fromLatin1(device)) {
        QEBConstants::forgetDeviceType();
        under = new platform::ViewController();
        navigation = new NKNavigationController(under);
        window = std::make_unique<platform::Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        settleForm();
        form = new VC(keyword);
        if (shown == Shown::Pushed) {
            navigation->pushViewController(form, true);
        } else {
            // The form becomes the root of a second navigation controller, and `under` presents
            // that one. The outer navigation therefore keeps `under` on top while the form shows,
            // which is why isShown() and isBack() also ask for a presented controller.
            auto* own = new NKNavigationController(form);
            own->setModalPresentationStyle(
                platform::ViewController::ModalPresentationStyle::FormSheet);
            under->presentViewController(own, true);
        }
        // A second of test time lets the animated push or presentation end; the layout pass after
        // it gives the rows their final frames.
        settleForm(1000);
        form->view()->layoutIfNeeded();
    }
    // Takes the HUD down, drops the window, and then gives a second of test time to work still
    // waiting, so that it runs here and not in the next stage. The device override outlives this
    // body, since members are destroyed after it.
    ~FormStage() {
        ProgressHud::dismiss();
        window.reset();
        settleForm(1000);
        QEBConstants::forgetDeviceType();
    }

    TextField* field(VC::Field which) const { return form->textField(which); }
    // Types `value` into the field as a keyboard would (an empty value types nothing).
    void type(VC::Field which, const QString& value) {
        // The field takes the keyboard even when there is nothing to insert; the return key test
        // needs that for its empty fields. A failed ASSERT here leaves this helper, not the
        // calling test.
        TextField* f = field(which);
        ASSERT_NE(f, nullptr);
        f->becomeFirstResponder();
        if (!value.isEmpty()) {
            f->insertText(value);
        }
        settleForm();
    }
    void typeAll(const TypedForm& typed) {
        type(VC::BookName, typed.bookName);
        type(VC::Author, typed.author);
        type(VC::Publisher, typed.publisher);
        type(VC::Phone, typed.phone);
        type(VC::QQ, typed.qq);
    }
    bool isShown() const {
        // `form` is checked first because it turns null once the form is deleted. The last
        // condition covers both ways of showing: a pushed form is the top controller itself, while
        // a presented one leaves `under` on top and counts through the presented controller.
        return form && form->view()->window() && !form->isBeingDismissed() &&
               (navigation->topViewController() == form || under->presentedViewController());
    }
    // Back at the search page: the form gone from the screen.
    bool isBack() const {
        // Both halves are needed. Under a presented form the top controller is `under` the whole
        // time, so the first half alone would report a return that has not happened.
        return navigation->topViewController() == under && !under->presentedViewController();
    }

    std::unique_ptr<platform::Window> window;
    platform::ViewController* under = nullptr;
    NKNavigationController* navigation = nullptr;
    // A guarded pointer that does not own the form: closing may delete the form while the stage
    // lives on, and the pointer then reads as null.
    QPointer<VC> form;

private:
    platform::DeviceProfile::Override device_;
};

QString formHudStatus() {
    return ProgressHud::sharedView()->status();
}

bool formHudShowsError(const char* message) {
    // The mode is compared as well as the text, so a message shown in another HUD mode does not
    // count as a refusal.
    return ProgressHud::isVisible() &&
           ProgressHud::sharedView()->mode() == ProgressHud::Mode::Error &&
           formHudStatus() == text(message);
}

} // namespace

class LackBookForm : public storetest::StoreServerTest {
protected:
    // The base fixture comes first, since feedbacks() talks to its server. If that server cannot
    // list feedback messages, the skip raised here keeps the test body from running.
    void SetUp() override {
        storetest::StoreServerTest::SetUp();
        if (!feedbacks()) {
            GTEST_SKIP() << "this store server keeps no feedback messages";
        }
    }
    // The HUD goes and three seconds of test time pass before the base fixture is torn down, so
    // that delayed calls falling due in that time run while the fixture is still up.
    void TearDown() override {
        ProgressHud::dismiss();
        settleForm(3000);
        storetest::StoreServerTest::TearDown();
    }
    // Waits (in real time, the test clock held) until the form has heard the reply.
    bool waitForReply(const VC* form) {
        // A reply shows in one of two ways: success leaves the delayed close pending on the form,
        // failure puts the HUD in its error mode. The pending call can be seen because the clock
        // is held; if it moved, the close could run and the count drop back to 0 between two
        // looks. The wait gives up after 15000 ms.
        return testsupport::waitUntil(
            [&] {
                return platform::DelayedCalls::pendingCount(form) > 0 ||
                       ProgressHud::sharedView()->mode() == ProgressHud::Mode::Error;
            },
            15000);
    }
    // The feedback messages the server kept, oldest first; nothing when it keeps none.
    std::optional<QList<QVariantMap>> feedbacks() {
        // A refused request gives nullopt, while a server that has recorded no message gives an
        // empty list. SetUp() depends on this difference to decide whether to skip.
        const auto reply = server_.hook("GET", QStringLiteral("/feedback"));
        if (!reply.ok()) {
            return std::nullopt;
        }
        QList<QVariantMap> kept;
        for (const QVariant& message : reply.json.value(QStringLiteral("feedback")).toList()) {
            kept.append(message.toMap());
        }
        return kept;
    }
    // The server keeps its messages from one case to the next, so the loops that expect exactly
    // one message clear them before building the form.
    void forgetFeedbacks() {
        ASSERT_TRUE(server_.hook("DELETE", QStringLiteral("/feedback")).ok());
    }
};

TEST_F(LackBookForm, RowsAsLaidOutOnEachDevice) {
    struct Case {
        const char* device;
        qreal contactRowHeight;
        qreal fieldInset;
    };
    // The form is pushed on both devices, so the differences checked come from the device and not
    // from the way of showing it: contact rows of 44 against 48, side margins of 16 against 24.
    for (const Case& c : {Case{"phone", 44, 16}, Case{"tablet", 48, 24}}) {
        SCOPED_TRACE(c.device);
        FormStage stage(text("三体"), FormStage::Shown::Pushed, c.device);
        VC* form = stage.form;
        platform::TableView* table = form->tableView();
        EXPECT_EQ(form->title(), text(VC::kTitle));
        ASSERT_NE(form->submitItem(), nullptr);
        EXPECT_EQ(form->submitItem()->title(), text(VC::kSubmitTitle));
        EXPECT_EQ(table->numberOfSections(), 2);
        EXPECT_EQ(table->rectForHeaderInSection(0).height(), 32);
        EXPECT_EQ(table->rectForHeaderInSection(1).height(), 0);

        struct Row {
            IndexPath path;
            VC::Field field;
            const char* placeholder;
            TextField::KeyboardType keyboard;
            TextField::ReturnKeyType returnKey;
            qreal height;
            qreal separatorInset;
        };
        using K = TextField::KeyboardType;
        using R = TextField::ReturnKeyType;
        // Paths are section and row. Section 0 starts with the title field, but row 0 of section 1
        // is the heading checked after the loop, so the phone is at {1, 1}. The last field listed
        // in each section has a separator inset of 0, so its line runs the full width.
        const std::vector<Row> rows = {
            {{0, 0}, VC::BookName, VC::kBookNamePlaceholder, K::Default, R::Done, 44, 16},
            {{0, 1}, VC::Author, VC::kAuthorPlaceholder, K::Default, R::Done, 44, 16},
            {{0, 2}, VC::Publisher, VC::kPublisherPlaceholder, K::Default, R::Done, 44, 0},
            {{1, 1},
             VC::Phone,
             VC::kPhonePlaceholder,
             K::PhonePad,
             R::Next,
             c.contactRowHeight,
             16},
            {{1, 2}, VC::QQ, VC::kQQPlaceholder, K::PhonePad, R::Done, c.contactRowHeight, 0},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.placeholder);
            // The cast gives null for a cell of another class, so a heading found where a field
            // belongs stops the test before the cell is used.
            auto* cell = dynamic_cast<LackBookRegistrationCell*>(table->cellForRow(row.path));
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->reuseIdentifier(), text(VC::kFieldCellIdentifier));
            EXPECT_EQ(table->rectForRow(row.path).height(), row.height);
            EXPECT_EQ(cell->separatorLineInset(), row.separatorInset);
            EXPECT_EQ(cell->separatorLineTailInset(), row.separatorInset);
            EXPECT_EQ(cell->drawHeadLine(), row.field == VC::BookName);
            TextField* field = cell->textField();
            // The tag carries the field's enum value, which ties the text field to the same
            // VC::Field that textField() takes.
            EXPECT_EQ(field->tag(), int(row.field));
            EXPECT_EQ(field->placeholder(), text(row.placeholder));
            EXPECT_EQ(field->keyboardType(), row.keyboard);
            EXPECT_EQ(field->returnKeyType(), row.returnKey);
            EXPECT_EQ(field->textColor(), QColor(51, 51, 51));
            // Across the row's full height, inset by the row's side margin.
            EXPECT_EQ(field->frame(),
                      QRectF(c.fieldInset, 0, cell->bounds().width() - 2 * c.fieldInset,
                             cell->bounds().height()));
        }
        auto* heading = dynamic_cast<TitleCell*>(table->cellForRow({1, 0}));
        ASSERT_NE(heading, nullptr);
        EXPECT_EQ(heading->textLabel()->text(), text(VC::kContactTitle));
        EXPECT_EQ(table->rectForRow({1, 0}).height(), 52);
    }
}

TEST_F(LackBookForm, TheSearchTextFillsTheTitleAndTheButtonWaitsForAContact) {
    // The search text has blanks and a line break around it, and the form trims them: "  三体 \n"
    // becomes "三体" in the keyword, the book name and the field. Filling the title this way does
    // not count as a change of text, so the button is still off.
    FormStage stage(text("  三体 \n"), FormStage::Shown::Presented);
    VC* form = stage.form;
    EXPECT_EQ(form->keyword(), text("三体"));
    EXPECT_EQ(form->bookName(), text("三体"));
    EXPECT_EQ(stage.field(VC::BookName)->text(), text("三体"));
    EXPECT_FALSE(form->submitItem()->isEnabled()) << "no text has changed yet";

    // The form's value drops the blank that the field keeps: "138 1234" is eight characters on
    // screen and seven digits in phoneNumber(). That is why clearing the field below takes eight
    // deletions.
    stage.type(VC::Phone, text("138 1234"));
    EXPECT_EQ(form->phoneNumber(), text("1381234"));
    EXPECT_TRUE(form->submitItem()->isEnabled());
    // Clearing the contact disables it again; a QQ number enables it.
    for (int i = 0; i < 8; ++i) {
        stage.field(VC::Phone)->deleteBackward();
    }
    settleForm();
    EXPECT_TRUE(form->phoneNumber().isEmpty());
    EXPECT_FALSE(form->submitItem()->isEnabled());
    // Five digits are enough for the button although submitting them is refused with kBadQQ. The
    // button depends on a contact being there, not on its being well formed.
    stage.type(VC::QQ, text("12345"));
    EXPECT_TRUE(form->submitItem()->isEnabled());
    // Without a title nothing is sent, whatever the contacts.
    TextField* title = stage.field(VC::BookName);
    title->becomeFirstResponder();
    // With the whole text selected, a single deletion empties the title.
    title->setSelectedRange({0, title->text().size()});
    title->deleteBackward();
    settleForm();
    EXPECT_TRUE(form->bookName().isEmpty());
    EXPECT_FALSE(form->submitItem()->isEnabled());
}

TEST_F(LackBookForm, TheChecksOfWhatWasTyped) {
    // What the cases pin down: a QQ number has 6 to 15 digits and no leading 0, and a mobile has
    // 11 digits, with 13, 15, 17 and 18 accepted as its start and 12 refused. "012345" has a
    // permitted length, so its leading 0 is the reason; "12345a" is six characters long, so the
    // letter is. The QQ is checked before the phone.
    struct Case {
        const char* name;
        TypedForm typed;
        // The refusal shown; none: the message is sent with these contacts.
        const char* refusal;
        // The contacts expected at the server, used when `refusal` is null. A contact left blank
        // is expected as an empty string, and a phone typed in groups as its bare digits.
        const char* mobile;
        const char* qq;
    };
    const std::vector<Case> cases = {
        {"no title", {"", "", "", "13812345678", ""}, VC::kNoBookName, nullptr, nullptr},
        {"only blanks as the title",
         {"   ", "", "", "13812345678", ""},
         VC::kNoBookName,
         nullptr,
         nullptr},
        {"no contact", {"三体", "", "", "", ""}, VC::kNoContact, nullptr, nullptr},
        {"QQ starting with 0", {"三体", "", "", "", "012345"}, VC::kBadQQ, nullptr, nullptr},
        {"QQ of 5 digits", {"三体", "", "", "", "12345"}, VC::kBadQQ, nullptr, nullptr},
        {"QQ of 16 digits", {"三体", "", "", "", "1234567890123456"}, VC::kBadQQ, nullptr, nullptr},
        {"QQ with letters", {"三体", "", "", "", "12345a"}, VC::kBadQQ, nullptr, nullptr},
        {"a bad QQ is named before a bad phone",
         {"三体", "", "", "123", "123"},
         VC::kBadQQ,
         nullptr,
         nullptr},
        {"a landline", {"三体", "", "", "010-12345678", ""}, VC::kBadPhone, nullptr, nullptr},
        {"a mobile starting 12",
         {"三体", "", "", "12812345678", ""},
         VC::kBadPhone,
         nullptr,
         nullptr},
        {"10 digits", {"三体", "", "", "1381234567", ""}, VC::kBadPhone, nullptr, nullptr},
        {"12 digits", {"三体", "", "", "138123456789", ""}, VC::kBadPhone, nullptr, nullptr},
        {"a good QQ, a bad phone",
         {"三体", "", "", "12345", "123456"},
         VC::kBadPhone,
         nullptr,
         nullptr},
        {"a good QQ alone", {"三体", "", "", "", "123456"}, nullptr, "", "123456"},
        {"QQ of 15 digits",
         {"三体", "", "", "", "123456789012345"},
         nullptr,
         "",
         "123456789012345"},
        {"a phone typed in groups",
         {"三体", "", "", "138 1234 5678", ""},
         nullptr,
         "13812345678",
         ""},
        {"a phone starting 15", {"三体", "", "", "15012345678", ""}, nullptr, "15012345678", ""},
        {"a phone starting 17, and a QQ",
         {"三体", "", "", "17012345678", "9876543"},
         nullptr,
         "17012345678",
         "9876543"},
        {"a phone starting 18", {"三体", "", "", "18912345678", ""}, nullptr, "18912345678", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forgetFeedbacks();
        // An empty search text leaves the title blank, so the title under test is exactly what the
        // case types.
        FormStage stage(QString(), FormStage::Shown::Pushed);
        stage.typeAll(c.typed);
        // Called directly and not through the submit button, which is disabled while the title or
        // both contacts are missing. This is how the checks for those cases are reached.
        stage.form->submitFeedback();
        settleForm();
        if (c.refusal) {
            EXPECT_TRUE(formHudShowsError(c.refusal)) << formHudStatus().toStdString();
            EXPECT_TRUE(stage.isShown());
            EXPECT_TRUE(feedbacks().value_or(QList<QVariantMap>()).isEmpty())
                << "a refusal sends nothing";
            // A refusal starts no request, so there is no reply to wait for.
            continue;
        }
        EXPECT_EQ(formHudStatus(), text(VC::kSubmitting));
        ASSERT_TRUE(waitForReply(stage.form));
        const QList<QVariantMap> calls = feedbacks().value_or(QList<QVariantMap>());
        // The count must hold before calls[0] is read; a list that could not be fetched becomes an
        // empty one and stops the test here too.
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0].value(QStringLiteral("mobile")).toString(), text(c.mobile));
        EXPECT_EQ(calls[0].value(QStringLiteral("qq")).toString(), text(c.qq));
    }
}

TEST_F(LackBookForm, TheMessageTheServerRecorded) {
    struct Case {
        const char* name;
        TypedForm typed;
        const char* memo;
    };
    // The memo is the prefix and title, the author and the publisher, joined by a blank and a line
    // break. Both separators stay when the parts are empty, so a title alone gives "缺书:三体 \n \n".
    // Blanks typed inside a part are removed: "三 体" is sent as "三体" and "刘 慈欣" as "刘慈欣".
    const std::vector<Case> cases = {
        {"a title alone", {"三体", "", "", "13812345678", ""}, "缺书:三体 \n \n"},
        {"title, author and publisher",
         {"三 体", "刘 慈欣", "重庆出版社", "13812345678", ""},
         "缺书:三体 \n刘慈欣 \n重庆出版社"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forgetFeedbacks();
        FormStage stage(QString(), FormStage::Shown::Pushed);
        stage.typeAll(c.typed);
        stage.form->submitFeedback();
        ASSERT_TRUE(waitForReply(stage.form));
        const QList<QVariantMap> calls = feedbacks().value_or(QList<QVariantMap>());
        ASSERT_EQ(calls.size(), 1);
        const std::vector<std::pair<const char*, QString>> expected = {
            {"partner", QStringLiteral("0")},
            {"qtype", QStringLiteral("6")},
            {"memo", text(c.memo)},
            {"mobile", QStringLiteral("13812345678")},
            {"qq", QString()},
        };
        for (const auto& [field, value] : expected) {
            // A key missing from the record reads as an empty string, so the failure message names
            // the field that differs.
            EXPECT_EQ(calls[0].value(QString::fromLatin1(field)).toString(), value) << field;
        }
    }
    // The same layout straight from the static function, with null strings for author and
    // publisher and no server involved.
    EXPECT_EQ(VC::memo(text("三体"), QString(), QString()), text("缺书:三体 \n \n"));
}

TEST_F(LackBookForm, ASuccessClosesTheFormASecondLater) {
    struct Case {
        const char* name;
        FormStage::Shown shown;
        const char* device;
    };
    const std::vector<Case> cases = {
        {"presented on a phone", FormStage::Shown::Presented, "phone"},
        {"pushed over the search on a tablet", FormStage::Shown::Pushed, "tablet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The keyword supplies the title, so a phone number is the one thing left to type before
        // the form can be sent.
        FormStage stage(text("三体"), c.shown, c.device);
        stage.type(VC::Phone, text("13812345678"));
        stage.form->submitFeedback();
        EXPECT_EQ(formHudStatus(), text(VC::kSubmitting));
        EXPECT_EQ(ProgressHud::sharedView()->maskType(), ProgressHud::MaskType::Clear)
            << "the screen takes no touches while sending";
        ASSERT_TRUE(waitForReply(stage.form));
        // The clock stood still during the wait, so the delay is measured from the reply. If it is
        // 1000 ms, 999 pass here with the form still up, and the single millisecond that follows
        // makes the close due.
        settleForm(VC::kCloseDelayMs - 1);
        EXPECT_TRUE(stage.isShown());
        EXPECT_EQ(formHudStatus(), text(VC::kSubmitting)) << "the HUD stays until the form goes";
        settleForm(1);
        // The close has just started; this further second lets its transition end before the stage
        // is asked whether the search page is back.
        settleForm(1000);
        EXPECT_TRUE(stage.isBack());
        EXPECT_FALSE(ProgressHud::isVisible());
    }
}

TEST_F(LackBookForm, AFailedSendKeepsEverythingTyped) {
    struct Case {
        const char* name;
        const char* kind;
        const char* field;
        const char* value;
    };
    // Two kinds of failure that must look the same to the user: a reply carrying an error code,
    // and a request answered with HTTP status 500.
    const std::vector<Case> cases = {
        {"an error code", "code", "code", "5"},
        {"a server in trouble", "status", "status", "500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forgetFeedbacks();
        // The fault has to be queued before the form is sent. It is used up by one feedback
        // request, which is why the second send in this case succeeds without anything being
        // reset.
        ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), QStringLiteral("feedback")},
                                        {QStringLiteral("kind"), text(c.kind)},
                                        {text(c.field), text(c.value)}}));
        FormStage stage(text("三体"), FormStage::Shown::Pushed);
        // The title stays empty here because the keyword has already filled it in; the other four
        // fields are typed one by one.
        const TypedForm typed{"", "刘 慈欣", "重庆出版社", "138 1234 5678", "123456"};
        stage.type(VC::Author, typed.author);
        stage.type(VC::Publisher, typed.publisher);
        stage.type(VC::Phone, typed.phone);
        stage.type(VC::QQ, typed.qq);
        stage.form->submitFeedback();
        ASSERT_TRUE(waitForReply(stage.form));
        EXPECT_TRUE(formHudShowsError(VC::kSubmitFailed)) << formHudStatus().toStdString();
        // Two seconds go by, longer than a successful send would leave the form open, to show that
        // a failure schedules no close.
        settleForm(2000);
        EXPECT_TRUE(stage.isShown());
        EXPECT_EQ(stage.form->bookName(), text("三体"));
        // The form's values are free of blanks while the fields keep the text as typed:
        // authorName() is "刘慈欣" and the author field still shows "刘 慈欣". Both must survive the
        // failure.
        EXPECT_EQ(stage.form->authorName(), text("刘慈欣"));
        EXPECT_EQ(stage.form->phoneNumber(), text("13812345678"));
        EXPECT_EQ(stage.field(VC::Author)->text(), typed.author);
        EXPECT_EQ(stage.field(VC::Phone)->text(), typed.phone);
        EXPECT_EQ(stage.field(VC::QQ)->text(), typed.qq);
        EXPECT_TRUE(stage.form->submitItem()->isEnabled());

        // Sent again, it goes through.
        ProgressHud::dismiss();
        stage.form->submitFeedback();
        // This waits for the pending close alone and not with waitForReply(), which also ends on
        // an error; a second failure must not pass for success.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return platform::DelayedCalls::pendingCount(stage.form) > 0; }, 15000));
        const QList<QVariantMap> calls = feedbacks().value_or(QList<QVariantMap>());
        ASSERT_EQ(calls.size(), 1) << "the failed send kept nothing";
        EXPECT_EQ(calls[0].value(QStringLiteral("memo")).toString(),
                  text("缺书:三体 \n刘慈欣 \n重庆出版社"));
        EXPECT_EQ(calls[0].value(QStringLiteral("qq")).toString(), text("123456"));
    }
}

TEST_F(LackBookForm, TheReturnKeyAsksForWhatIsMissing) {
    struct Case {
        const char* name;
        VC::Field field;
        const char* typed;
        // The message; none: the keyboard closes.
        const char* refusal;
    };
    // The return key looks at whether the field is empty, not at whether its content is valid:
    // "138" is no complete mobile number and still passes. The author is optional, so an empty one
    // is accepted.
    const std::vector<Case> cases = {
        {"an empty title", VC::BookName, "", VC::kReturnWithoutBookName},
        {"a title", VC::BookName, "三体", nullptr},
        {"an empty author", VC::Author, "", nullptr},
        {"an empty phone", VC::Phone, "", VC::kNoContact},
        {"an empty QQ", VC::QQ, "", VC::kNoContact},
        {"a phone", VC::Phone, "138", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormStage stage(QString(), FormStage::Shown::Pushed);
        // Clears the HUD and gives it a second to go, so that whatever is visible after the return
        // key was raised by that key.
        ProgressHud::dismiss();
        settleForm(1000);
        // For the empty cases this types nothing but still gives the field the keyboard, which the
        // check two lines below requires.
        stage.type(c.field, text(c.typed));
        TextField* field = stage.field(c.field);
        ASSERT_TRUE(field->isFirstResponder());
        field->pressReturn();
        settleForm();
        if (c.refusal) {
            EXPECT_TRUE(formHudShowsError(c.refusal)) << formHudStatus().toStdString();
            EXPECT_TRUE(field->isFirstResponder()) << "the field keeps the keyboard";
        } else {
            EXPECT_FALSE(ProgressHud::isVisible());
            EXPECT_FALSE(field->isFirstResponder());
        }
    }
}

TEST_F(LackBookForm, TheBackItemReturnsToTheSearch) {
    // One method has to undo both ways of showing the form: popping it when it was pushed,
    // dismissing its navigation when it was presented. isBack() checks for both.
    for (const auto shown : {FormStage::Shown::Pushed, FormStage::Shown::Presented}) {
        FormStage stage(text("三体"), shown);
        stage.form->returnToTheSearch();
        settleForm(1000);
        EXPECT_TRUE(stage.isBack());
        // Leaving by the back item drops the form without sending anything, even though the title
        // was already filled in.
        EXPECT_TRUE(feedbacks().value_or(QList<QVariantMap>()).isEmpty());
    }
}

} // namespace lackbookregistrationtest
