// The feedback form against the store server: the rows, the content box's limits (the
// 1000th character, compositions, surrogate pairs), the checks of what was typed (a refusal
// sends nothing), the type list on a phone and in a tablet popover, the message the server
// kept (enciphered, every sender's kind), the phone popping a second after success, the tablet
// emptying the form, and a failed send keeping everything typed.

#include "src/account/AccountServices.h"
#include "src/net/ServerAddresses.h"
#include "src/net/ZODOdevAPIClient.h"
#include "src/settings/FeedBackTypeListCell.h"
#include "src/settings/FeedBackTypeListVC.h"
#include "src/settings/FeedBackVC.h"
#include "src/settings/LackBookRegistrationCell.h"
#include "src/util/QEBConstants.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/CookieStore.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TableView.h"
#include "platform/views/Window.h"

#include "tests/support/ClockedWait.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestIsolation.h"

#include <gtest/gtest.h>

namespace feedbackformtest {

using platform::IndexPath;
using platform::ProgressHud;
using platform::TextField;
using platform::TextView;

namespace {

// The chosen type is static state of FeedBackTypeListVC, shared by the tests of one process, so
// its reset is registered with the test support. The constant is there to make the registration
// run during static initialization, before main; nothing reads its value.
const bool registered =
    testsupport::addProcessReset([] { FeedBackTypeListVC::resetSelectedType(); });

// The longest wait for a server reply, in milliseconds of real time; the test clock plays no part
// in it.
constexpr int kReplyWaitMs = 15000;

// The literals hold Chinese text in UTF-8, which fromLatin1 would turn into one wrong character
// per byte.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Lets the form react to what just happened. The first pass over the events lets queued work start
// its timers before the clock moves, and the last one handles what the advance set off. With 0 the
// clock stays where it is and only events are processed.
void settle(qint64 ms = 0) {
    testsupport::processEvents();
    if (ms > 0) {
        testsupport::testClock().advance(ms);
    }
    testsupport::processEvents();
}

// Gives an empty string while the HUD is hidden, so a status left over from an earlier message
// can't satisfy a comparison.
QString hudStatus() {
    return ProgressHud::isVisible() ? ProgressHud::sharedView()->status() : QString();
}

// Asks for a visible HUD, the error mode and the exact message together; the same text in a
// progress HUD would not count.
bool hudShowsError(const char* message) {
    return ProgressHud::isVisible() &&
           ProgressHud::sharedView()->mode() == ProgressHud::Mode::Error &&
           hudStatus() == text(message);
}

// The form pushed over a page in a window, on a device.
class FormStage {
public:
    explicit FormStage(const char* device = "phone")
        : device_(QString::fromLatin1(device)) {
        // The device override is a member and so already in force here. Forgetting the remembered
        // device type makes QEBConstants work it out again for this stage's device instead of an
        // earlier one's.
        QEBConstants::forgetDeviceType();
        under = new platform::ViewController();
        navigation = new platform::NavigationController(under);
        window = std::make_unique<platform::Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        settle();
        // The form comes from the account services, the way the app gets it, and the cast checks
        // that it is the expected class.
        std::unique_ptr<platform::ViewController> made = AccountServices::shared().makeFeedBackVC();
        form = qobject_cast<FeedBackVC*>(made.get());
        EXPECT_NE(form, nullptr) << "the Me tab's feedback row opens the form";
        // release() gives up the stage's ownership, so from here the form lives as long as the
        // navigation keeps it; the stage only watches it through a QPointer.
        navigation->pushViewController(made.release(), true);
        // The push is animated, so a second of test time passes before the form is laid out and
        // used.
        settle(1000);
        form->view()->layoutIfNeeded();
    }
    // The HUD and the window go first, then a second of test time lets leftover work run out while
    // the device override still holds. The device type is forgotten last, so the next stage
    // doesn't inherit this one's answer.
    ~FormStage() {
        ProgressHud::dismiss();
        window.reset();
        settle(1000);
        QEBConstants::forgetDeviceType();
    }

    platform::TableView* table() const { return form->tableView(); }
    TextView* box() const { return form->contentView(); }
    TextField* field(bool phone) const { return phone ? form->phoneField() : form->qqField(); }
    void typeContent(const QString& value) {
        // Focus has to come before the text: it clears the grey hint, which is real text in the
        // box and would otherwise mix with what is typed.
        box()->becomeFirstResponder();
        box()->insertText(value);
        settle();
    }
    void type(bool phone, const QString& value) {
        TextField* f = field(phone);
        // A fatal assertion leaves only this helper, not the test that called it; the test goes on
        // with the failure recorded.
        ASSERT_NE(f, nullptr);
        f->becomeFirstResponder();
        // An empty value still moves the focus into the field, so the content box ends its editing
        // even when a case types no contact.
        if (!value.isEmpty()) {
            f->insertText(value);
        }
        settle();
    }
    // The pointer is tested first because it turns null once the form is destroyed, as can happen
    // after a pop.
    bool isShown() const { return form && navigation->topViewController() == form; }
    // Reads the type as the row displays it, which the tests compare separately from the code in
    // feedBackType(). Without a cell for the row the result is an empty string.
    QString typeDetail() const {
        platform::TableViewCell* row = table()->cellForRow(IndexPath(1, 0));
        return row ? row->detailTextLabel()->text() : QString();
    }

    std::unique_ptr<platform::Window> window;
    // The stage never deletes this page or the navigation controller itself; its destructor resets
    // only the window.
    platform::ViewController* under = nullptr;
    platform::NavigationController* navigation = nullptr;
    // Becomes null by itself when the form is destroyed, so a test can ask about the form after it
    // was popped.
    QPointer<FeedBackVC> form;

private:
    platform::DeviceProfile::Override device_;
};

// GoogleTest builds a new fixture for each test, so each test has its own store server. Cookies
// are process-wide and are therefore cleared before and after.
class FeedbackForm : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a server that didn't start
        // is reported once with its own error.
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
        platform::CookieStore::shared().deleteAllCookies();
    }
    void TearDown() override {
        ProgressHud::dismiss();
        // Moves the test clock well past the form's one-second delays, so no delayed call is left
        // to fire in the next test.
        settle(3000);
        platform::CookieStore::shared().deleteAllCookies();
    }
    // Waits (in real time, the test clock held) until the form has heard the reply.
    static bool waitForReply(const FeedBackVC* form, bool pad = false) {
        // Recognises a reply by its effects. Success on a phone leaves a delayed call pending on
        // the form, the later pop, and a failure puts the HUD in error mode. A tablet's success
        // schedules no pop, so there a vanished HUD counts as well. Because a hidden HUD satisfies
        // the tablet's condition at once, call this only after submitFeedback() has put the HUD
        // up.
        return testsupport::waitUntil(
            [&] {
                testsupport::processEvents();
                return platform::DelayedCalls::pendingCount(form) > 0 ||
                       (ProgressHud::isVisible() &&
                        ProgressHud::sharedView()->mode() == ProgressHud::Mode::Error) ||
                       (pad && !ProgressHud::isVisible());
            },
            kReplyWaitMs);
    }
    // The feedback messages the server kept, oldest first.
    QList<QVariantMap> feedbacks() const {
        const auto reply = server_.hook("GET", QStringLiteral("/feedback"));
        // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that
        // returns a value. A failed request is recorded as a failure and the list is then whatever
        // the body yielded.
        EXPECT_TRUE(reply.ok()) << reply.body.toStdString();
        QList<QVariantMap> kept;
        for (const QVariant& message : reply.json.value(QStringLiteral("feedback")).toList()) {
            kept.append(message.toMap());
        }
        return kept;
    }
    // The server outlives the single cases of a test, so those that count messages clear the
    // earlier ones first.
    void forgetFeedbacks() {
        ASSERT_TRUE(server_.hook("DELETE", QStringLiteral("/feedback")).ok());
    }

    testsupport::StoreServer server_;
};

} // namespace

TEST_F(FeedbackForm, RowsAndTheHintOnEachDevice) {
    struct Case {
        const char* device;
        qreal contactRowHeight;
        qreal boxInset;
    };
    // The devices differ only in the height of the two contact rows and in the box's side inset;
    // everything else below must hold on both.
    for (const Case& c : {Case{"phone", 44, 16}, Case{"tablet", 48, 56}}) {
        SCOPED_TRACE(c.device);
        FormStage stage(c.device);
        FeedBackVC* form = stage.form;
        platform::TableView* table = stage.table();
        EXPECT_EQ(form->title(), text("意见反馈"));
        EXPECT_EQ(table->numberOfSections(), 4);
        const std::vector<std::pair<IndexPath, qreal>> heights = {{{1, 0}, 44},
                                                                  {{2, 0}, 110},
                                                                  {{3, 0}, 52},
                                                                  {{3, 1}, c.contactRowHeight},
                                                                  {{3, 2}, c.contactRowHeight}};
        for (const auto& [path, height] : heights) {
            // On a mismatch section and row are printed side by side, so "31" means section 3, row
            // 1.
            EXPECT_EQ(table->rectForRow(path).height(), height) << path.section() << path.row();
        }
        EXPECT_EQ(table->rectForFooterInSection(0).height(), 32);
        EXPECT_EQ(table->rectForFooterInSection(1).height(), 32);
        EXPECT_EQ(table->rectForFooterInSection(2).height(), 0);
        // Nothing stored: the first type, code "0", now stored.
        EXPECT_EQ(stage.typeDetail(), text("功能意见"));
        EXPECT_EQ(form->feedBackType(), QStringLiteral("0"));
        // The defaults hold the type's title, while feedBackType() gives its code: the first type
        // is stored as 功能意见 and sent as "0".
        EXPECT_EQ(platform::UserDefaults::standard().stringForKey(
                      QString::fromLatin1(FeedBackVC::kSelectedTypeKey)),
                  text("功能意见"));
        // The box shows the hint in grey; editing clears it, leaving it empty puts it back.
        TextView* box = stage.box();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->tag(), 1002);
        // The inset applies on both sides, so the box is 32 narrower than the table on a phone and
        // 112 on a tablet. From top to bottom, 14 + 82 leaves another 14 of the row's 110.
        EXPECT_EQ(box->frame(),
                  QRectF(c.boxInset, 14, table->bounds().width() - 2 * c.boxInset, 82));
        EXPECT_EQ(box->text(), text(FeedBackVC::kContentHint));
        EXPECT_EQ(box->textColor(), QColor(165, 165, 165));
        box->becomeFirstResponder();
        settle();
        EXPECT_TRUE(box->text().isEmpty());
        EXPECT_EQ(box->textColor(), QColor(51, 51, 51));
        box->resignFirstResponder();
        settle();
        EXPECT_EQ(box->text(), text(FeedBackVC::kContentHint));
        // The hint is the box's text but never the form's content, so an untouched box counts as
        // empty when the form is submitted.
        EXPECT_TRUE(form->feedBackContent().isEmpty());
        // The fields.
        for (bool phone : {true, false}) {
            TextField* field = stage.field(phone);
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->tag(), phone ? 1003 : 1004);
            EXPECT_EQ(field->placeholder(), text(phone ? "手机号码" : "QQ号码"));
            EXPECT_EQ(field->keyboardType(), TextField::KeyboardType::PhonePad);
            // The phone field's return key leads on to the QQ field, and the QQ field's ends the
            // input.
            EXPECT_EQ(field->returnKeyType(),
                      phone ? TextField::ReturnKeyType::Next : TextField::ReturnKeyType::Done);
        }
        // The submit title turns to the theme colour once a text and a contact are there.
        EXPECT_EQ(form->submitBtn()->titleColorForState(platform::Control::StateNormal),
                  QColor(165, 165, 165));
        stage.typeContent(text("很好用的应用"));
        // Content alone leaves the title grey. The QQ number typed next completes the pair, which
        // shows that one contact of either kind is enough.
        EXPECT_EQ(form->submitBtn()->titleColorForState(platform::Control::StateNormal),
                  QColor(165, 165, 165));
        stage.type(false, QStringLiteral("123456"));
        EXPECT_EQ(form->submitBtn()->titleColorForState(platform::Control::StateNormal),
                  QEBConstants::themeMainColor());
        EXPECT_TRUE(form->submitBtn()->isEnabled());
    }
}

TEST_F(FeedbackForm, TheContentBoxStopsAtAThousandCharacters) {
    FormStage stage;
    FeedBackVC* form = stage.form;
    TextView* box = stage.box();
    // The 999th character shows nothing; the 1000th shows the limit and stays.
    stage.typeContent(QString(999, u'a'));
    EXPECT_FALSE(ProgressHud::isVisible());
    // typeContent() left the box focused, so this goes in at the end of the 999 letters.
    box->insertText(QStringLiteral("b"));
    settle();
    EXPECT_TRUE(hudShowsError(FeedBackVC::kMaxLengthReached)) << hudStatus().toStdString();
    EXPECT_EQ(box->text().size(), 1000);
    EXPECT_EQ(form->feedBackContent().size(), 1000);
    // Dismissed so that the checks in the loop can't pass on this message.
    ProgressHud::dismiss();

    struct Case {
        const char* name;
        QString typed;
        QString kept;
    };
    // One emoji is two UTF-16 units in a QString. After 999 letters it would make 1001, and a cut
    // at 1000 would leave half of it, so the whole pair goes and 999 remain. After 998 letters it
    // makes exactly 1000 and stays.
    const QString smile = QString::fromUtf8("😀");
    const std::vector<Case> cases = {
        {"a paste beyond the limit is cut", QString(1005, u'x'), QString(1000, u'x')},
        {"a cut never splits a surrogate pair", QString(999, u'x') + smile, QString(999, u'x')},
        {"a pair that fits stays", QString(998, u'x') + smile, QString(998, u'x') + smile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one form, so the box is emptied to make each start from zero characters.
        box->setText(QString());
        box->insertText(c.typed);
        settle();
        EXPECT_EQ(box->text(), c.kept);
        EXPECT_EQ(form->feedBackContent(), c.kept);
        // The message is due in all three cases: when text was cut to 1000, when dropping the pair
        // left 999, and when the text fits with exactly 1000.
        EXPECT_TRUE(hudShowsError(FeedBackVC::kMaxLengthReached));
        ProgressHud::dismiss();
    }

    // A composition is not cut while it goes on; once committed the text is cut.
    box->setText(QString(998, u'x'));
    // Marked text is the unfinished input of an input method. Its five letters bring the box to
    // 1003, and cutting there would break the composition while the user is still choosing
    // characters.
    box->setMarkedText(QStringLiteral("zhong"));
    settle();
    EXPECT_FALSE(ProgressHud::isVisible());
    EXPECT_EQ(box->markedText(), QStringLiteral("zhong"));
    EXPECT_EQ(box->text().size(), 998 + 5);
    // Committing replaces the five marked letters with two characters: 998 + 2 = 1000. Both stay,
    // and the message appears because the limit is reached.
    box->insertText(text("中文"));
    settle();
    EXPECT_EQ(box->text(), QString(998, u'x') + text("中文"));
    EXPECT_EQ(form->feedBackContent().size(), 1000);
    EXPECT_TRUE(hudShowsError(FeedBackVC::kMaxLengthReached));
}

TEST_F(FeedbackForm, AReturnInTheBoxClosesTheKeyboardAndAnEmptyContactAsks) {
    FormStage stage;
    TextView* box = stage.box();
    stage.typeContent(text("第一行"));
    ASSERT_TRUE(box->isFirstResponder());
    // The box takes a line break as the end of editing: the text stays unchanged and the focus
    // goes.
    box->insertText(QStringLiteral("\n"));
    settle();
    EXPECT_EQ(box->text(), text("第一行"));
    EXPECT_FALSE(box->isFirstResponder());

    TextField* phone = stage.field(true);
    phone->becomeFirstResponder();
    // Calls the delegate method directly, as the return key would. With an empty field it refuses,
    // names the missing contact and leaves the focus where it was.
    EXPECT_FALSE(stage.form->textFieldShouldReturn(phone));
    EXPECT_TRUE(hudShowsError(FeedBackVC::kNoContact));
    EXPECT_TRUE(phone->isFirstResponder());
    ProgressHud::dismiss();
    // Three digits are enough here, because the return key asks only for a field that isn't empty.
    // The number's form is checked on submitting, where a 10-digit number is still refused.
    stage.type(true, QStringLiteral("138"));
    EXPECT_TRUE(stage.form->textFieldShouldReturn(phone));
    EXPECT_FALSE(phone->isFirstResponder());
}

TEST_F(FeedbackForm, TheChecksOfWhatWasTyped) {
    struct Case {
        const char* name;
        QString content;
        const char* phone;
        const char* qq;
        // The refusal shown; none: the message is sent with these contacts.
        const char* refusal;
        // What the server must have kept for an accepted message. Cases with a refusal leave both
        // empty, and the loop never reads them there.
        const char* mobile;
        const char* sentQq;
    };
    // Five characters is the shortest content accepted, so the contact cases built on it can fail
    // only because of their contacts.
    const QString five = text("五个字意见");
    // The cases stand on both sides of each limit: 4 and 5 characters of content, 5 and 6 or 15
    // and 16 digits of a QQ, 10, 11 and 12 digits of a phone. Length is measured without the
    // surrounding blanks: "  四个字啊 \n" has 8 characters but counts as 4. The full-width space is a
    // blank too. When both contacts are bad, the QQ is the one reported.
    const std::vector<Case> cases = {
        {"no content", QString(), "13812345678", "", FeedBackVC::kEmptyContent, "", ""},
        {"blanks and line breaks only", text("  \n　 "), "13812345678", "",
         FeedBackVC::kEmptyContent, "", ""},
        {"4 characters", text("四个字啊"), "13812345678", "", FeedBackVC::kBadContentLength, "",
         ""},
        {"4 characters in blanks", text("  四个字啊 \n"), "13812345678", "",
         FeedBackVC::kBadContentLength, "", ""},
        {"no contact", five, "", "", FeedBackVC::kNoContact, "", ""},
        {"QQ of 5 digits", five, "", "12345", FeedBackVC::kBadQQ, "", ""},
        {"QQ with a leading zero", five, "", "0123456", FeedBackVC::kBadQQ, "", ""},
        {"QQ of 16 digits", five, "", "1234567890123456", FeedBackVC::kBadQQ, "", ""},
        {"a bad QQ is named before a bad phone", five, "123", "123", FeedBackVC::kBadQQ, "", ""},
        {"a phone starting 12", five, "12812345678", "", FeedBackVC::kBadPhone, "", ""},
        {"10 digits", five, "1381234567", "", FeedBackVC::kBadPhone, "", ""},
        {"12 digits", five, "138123456789", "", FeedBackVC::kBadPhone, "", ""},
        {"a landline", five, "010-12345678", "", FeedBackVC::kBadPhone, "", ""},
        {"5 characters and a phone starting 13", five, "13812345678", "", nullptr, "13812345678",
         ""},
        {"a phone starting 15", five, "15012345678", "", nullptr, "15012345678", ""},
        {"a phone starting 17", five, "17012345678", "", nullptr, "17012345678", ""},
        {"a phone starting 18, typed in groups", five, "189 1234 5678", "", nullptr, "18912345678",
         ""},
        {"only a QQ of 6 digits", five, "", "123456", nullptr, "", "123456"},
        {"a QQ of 15 digits with a phone", five, "13812345678", "123456789012345", nullptr,
         "13812345678", "123456789012345"},
        {"1000 characters", QString(1000, u'y'), "13812345678", "", nullptr, "13812345678", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forgetFeedbacks();
        // A new form for each case, so neither typed text nor a pending pop carries over.
        FormStage stage;
        // With no content the box is never focused and still shows its hint, so this case also
        // proves that the hint isn't taken for content.
        if (!c.content.isEmpty()) {
            stage.typeContent(c.content);
        }
        stage.type(true, text(c.phone));
        stage.type(false, text(c.qq));
        // Typing 1000 characters already raises the limit message; dismissing it means the HUD
        // checked below comes from submitting.
        ProgressHud::dismiss();
        stage.form->submitFeedback();
        settle();
        if (c.refusal) {
            EXPECT_TRUE(hudShowsError(c.refusal)) << hudStatus().toStdString();
            EXPECT_TRUE(stage.isShown());
            EXPECT_EQ(stage.field(true)->text(), text(c.phone)) << "what was typed stays";
            // Nothing reaches the server: a later message would be the only one kept.
            EXPECT_TRUE(feedbacks().isEmpty()) << "a refusal sends nothing";
            // A refused form has no reply to wait for, so the checks of a sent message don't
            // apply.
            continue;
        }
        EXPECT_EQ(hudStatus(), text(FeedBackVC::kSubmitting));
        EXPECT_EQ(ProgressHud::sharedView()->maskType(), ProgressHud::MaskType::Clear);
        // The server is asked only after the form has heard its reply; asking earlier could find
        // the message not yet kept.
        ASSERT_TRUE(waitForReply(stage.form));
        const QList<QVariantMap> kept = feedbacks();
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(kept[0].value(QStringLiteral("partner")).toString(), QStringLiteral("0"));
        // No case chooses a type, so each message carries the code of the first one.
        EXPECT_EQ(kept[0].value(QStringLiteral("qtype")).toString(), QStringLiteral("0"));
        EXPECT_EQ(kept[0].value(QStringLiteral("memo")).toString(), c.content.trimmed());
        EXPECT_EQ(kept[0].value(QStringLiteral("mobile")).toString(), text(c.mobile));
        EXPECT_EQ(kept[0].value(QStringLiteral("qq")).toString(), text(c.sentQq));
    }
}

TEST_F(FeedbackForm, ChoosingTheTypeOnAPhone) {
    forgetFeedbacks();
    FormStage stage;
    // Selects the row through the form's own table method instead of a simulated touch.
    stage.form->didSelectRow(stage.table(), IndexPath(1, 0));
    settle(1000);
    auto* list = qobject_cast<FeedBackTypeListVC*>(stage.navigation->topViewController());
    ASSERT_NE(list, nullptr) << "the list is pushed";
    EXPECT_EQ(list->title(), text("反馈类型"));
    // The order of this list matters: a type's position is the code sent for it, so row 5 goes out
    // as "5" and, in the tablet test, row 2 as "2".
    EXPECT_EQ(list->optionsArray(), FeedBackVC::feedBackTypes());
    platform::TableView* rows = list->tableView();
    rows->layoutIfNeeded();
    ASSERT_EQ(rows->numberOfRows(1), 6);
    for (int i = 0; i < 6; ++i) {
        auto* cell = dynamic_cast<FeedBackTypeListCell*>(rows->cellForRow(IndexPath(1, i)));
        ASSERT_NE(cell, nullptr);
        // The check mark sits on the current type, still the first one, and only the last row has
        // the separator across the whole width.
        EXPECT_EQ(cell->showCheckMark(), i == 0) << i;
        EXPECT_EQ(cell->showWholeSeparatorLine(), i == 5) << i;
        EXPECT_EQ(cell->checkMarkView()->isHidden(), i != 0) << i;
    }
    list->didSelectRow(rows, IndexPath(1, 5));
    settle(1000);
    EXPECT_EQ(stage.navigation->topViewController(), stage.form.data()) << "the list pops";
    // One choice has to arrive in four places: the list's static selection, the stored title, the
    // form's row and the code it sends.
    EXPECT_EQ(FeedBackTypeListVC::selectedType(), text("其他"));
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey(
                  QString::fromLatin1(FeedBackVC::kSelectedTypeKey)),
              text("其他"));
    EXPECT_EQ(stage.typeDetail(), text("其他"));
    EXPECT_EQ(stage.form->feedBackType(), QStringLiteral("5"));

    stage.typeContent(text("其他方面的意见"));
    // Only a QQ is given, so the message must reach the server with an empty mobile.
    stage.type(false, QStringLiteral("7654321"));
    stage.form->submitFeedback();
    ASSERT_TRUE(waitForReply(stage.form));
    const QList<QVariantMap> kept = feedbacks();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].value(QStringLiteral("qtype")).toString(), QStringLiteral("5"));
    EXPECT_EQ(kept[0].value(QStringLiteral("mobile")).toString(), QString());

    // A success pops the form a second later, the HUD ending with it.
    settle(FeedBackVC::kCloseDelayMs - 1);
    // The test clock stood still during the wait for the reply, so this is exactly one millisecond
    // before the pop is due.
    EXPECT_TRUE(stage.isShown());
    EXPECT_EQ(hudStatus(), text(FeedBackVC::kSubmitting));
    // The last millisecond sets off the pop, and the second after it lets the animation finish.
    settle(1);
    settle(1000);
    EXPECT_EQ(stage.navigation->topViewController(), stage.under);
    EXPECT_FALSE(ProgressHud::isVisible());
}

TEST_F(FeedbackForm, TheTabletPopoverClosesOnASecondTapAndASuccessEmptiesTheForm) {
    forgetFeedbacks();
    FormStage stage("tablet");
    FeedBackVC* form = stage.form;
    form->didSelectRow(stage.table(), IndexPath(1, 0));
    settle(1000);
    platform::ViewController* popover = form->curPopover();
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->modalPresentationStyle(),
              platform::ViewController::ModalPresentationStyle::Popover);
    EXPECT_EQ(popover->preferredContentSize(), QSizeF(300, 360));
    // A presenting controller shows that the popover is really on screen and not merely created.
    EXPECT_TRUE(popover->presentingViewController());
    // A second tap closes it and opens none.
    form->didSelectRow(stage.table(), IndexPath(1, 0));
    settle(1000);
    // The form must forget the popover, and neither the form nor the navigation controller around
    // it may still present one, since a presentation can be held by either.
    EXPECT_EQ(form->curPopover(), nullptr);
    EXPECT_EQ(form->presentedViewController(), nullptr);
    EXPECT_EQ(stage.navigation->presentedViewController(), nullptr);

    // Chosen in the popover: the list closes it.
    form->didSelectRow(stage.table(), IndexPath(1, 0));
    settle(1000);
    // The popover is a navigation controller wrapping the type list. It is held weakly because
    // closing may destroy it, and the check after the choice accepts either outcome: gone, or no
    // longer presented.
    QPointer<platform::NavigationController> navigation =
        qobject_cast<platform::NavigationController*>(form->curPopover());
    ASSERT_NE(navigation, nullptr);
    auto* list = qobject_cast<FeedBackTypeListVC*>(navigation->topViewController());
    ASSERT_NE(list, nullptr);
    list->didSelectRow(list->tableView(), IndexPath(1, 2));
    settle(1000);
    EXPECT_TRUE(!navigation || !navigation->presentingViewController()) << "the popover closed";
    EXPECT_EQ(stage.typeDetail(), text("新需求"));
    EXPECT_EQ(form->feedBackType(), QStringLiteral("2"));

    stage.typeContent(text("希望增加夜间模式"));
    stage.type(true, QStringLiteral("13812345678"));
    stage.type(false, QStringLiteral("123456"));
    form->submitFeedback();
    // Passes true because a tablet's success leaves no pop pending; the vanished HUD is the sign
    // to wait for.
    ASSERT_TRUE(waitForReply(form, true));
    settle();
    EXPECT_FALSE(ProgressHud::isVisible());
    EXPECT_TRUE(stage.isShown()) << "the tablet's form stays";
    EXPECT_TRUE(form->feedBackContent().isEmpty());
    EXPECT_TRUE(form->feedBackPhoneNumber().isEmpty());
    EXPECT_TRUE(form->feedBackQqNumber().isEmpty());
    // The form keeps its own values beside the text in its views, so both are checked; clearing
    // one alone would leave the form sending something other than what it shows.
    EXPECT_TRUE(stage.field(true)->text().isEmpty());
    EXPECT_TRUE(stage.field(false)->text().isEmpty());
    EXPECT_EQ(stage.box()->text(), text(FeedBackVC::kContentHint));
    EXPECT_EQ(form->submitBtn()->titleColorForState(platform::Control::StateNormal),
              QColor(165, 165, 165));
    const QList<QVariantMap> kept = feedbacks();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].value(QStringLiteral("qtype")).toString(), QStringLiteral("2"));
    // The emptied form hasn't touched the message: the server has the text as it was typed.
    EXPECT_EQ(kept[0].value(QStringLiteral("memo")).toString(), text("希望增加夜间模式"));
}

TEST_F(FeedbackForm, AFailedSendKeepsEverythingTyped) {
    struct Case {
        const char* name;
        const char* kind;
        const char* field;
        const char* value;
    };
    // The first case makes the server answer with an error code in its reply, the second with HTTP
    // status 500; the form must treat both alike.
    const std::vector<Case> cases = {
        {"an error code", "code", "code", "5"},
        {"a server in trouble", "status", "status", "500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forgetFeedbacks();
        // Queued before the form submits, and used up by one feedback request, so the second
        // attempt below gets a normal answer.
        ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), QStringLiteral("feedback")},
                                        {QStringLiteral("kind"), text(c.kind)},
                                        {text(c.field), text(c.value)}}));
        FormStage stage;
        stage.typeContent(text("  阅读体验很好 "));
        stage.type(true, text("138 1234 5678"));
        stage.form->submitFeedback();
        ASSERT_TRUE(waitForReply(stage.form));
        EXPECT_TRUE(hudShowsError(FeedBackVC::kSubmitFailed)) << hudStatus().toStdString();
        // Two seconds outlast the one second the error is shown, and the form must still be there
        // afterwards.
        settle(2000);
        EXPECT_FALSE(ProgressHud::isVisible()) << "the failure shows for a second";
        EXPECT_TRUE(stage.isShown());
        // The form's values are tidied while its views keep the input as typed: the content loses
        // its outer blanks, and "138 1234 5678" becomes 13812345678 only in the form's number.
        EXPECT_EQ(stage.form->feedBackContent(), text("阅读体验很好"));
        EXPECT_EQ(stage.box()->text(), text("  阅读体验很好 "));
        EXPECT_EQ(stage.field(true)->text(), text("138 1234 5678"));
        EXPECT_EQ(stage.form->feedBackPhoneNumber(), text("13812345678"));
        EXPECT_TRUE(feedbacks().isEmpty());

        // Sent again, it goes through.
        stage.form->submitFeedback();
        // The earlier error has left the screen by now, so it can't end this wait too soon. A
        // single kept message then shows that the failed attempt left nothing behind.
        ASSERT_TRUE(waitForReply(stage.form));
        ASSERT_EQ(feedbacks().size(), 1);
    }
}

TEST_F(FeedbackForm, TheServerTakesEveryKindOfSenderButOnlyEnciphered) {
    forgetFeedbacks();
    struct Case {
        const char* name;
        QVariantMap parameters;
    };
    // These messages go through the client without a form. Type "6" lies outside the form's own
    // list, which ends at "5", and the last case leaves out the mobile key altogether instead of
    // sending it empty.
    const std::vector<Case> cases = {
        {"the form's last type",
         {{"partner", "0"},
          {"qtype", "5"},
          {"memo", text("其他意见内容")},
          {"mobile", ""},
          {"qq", "123456"}}},
        {"the missing-book form",
         {{"partner", "0"},
          {"qtype", "6"},
          {"memo", text("缺书:三体 \n \n")},
          {"mobile", "13812345678"},
          {"qq", ""}}},
        {"the wallet's failure report, without a mobile",
         {{"partner", "0"}, {"qtype", "5"}, {"memo", text("充值失败")}, {"qq", "000000000"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool answered = false;
        bool succeeded = false;
        ZODOdevAPIClient::defaultClient().SecurePOST(
            QStringLiteral("feedback"), ServerAddresses::gateway(), c.parameters,
            [&](const QVariant&) { answered = succeeded = true; },
            [&](const NetError&, const QVariant&) { answered = true; });
        // Each message is answered before the next is sent, so the server keeps them in the order
        // of the cases, which the indexes below rely on.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                testsupport::processEvents();
                return answered;
            },
            kReplyWaitMs));
        EXPECT_TRUE(succeeded);
    }
    const QList<QVariantMap> kept = feedbacks();
    ASSERT_EQ(kept.size(), int(cases.size()));
    EXPECT_EQ(kept[1].value(QStringLiteral("qtype")).toString(), QStringLiteral("6"));
    EXPECT_EQ(kept[2].value(QStringLiteral("qq")).toString(), QStringLiteral("000000000"));
    // A key missing from the map also reads as an empty string, so this holds whether the server
    // keeps an empty mobile or none.
    EXPECT_EQ(kept[2].value(QStringLiteral("mobile")).toString(), QString());

    // The same message sent in the clear is refused and kept nowhere.
    bool answered = false;
    bool succeeded = false;
    // Uses the parameters that were accepted above in enciphered form, so their content can't be
    // the reason for the refusal.
    ZODOdevAPIClient::defaultClient().POST(
        QStringLiteral("feedback"), cases[0].parameters,
        [&](const QVariant&) { answered = succeeded = true; },
        [&](const NetError&, const QVariant&) { answered = true; });
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            testsupport::processEvents();
            return answered;
        },
        kReplyWaitMs));
    EXPECT_FALSE(succeeded);
    // The count is still that of the enciphered messages, so the refused one was not added.
    EXPECT_EQ(feedbacks().size(), int(cases.size()));
}

} // namespace feedbackformtest
