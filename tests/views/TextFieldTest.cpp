/*
 * Checks a single-line text field from the outside: how editing begins and ends, which edits reach
 * the delegate, and what the field reports afterwards. The fixture puts one field in a key window
 * and records three separate streams, namely delegate calls, control events and notifications,
 * which the tests compare as whole lists to catch extra or misordered entries. Edits come in
 * through the field's own methods or as Qt key events sent to its inner line editor, and both must
 * end in the same delegate request. The last test leaves the widgets aside and checks the function
 * that works out an edit from two texts and a cursor.
 */
#include "platform/views/TextField.h"

#include "platform/core/NotificationCenter.h"
#include "platform/views/EventInjector.h"
#include "platform/views/KeyboardEvents.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QGraphicsProxyWidget>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace textfieldtest {

namespace {

using platform::Control;
using platform::EventInjector;
using platform::KeyboardEvents;
using platform::NotificationCenter;
using platform::TextField;
using platform::TextRange;
using platform::Window;

// Writes what it is asked and told; its answers are set by the test.
class RecordingDelegate : public platform::TextFieldDelegate {
public:
    // Questions and reports share one list, so their relative order can be checked.
    QStringList log;
    bool allowBegin = true;
    bool allowEnd = true;
    bool allowClear = true;
    bool allowReturn = true;
    // Left empty, it allows every change; a test sets it to decide by range and text.
    std::function<bool(TextField*, const TextRange&, const QString&)> change;

    bool textFieldShouldBeginEditing(TextField*) override {
        log << QStringLiteral("should-begin");
        return allowBegin;
    }
    void textFieldDidBeginEditing(TextField*) override { log << QStringLiteral("did-begin"); }
    bool textFieldShouldEndEditing(TextField*) override {
        log << QStringLiteral("should-end");
        return allowEnd;
    }
    void textFieldDidEndEditing(TextField*) override { log << QStringLiteral("did-end"); }
    bool textFieldShouldChangeCharactersInRange(TextField* field, const TextRange& range,
                                                const QString& text) override {
        // The expected strings in the tests repeat this format exactly: location, length, then the
        // new text in quotes, so a deletion shows as ''. The text is filled in last, so a percent
        // sign in it is not taken for a placeholder.
        log << QStringLiteral("change %1,%2 '%3'").arg(range.location).arg(range.length).arg(text);
        return change ? change(field, range, text) : true;
    }
    bool textFieldShouldClear(TextField*) override {
        log << QStringLiteral("should-clear");
        return allowClear;
    }
    bool textFieldShouldReturn(TextField*) override {
        log << QStringLiteral("should-return");
        return allowReturn;
    }
};

// Builds a window with one field for each test and listens to the field in every way it reports.
// The field is not the first responder at the start, so a test that edits must call
// becomeFirstResponder or tap it.
class TextFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventInjector::advance(1000);
        window = std::make_unique<Window>();
        window->makeKeyAndVisible();
        // Covers x 20 to 220 and y 100 to 140 in the window, so the taps at (120, 120) hit its
        // centre.
        field = new TextField(QRectF(20, 100, 200, 40));
        field->setDelegate(&delegate);
        window->addSubview(field);
        field->addAction(
            [this](Control*, platform::Event*) { events << QStringLiteral("changed"); },
            Control::EditingChanged);
        field->addAction([this](Control*, platform::Event*) { events << QStringLiteral("begin"); },
                         Control::EditingDidBegin);
        field->addAction([this](Control*, platform::Event*) { events << QStringLiteral("end"); },
                         Control::EditingDidEnd);
        // All three names go to one list, so a test can check both which notifications came and
        // which did not.
        for (const char* name :
             {TextField::kTextDidBeginEditingNotification, TextField::kTextDidChangeNotification,
              TextField::kTextDidEndEditingNotification}) {
            NotificationCenter::defaultCenter().addObserver(
                QString::fromLatin1(name), field,
                [this](const platform::Notification& n) { notifications << n.name; }, field);
        }
    }

    // The keyboard is reached through shared() and not through the fixture, so a test that ends
    // while still editing would otherwise leave it up for the next one.
    void TearDown() override { KeyboardEvents::shared().hide(); }

    // Declared before the window, so it is destroyed after it and the field's delegate pointer
    // stays valid while the window goes away.
    RecordingDelegate delegate;
    std::unique_ptr<Window> window;
    // Handed to the window through addSubview; the fixture itself does not delete it.
    TextField* field = nullptr;
    QStringList events;
    QStringList notifications;
};

TEST_F(TextFieldTest, TapBeginsEditingAndShowsTheKeyboard) {
    EventInjector in(window.get());
    in.tap(QPointF(120, 120));
    EXPECT_TRUE(field->isEditing());
    EXPECT_TRUE(field->isFirstResponder());
    // The whole log is compared: the delegate is asked once, and told only after it has agreed.
    EXPECT_EQ(delegate.log, (QStringList{"should-begin", "did-begin"}));
    EXPECT_TRUE(events.contains(QStringLiteral("begin")));
    EXPECT_EQ(notifications, QStringList{TextField::kTextDidBeginEditingNotification});
    EXPECT_TRUE(KeyboardEvents::shared().isVisible());

    EXPECT_TRUE(field->resignFirstResponder());
    EXPECT_FALSE(field->isEditing());
    // The keyboard is looked at after advance(0), so that pending work has had its turn. The test
    // that moves between two fields waits the same way before checking that the keyboard is still
    // up.
    EventInjector::advance(0);
    EXPECT_FALSE(KeyboardEvents::shared().isVisible());
    EXPECT_TRUE(events.contains(QStringLiteral("end")));
    EXPECT_EQ(delegate.log.last(), QStringLiteral("did-end"));
}

TEST_F(TextFieldTest, DelegateVetoesBeginAndEnd) {
    delegate.allowBegin = false;
    EXPECT_FALSE(field->becomeFirstResponder());
    EXPECT_FALSE(field->isEditing());

    // The earlier refusal must not stick: the same field is asked again and may now begin.
    delegate.allowBegin = true;
    ASSERT_TRUE(field->becomeFirstResponder());
    delegate.allowEnd = false;
    EXPECT_FALSE(field->resignFirstResponder());
    EXPECT_TRUE(field->isEditing());
    // Another field cannot take over either.
    auto* other = new TextField(QRectF(20, 200, 200, 40));
    window->addSubview(other);
    // The second field has no delegate of its own, so the refusal comes from the first one's
    // should-end answer. A takeover therefore has to ask the current responder before changing
    // anything.
    EXPECT_FALSE(other->becomeFirstResponder());
    EXPECT_TRUE(field->isFirstResponder());

    delegate.allowEnd = true;
    EXPECT_TRUE(other->becomeFirstResponder());
    EXPECT_FALSE(field->isEditing());
    EXPECT_TRUE(other->isEditing());
    EventInjector::advance(0);
    // Moving from one field to the next keeps the keyboard up.
    EXPECT_TRUE(KeyboardEvents::shared().isVisible());
}

// One edit with its starting state. The selection is a location and a length, where length 0 is a
// plain cursor, and the expected request is written in the format of the delegate's log.
struct EditCase {
    const char* name;
    QString start;
    TextRange selection;
    std::function<void(TextField*)> edit;
    QString expectedRequest;
    QString expectedText;
};

// The range sent to the delegate describes the text before the edit. Replacing {1, 3} in "hello"
// with "i" takes out "ell" and gives "hio". Deleting backward with the cursor at 2 in "abc" has no
// selection to remove, so it asks for the one character before the cursor, {1, 1}, and gives "ac".
TEST_F(TextFieldTest, EditsAskTheDelegateWithTheirRange) {
    const std::vector<EditCase> cases = {
        {"insert at end",
         "abc",
         {3, 0},
         [](TextField* f) { f->insertText(QStringLiteral("d")); },
         "change 3,0 'd'",
         "abcd"},
        {"insert inside",
         "abc",
         {1, 0},
         [](TextField* f) { f->insertText(QStringLiteral("X")); },
         "change 1,0 'X'",
         "aXbc"},
        {"replace selection",
         "hello",
         {1, 3},
         [](TextField* f) { f->insertText(QStringLiteral("i")); },
         "change 1,3 'i'",
         "hio"},
        {"delete backward",
         "abc",
         {2, 0},
         [](TextField* f) { f->deleteBackward(); },
         "change 1,1 ''",
         "ac"},
        {"typed key",
         "ab",
         {2, 0},
         [](TextField* f) {
             // Goes to the inner line editor as a real key press would, and must lead to the same
             // single request as insertText.
             QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
             QCoreApplication::sendEvent(f->editor(), &press);
         },
         "change 2,0 'z'",
         "abz"},
    };
    ASSERT_TRUE(field->becomeFirstResponder());
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        field->setText(c.start);
        field->setSelectedRange(c.selection);
        // Drops what beginning to edit and the previous row have recorded, so the lists below hold
        // this edit alone.
        delegate.log.clear();
        events.clear();
        c.edit(field);
        // Comparing the full lists also shows that one edit asks once and sends one changed event.
        EXPECT_EQ(delegate.log, QStringList{c.expectedRequest});
        EXPECT_EQ(field->text(), c.expectedText);
        EXPECT_EQ(events, QStringList{"changed"});
    }
}

TEST_F(TextFieldTest, VetoedEditsLeaveTheText) {
    ASSERT_TRUE(field->becomeFirstResponder());
    field->setText(QStringLiteral("12345"));
    // At most five characters.
    delegate.change = [](TextField* f, const TextRange& range, const QString& text) {
        // Computes the length the text would have after the edit. Inserting "6" gives 5 - 0 + 1 =
        // 6 and is refused; deleting one character gives 5 - 1 + 0 = 4 and is allowed.
        return f->text().size() - range.length + text.size() <= 5;
    };
    events.clear();
    notifications.clear();
    field->insertText(QStringLiteral("6"));
    EXPECT_EQ(field->text(), QStringLiteral("12345"));
    // The line editor holds text of its own, so a refused edit must leave that unchanged too, not
    // just the field's answer.
    EXPECT_EQ(field->editor()->text(), QStringLiteral("12345"));
    // The cursor stays behind the last character, which is where the deletion below starts from.
    EXPECT_EQ(field->selectedRange(), (TextRange{5, 0}));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(notifications.isEmpty());
    field->deleteBackward();
    EXPECT_EQ(field->text(), QStringLiteral("1234"));
    // The list was emptied before the refused insertion, so the single entry belongs to the
    // deletion.
    EXPECT_EQ(notifications, QStringList{TextField::kTextDidChangeNotification});
}

TEST_F(TextFieldTest, DelegateMaySetTheTextItself) {
    ASSERT_TRUE(field->becomeFirstResponder());
    // Upper-cases whatever is typed and answers false.
    delegate.change = [](TextField* f, const TextRange& range, const QString& text) {
        QString next = f->text();
        next.replace(range.location, range.length, text.toUpper());
        // The delegate changes the field while the field is still asking it. The false answer then
        // keeps the typed text from being inserted a second time.
        f->setText(next);
        return false;
    };
    // The first insertion leaves "A". For the second to give "AB", setText must have left the
    // cursor at the end; with the cursor at 0 the result would be "BA".
    field->insertText(QStringLiteral("a"));
    field->insertText(QStringLiteral("b"));
    EXPECT_EQ(field->text(), QStringLiteral("AB"));
    EXPECT_EQ(field->editor()->text(), QStringLiteral("AB"));
}

TEST_F(TextFieldTest, SetTextSendsNothing) {
    field->setText(QStringLiteral("quiet"));
    EXPECT_EQ(field->text(), QStringLiteral("quiet"));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(notifications.isEmpty());
    EXPECT_TRUE(delegate.log.isEmpty());
}

TEST_F(TextFieldTest, CompositionShowsAsMarkedTextUntilCommitted) {
    ASSERT_TRUE(field->becomeFirstResponder());
    field->setText(QStringLiteral("ab"));
    delegate.log.clear();
    events.clear();

    // Marked text counts as part of text() while it is being composed, and it sends the changed
    // event even though the delegate is not asked.
    field->setMarkedText(QStringLiteral("ni"));
    EXPECT_EQ(field->text(), QStringLiteral("abni"));
    ASSERT_TRUE(field->markedTextRange().has_value());
    // The composition starts after "ab", at 2, and is two characters long.
    EXPECT_EQ(*field->markedTextRange(), (TextRange{2, 2}));
    EXPECT_EQ(events, QStringList{"changed"});
    EXPECT_TRUE(delegate.log.isEmpty()); // composing asks nothing

    // A second call replaces the marked text instead of adding to it: "ni" gives way to "nih", so
    // the field does not end up with "abninih".
    field->setMarkedText(QStringLiteral("nih"));
    EXPECT_EQ(field->text(), QStringLiteral("abnih"));

    // Choosing a candidate commits it in place of the marked text, through the delegate.
    field->insertText(QStringLiteral("你"));
    EXPECT_EQ(field->text(), QStringLiteral("ab你"));
    EXPECT_FALSE(field->markedTextRange().has_value());
    // The range is given as if the composition had not been there: location 2, length 0, although
    // three marked characters are on show when the candidate is chosen. As this is the only entry,
    // the second setMarkedText asked nothing either.
    EXPECT_EQ(delegate.log, QStringList{"change 2,0 '你'"});

    // Ending editing commits what is still marked.
    field->setMarkedText(QStringLiteral("hao"));
    ASSERT_TRUE(field->resignFirstResponder());
    EXPECT_EQ(field->text(), QStringLiteral("ab你hao"));
    EXPECT_FALSE(field->markedTextRange().has_value());
}

TEST_F(TextFieldTest, ReturnKey) {
    ASSERT_TRUE(field->becomeFirstResponder());
    int exits = 0;
    delegate.allowReturn = false;
    // The delegate is asked and answers false, so the field goes on editing.
    field->pressReturn();
    EXPECT_TRUE(field->isEditing());

    // Answering true with a target for did-end-on-exit closes the keyboard.
    delegate.allowReturn = true;
    // Added after the refused press, so the counter covers only the accepted one.
    field->addAction([&](Control*, platform::Event*) { ++exits; }, Control::EditingDidEndOnExit);
    // This press goes through the line editor while the first used pressReturn; the count of two
    // should-return entries below shows that both ways ask the delegate.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(field->editor(), &enter);
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(delegate.log.count(QStringLiteral("should-return")), 2);
}

TEST_F(TextFieldTest, ReturnKeyTypeAndAutomaticEnabling) {
    const std::pair<TextField::ReturnKeyType, Qt::EnterKeyType> labels[] = {
        {TextField::ReturnKeyType::Default, Qt::EnterKeyReturn},
        {TextField::ReturnKeyType::Go, Qt::EnterKeyGo},
        {TextField::ReturnKeyType::Next, Qt::EnterKeyNext},
        {TextField::ReturnKeyType::Search, Qt::EnterKeySearch},
        {TextField::ReturnKeyType::Send, Qt::EnterKeySend},
        {TextField::ReturnKeyType::Done, Qt::EnterKeyDone},
    };
    for (const auto& [type, label] : labels) {
        field->setReturnKeyType(type);
        // Asks the editor through Qt's input method query, which is how an input method learns the
        // label for its enter key.
        EXPECT_EQ(field->editor()->inputMethodQuery(Qt::ImEnterKeyType).toInt(),
                  static_cast<int>(label));
    }

    ASSERT_TRUE(field->becomeFirstResponder());
    field->setEnablesReturnKeyAutomatically(true);
    // With automatic enabling on, an empty field has its return key disabled, and pressing it does
    // not even reach the delegate. One typed character is enough to enable it.
    EXPECT_FALSE(field->isReturnKeyEnabled());
    field->pressReturn();
    EXPECT_EQ(delegate.log.count(QStringLiteral("should-return")), 0) << "nothing to send";
    field->insertText(QStringLiteral("a"));
    EXPECT_TRUE(field->isReturnKeyEnabled());
    field->pressReturn();
    EXPECT_EQ(delegate.log.count(QStringLiteral("should-return")), 1);
    // Once the option is off, the key stays enabled for an empty text as well.
    field->setEnablesReturnKeyAutomatically(false);
    field->setText(QString());
    EXPECT_TRUE(field->isReturnKeyEnabled());
}

TEST_F(TextFieldTest, TheAccessoryViewSitsAboveTheKeyboardWhileEditing) {
    // A QPointer becomes null when its object is deleted, which lets the end of the test tell a
    // bar that was only taken off the window from one that was destroyed.
    QPointer<platform::View> bar = new platform::View(QRectF(0, 0, 100, 44));
    field->setInputAccessoryView(bar);
    // Assigning the bar does not show it; it joins the window only once the field is editing.
    EXPECT_EQ(bar->superview(), nullptr);

    ASSERT_TRUE(field->becomeFirstResponder());
    EventInjector::advance(1000);
    ASSERT_EQ(bar->superview(), window.get());
    const QRectF keyboard = KeyboardEvents::shownFrame();
    // The bar keeps its height of 44 but not its width of 100: it is stretched across the window,
    // with its bottom edge on the top of the keyboard.
    EXPECT_EQ(bar->frame(), QRectF(0, keyboard.top() - 44, window->bounds().width(), 44));
    // Later subviews are drawn over earlier ones, so the last place in the list is the front.
    EXPECT_EQ(window->subviews().back(), bar.data()) << "above the window's views";

    // Moving to another field hides this one's bar; ending editing keeps it for next time.
    auto* other = new TextField(QRectF(20, 200, 200, 40));
    window->addSubview(other);
    // This field has no accessory view, so nothing takes the bar's place while it is editing.
    ASSERT_TRUE(other->becomeFirstResponder());
    EventInjector::advance(1000);
    EXPECT_EQ(bar->superview(), nullptr);
    ASSERT_TRUE(field->becomeFirstResponder());
    EventInjector::advance(1000);
    EXPECT_EQ(bar->superview(), window.get());
    field->resignFirstResponder();
    EventInjector::advance(1000);
    ASSERT_FALSE(bar.isNull()) << "kept while nothing else holds it";
    EXPECT_EQ(bar->superview(), nullptr);
}

TEST_F(TextFieldTest, ClearButtonFollowsItsModeAndAsksFirst) {
    field->setClearButtonMode(TextField::ViewMode::WhileEditing);
    field->setText(QStringLiteral("something"));
    // Text alone is not enough in this mode: the button appears only when the field is also
    // editing.
    EXPECT_FALSE(field->isClearButtonVisible());
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(field->isClearButtonVisible());
    const QRectF button = field->clearButtonRectForBounds(field->bounds());
    // The text area stops where the button starts.
    EXPECT_LE(field->textRectForBounds(field->bounds()).right(), button.left());

    // The button's rectangle is in the field's coordinates while the injector works in the
    // window's, so the centre is converted before tapping.
    const QPointF inWindow = field->convertPointToView(button.center(), nullptr);
    EventInjector in(window.get());
    delegate.allowClear = false;
    in.tap(inWindow);
    EXPECT_EQ(field->text(), QStringLiteral("something"));

    // Separates the two taps in time, so that the second is a new single tap.
    EventInjector::advance(1000);
    delegate.allowClear = true;
    events.clear();
    in.tap(inWindow);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(events, QStringList{"changed"});
    // The field has not been told to stop editing; the button goes because there is nothing left
    // to clear.
    EXPECT_FALSE(field->isClearButtonVisible());
}

// The kit's input field: a 13-point text inset and a square clear button.
class InsetField : public TextField {
public:
    using TextField::TextField;
    // For bounds of 200 by 40 this gives x 13 and width 200 - 40 = 160. The inset moves the
    // rectangle without narrowing it.
    QRectF editingRectForBounds(const QRectF& b) const override {
        return QRectF(13, 0, b.width() - b.height(), b.height());
    }
    // For 200 by 40 this is 174 wide and 31 high, starting at (13, 4.5).
    QRectF placeholderRectForBounds(const QRectF& b) const override {
        return b.adjusted(13, 4.5, -13, -4.5);
    }
    // A square as high as the field. At 200 by 40 it starts at 200 - 40 + 1 = 161.
    QRectF clearButtonRectForBounds(const QRectF& b) const override {
        return QRectF(b.width() - b.height() + 1, 0, b.height(), b.height());
    }
};

// Shows that the field takes its geometry from the virtual rectangle methods, so a subclass can
// move the editor by overriding them.
TEST_F(TextFieldTest, OverriddenRectanglesPlaceTheEditor) {
    auto* custom = new InsetField(QRectF(10, 300, 200, 40));
    window->addSubview(custom);
    EXPECT_EQ(custom->editingRectForBounds(custom->bounds()), QRectF(13, 0, 160, 40));
    EXPECT_EQ(custom->clearButtonRectForBounds(custom->bounds()), QRectF(161, 0, 40, 40));
    ASSERT_TRUE(custom->becomeFirstResponder());
    // The editor's geometry is read only after layout, as that is when the field has had its
    // chance to place it.
    custom->layoutIfNeeded();
    const QRectF editor = custom->editor()->graphicsProxyWidget()->geometry();
    // The line editor keeps two points of its own on each side.
    EXPECT_EQ(editor, QRectF(11, 0, 164, 40));
}

TEST_F(TextFieldTest, LeavingTheWindowEndsEditing) {
    ASSERT_TRUE(field->becomeFirstResponder());
    // The result is held until the test ends because the checks below still use the field after it
    // has left the window.
    auto kept = field->takeFromSuperview();
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(delegate.log.last(), QStringLiteral("did-end"));
    EXPECT_EQ(notifications.last(), QString::fromLatin1(TextField::kTextDidEndEditingNotification));
}

// endEditing passes the delegate's refusal on when its argument is false and goes past it when
// true. A forced end still reports did-end, so a delegate can rely on that call for its clean-up.
TEST_F(TextFieldTest, ForcedEndOfEditingOverridesTheDelegate) {
    ASSERT_TRUE(field->becomeFirstResponder());
    delegate.allowEnd = false;
    EXPECT_FALSE(window->endEditing(false));
    EXPECT_TRUE(field->isEditing());
    EXPECT_TRUE(window->endEditing(true));
    EXPECT_FALSE(field->isEditing());
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(delegate.log.last(), QStringLiteral("did-end"));
}

TEST_F(TextFieldTest, SecureEntryHidesTheText) {
    field->setSecureTextEntry(true);
    EXPECT_EQ(field->editor()->echoMode(), QLineEdit::Password);
    field->setText(QStringLiteral("secret"));
    // Only the display is masked; text() still returns what was set.
    EXPECT_EQ(field->text(), QStringLiteral("secret"));
}

// Both ways into editing are tried, the direct call and the tap, since each has to respect the
// disabled state.
TEST_F(TextFieldTest, DisabledFieldsDoNotEdit) {
    field->setEnabled(false);
    EXPECT_FALSE(field->becomeFirstResponder());
    EventInjector in(window.get());
    in.tap(QPointF(120, 120));
    EXPECT_FALSE(field->isEditing());
}

// Two texts alone do not always say where an edit happened, so the cursor position after the edit
// settles it. "aa" to "aaa" could be an insertion at 0, 1 or 2, and a cursor at 1 selects {1, 0}.
// "aab" to "ab" could drop either a, and a cursor at 0 selects the first, {0, 1}. In every row
// here the range starts at or before the cursor.
TEST(TextFieldChangedRangeTest, ChangedRangeEndsAtTheCursor) {
    struct Case {
        QString before;
        QString after;
        // A position in the text after the edit, not before it.
        qsizetype cursor;
        TextRange range;
        QString replacement;
    };
    const Case cases[] = {
        {"abc", "abcd", 4, {3, 0}, "d"}, {"aa", "aaa", 1, {1, 0}, "a"}, // typed before the second a
        {"hello", "x", 1, {0, 5}, "x"},  {"abc", "ac", 1, {1, 1}, ""},
        {"aab", "ab", 0, {0, 1}, ""},    {"", "你好", 2, {0, 0}, "你好"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.toStdString() + " -> " + c.after.toStdString());
        QString replacement;
        const TextRange range =
            platform::textediting::changedRange(c.before, c.after, c.cursor, &replacement);
        EXPECT_EQ(range, c.range);
        EXPECT_EQ(replacement, c.replacement);
        // Applies the answer to the old text. This must give the new text whatever range was
        // chosen, so it checks each row independently of the expected values.
        QString rebuilt = c.before;
        rebuilt.replace(range.location, range.length, replacement);
        EXPECT_EQ(rebuilt, c.after);
    }
}

} // namespace

} // namespace textfieldtest
