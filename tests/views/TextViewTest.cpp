/*
 * Checks a multi-line text view: its editing session, the delegate's say over each change,
 * composition, scrolling and styled runs. The fixture puts one view in a key window with a
 * delegate that logs every question and report in order, and the tests compare that log with the
 * view's text, selection and formats. The styled tests mark a run with a custom character property
 * and follow its position through edits, which shows whether formats travel with their characters.
 * The closing test sends several kinds of input through one refusing delegate to prove that it is
 * asked before anything changes.
 */
#include "platform/views/TextView.h"

#include "platform/views/EventInjector.h"
#include "platform/views/KeyboardEvents.h"
#include "platform/views/Window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QDropEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QTextCursor>
#include <QtWidgets/QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace textviewtest {

namespace {

using platform::EventInjector;
using platform::TextRange;
using platform::TextView;
using platform::Window;

// Logs questions and reports in one list and answers as the test has set it. A did-change entry
// carries the whole text at that moment, so the log also shows that the report came after the edit
// was applied.
class RecordingDelegate : public platform::TextViewDelegate {
public:
    QStringList log;
    bool allowBegin = true;
    bool allowEnd = true;
    // While this is empty, every change is allowed.
    std::function<bool(TextView*, const TextRange&, const QString&)> change;
    // Counted apart from the log, as one drag may report many scrolls and would break the exact
    // comparisons.
    int scrolls = 0;

    bool textViewShouldBeginEditing(TextView*) override {
        log << QStringLiteral("should-begin");
        return allowBegin;
    }
    void textViewDidBeginEditing(TextView*) override { log << QStringLiteral("did-begin"); }
    bool textViewShouldEndEditing(TextView*) override {
        log << QStringLiteral("should-end");
        return allowEnd;
    }
    void textViewDidEndEditing(TextView*) override { log << QStringLiteral("did-end"); }
    bool textViewShouldChangeTextInRange(TextView* view, const TextRange& range,
                                         const QString& text) override {
        log << QStringLiteral("change %1,%2 '%3'").arg(range.location).arg(range.length).arg(text);
        return change ? change(view, range, text) : true;
    }
    void textViewDidChange(TextView* view) override {
        log << QStringLiteral("did-change ") + view->text();
    }
    void textViewDidScroll(TextView*) override { ++scrolls; }
};

// Each test gets its own window and view, laid out before the body runs, so that sizes and scroll
// positions can be read without editing first.
class TextViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventInjector::advance(1000);
        window = std::make_unique<Window>();
        window->makeKeyAndVisible();
        // Covers x 10 to 310 and y 100 to 220, so the taps at (100, 150) and the drags between y
        // 200 and 120 stay inside it.
        view = new TextView(QRectF(10, 100, 300, 120));
        view->setDelegate(&delegate);
        window->addSubview(view);
        window->layoutIfNeeded();
    }
    void TearDown() override { platform::KeyboardEvents::shared().hide(); }

    // Declared before the window and so destroyed after it, which keeps the view's delegate
    // pointer valid during the window's destruction.
    RecordingDelegate delegate;
    std::unique_ptr<Window> window;
    TextView* view = nullptr;
};

TEST_F(TextViewTest, TapBeginsEditing) {
    EventInjector in(window.get());
    in.tap(QPointF(100, 150));
    EXPECT_TRUE(view->isEditing());
    EXPECT_EQ(delegate.log, (QStringList{"should-begin", "did-begin"}));
    EXPECT_TRUE(platform::KeyboardEvents::shared().isVisible());
    // A refused end leaves the session open, so the same call can succeed once the delegate
    // agrees.
    delegate.allowEnd = false;
    EXPECT_FALSE(view->resignFirstResponder());
    delegate.allowEnd = true;
    EXPECT_TRUE(view->resignFirstResponder());
    EXPECT_EQ(delegate.log.last(), QStringLiteral("did-end"));
}

TEST_F(TextViewTest, NonEditableViewsDoNotEdit) {
    view->setEditable(false);
    EXPECT_FALSE(view->becomeFirstResponder());
    // The refusal is set before the view is made editable again, so the second failure comes from
    // the delegate and the first from the view itself.
    delegate.allowBegin = false;
    view->setEditable(true);
    EXPECT_FALSE(view->becomeFirstResponder());
}

TEST_F(TextViewTest, ChangesGoThroughTheDelegate) {
    ASSERT_TRUE(view->becomeFirstResponder());
    view->setText(QStringLiteral("写笔记"));
    delegate.log.clear();
    // setText has left the cursor at the end, so the request is for location 3, with nothing
    // replaced.
    view->insertText(QStringLiteral("。"));
    EXPECT_EQ(delegate.log, (QStringList{"change 3,0 '。'", "did-change 写笔记。"}));

    // The return key arrives as a line feed a delegate can refuse (a composer that sends on
    // return).
    delegate.change = [](TextView*, const TextRange&, const QString& text) {
        return text != QStringLiteral("\n");
    };
    delegate.log.clear();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(view->editor(), &enter);
    // The event carries a carriage return but the delegate sees a line feed. There is no
    // did-change entry behind it, since a refused change is not reported.
    EXPECT_EQ(delegate.log, QStringList{"change 4,0 '\n'"});
    EXPECT_EQ(view->text(), QStringLiteral("写笔记。"));
    EXPECT_EQ(view->selectedRange(), (TextRange{4, 0}));

    // The delegate set above is still in force; it lets the deletion through because the
    // replacement text is empty, not a line feed.
    view->deleteBackward();
    EXPECT_EQ(view->text(), QStringLiteral("写笔记"));
}

TEST_F(TextViewTest, SetTextTellsNobody) {
    view->setText(QStringLiteral("quiet\nlines"));
    EXPECT_EQ(view->text(), QStringLiteral("quiet\nlines"));
    EXPECT_TRUE(delegate.log.isEmpty());
}

TEST_F(TextViewTest, CompositionIsMarkedText) {
    ASSERT_TRUE(view->becomeFirstResponder());
    view->setText(QStringLiteral("读"));
    delegate.log.clear();
    view->setMarkedText(QStringLiteral("shu"));
    EXPECT_EQ(view->text(), QStringLiteral("读shu"));
    ASSERT_TRUE(view->markedTextRange().has_value());
    EXPECT_EQ(*view->markedTextRange(), (TextRange{1, 3}));
    // Composing is reported but not asked about: there is a did-change entry and no change
    // request.
    EXPECT_EQ(delegate.log, QStringList{"did-change 读shu"});
    view->insertText(QStringLiteral("书"));
    EXPECT_EQ(view->text(), QStringLiteral("读书"));
    EXPECT_FALSE(view->markedTextRange().has_value());
    // The request leaves the marked text out of account: location 1, where the composition began,
    // and length 0. Only this entry is looked for, as the log also holds the did-change reports.
    EXPECT_TRUE(delegate.log.contains(QStringLiteral("change 1,0 '书'")));
}

TEST_F(TextViewTest, InsetsAndContentSize) {
    const qreal emptyHeight = view->contentSize().height();
    view->setTextContainerInset(platform::EdgeInsets(20, 0, 20, 0));
    // The new insets come to 40 in height but the content grows by only 24, so the insets in force
    // before made up the other 16. The tolerance of 1 allows for rounding.
    EXPECT_NEAR(view->contentSize().height(), emptyHeight + 24, 1);
    QString many;
    for (int i = 0; i < 40; ++i) {
        many += QStringLiteral("line %1\n").arg(i);
    }
    view->setText(many);
    // The view is 120 high, so content over 300 shows that this size follows the text and not the
    // frame.
    EXPECT_GT(view->contentSize().height(), 300);
    // The width of 300 decides how lines wrap; the height of 0 does not limit the answer.
    EXPECT_GT(view->sizeThatFits(QSizeF(300, 0)).height(), 300);
}

TEST_F(TextViewTest, DragScrollsAndScrollRangeToVisible) {
    QString many;
    for (int i = 0; i < 60; ++i) {
        many += QStringLiteral("line %1\n").arg(i);
    }
    view->setText(many);
    view->setContentOffset(QPointF(0, 0));
    EXPECT_EQ(view->contentOffset(), QPointF(0, 0));
    EventInjector in(window.get());
    // The finger moves up from 200 to 120, so the content follows by 80 points.
    in.drag(QPointF(100, 200), QPointF(100, 120), 300, 8);
    EXPECT_NEAR(view->contentOffset().y(), 80, 1);
    EXPECT_GT(delegate.scrolls, 0);
    EXPECT_FALSE(view->isEditing()); // a drag is not a tap

    view->setContentOffset(QPointF(0, 0));
    view->scrollRangeToVisible(TextRange{many.size() - 2, 1});
    // With a view 120 high, the lowest scroll position is about the content height less 120; the
    // bound of 200 leaves some room.
    EXPECT_GT(view->contentOffset().y(), view->contentSize().height() - 200);

    // The mouse wheel scrolls too.
    view->setContentOffset(QPointF(0, 0));
    EXPECT_TRUE(in.wheel(QPointF(100, 150), QPoint(0, -120)));
    EXPECT_GT(view->contentOffset().y(), 0);

    view->setScrollEnabled(false);
    // Sets the offset from code after scrolling has been switched off. The wheel had moved it away
    // from 0, so the check below needs this call to work and the drag to do nothing.
    view->setContentOffset(QPointF(0, 0));
    in.drag(QPointF(100, 200), QPointF(100, 120), 300, 8);
    EXPECT_EQ(view->contentOffset().y(), 0);
}

// ---- Styled text ----

// A custom character property, as a composer keeps a link on a run.
constexpr int kLinkProperty = QTextFormat::UserProperty + 7;

QTextCharFormat linkFormat(const QString& link) {
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    format.setProperty(kLinkProperty, link);
    return format;
}

// "看《论语》吧" with the link on 《论语》 (1..5).
platform::StyledText linkedText() {
    platform::StyledText styled(QStringLiteral("看《论语》吧"));
    // Four characters from index 1, that is 1 to 4; the characters at 0 and 5 stay plain.
    styled.addFormat(1, 4, linkFormat(QStringLiteral("/books/more/5")));
    return styled;
}

// The runs of the text as "start+length:link" for the runs that carry a link.
QStringList linkRuns(const TextView& view) {
    QStringList runs;
    for (const QTextLayout::FormatRange& run : view.attributedText().formats) {
        // A format without the property gives an invalid variant, which turns into an empty
        // string, so plain runs are skipped.
        const QString link = run.format.property(kLinkProperty).toString();
        if (!link.isEmpty()) {
            // Every run gets its own entry, so a single entry in the expected list also shows that
            // the run was not broken into pieces.
            runs << QStringLiteral("%1+%2:%3").arg(run.start).arg(run.length).arg(link);
        }
    }
    return runs;
}

TEST_F(TextViewTest, RunsKeepTheirFormatsThroughEditsAroundThem) {
    ASSERT_TRUE(view->becomeFirstResponder());
    delegate.log.clear();
    view->setAttributedText(linkedText());
    EXPECT_EQ(view->text(), QStringLiteral("看《论语》吧"));
    EXPECT_EQ(linkRuns(*view), QStringList{"1+4:/books/more/5"});
    EXPECT_TRUE(delegate.log.isEmpty()) << "setting styled text tells nobody";
    // The cursor is after 吧, which lies outside the link, and the attributes come from the
    // character before it.
    EXPECT_FALSE(view->typingAttributes().hasProperty(kLinkProperty))
        << "the last character is plain";

    // Typed before the run: the run moves along and the typed text has no link.
    view->setSelectedRange(TextRange{0, 0});
    // The new character pushes the run from 1 to 2 and does not become part of it.
    view->insertText(QStringLiteral("先"));
    EXPECT_EQ(linkRuns(*view), QStringList{"2+4:/books/more/5"});
    // Deleted after the run: it stays whole.
    view->setSelectedRange(TextRange{7, 0});
    // The text is now seven characters long, so this removes 吧 at index 6, just behind the run
    // that covers 2 to 5.
    view->deleteBackward();
    EXPECT_EQ(view->text(), QStringLiteral("先看《论语》"));
    EXPECT_EQ(linkRuns(*view), QStringList{"2+4:/books/more/5"});
    // A plain text drops the runs and the typing attributes.
    view->setText(QStringLiteral("plain"));
    EXPECT_TRUE(view->attributedText().formats.isEmpty());
    EXPECT_FALSE(view->typingAttributes().isValid() &&
                 view->typingAttributes().hasProperty(kLinkProperty));
}

TEST_F(TextViewTest, TypedTextTakesTheTypingAttributesWhichFollowTheSelection) {
    ASSERT_TRUE(view->becomeFirstResponder());
    view->setAttributedText(linkedText());
    // Inside the run the typing attributes are the run's: typed text joins it.
    view->setSelectedRange(TextRange{3, 0});
    EXPECT_EQ(view->typingAttributes().property(kLinkProperty).toString(),
              QStringLiteral("/books/more/5"));
    // Position 3 lies between 论 and 语, so the run grows from four characters to five.
    view->insertText(QStringLiteral("x"));
    EXPECT_EQ(linkRuns(*view), QStringList{"1+5:/books/more/5"});
    // At the start they are the first character's.
    view->setSelectedRange(TextRange{0, 0});
    // No character comes before position 0, so the attributes are taken from the one after it, 看,
    // which is plain.
    EXPECT_FALSE(view->typingAttributes().hasProperty(kLinkProperty));

    // A delegate that resets them while deciding: the typed text is plain and splits the run,
    // whose other characters keep their link.
    delegate.change = [](TextView* v, const TextRange&, const QString&) {
        // Runs while the view is waiting for the answer, so the view has to read the typing
        // attributes after the delegate returns, not before it asks.
        v->setTypingAttributes(QTextCharFormat());
        return true;
    };
    // Moving the cursor into the run gives the view the link's attributes again, so only the
    // delegate's reset can make the y plain. The run 1+5 then splits at 2: 《 remains as 1+1, y
    // sits at 2, and 论x语》 becomes 3+4.
    view->setSelectedRange(TextRange{2, 0});
    view->insertText(QStringLiteral("y"));
    EXPECT_EQ(view->text(), QStringLiteral("看《y论x语》吧"));
    EXPECT_EQ(linkRuns(*view), (QStringList{"1+1:/books/more/5", "3+4:/books/more/5"}));
}

// Sends the same styled text through each kind of edit with a delegate that refuses. Inside the
// callback the old text and run must still be there, and afterwards they must be unchanged. An
// input path that applied its edit first and asked later would fail the check in the callback.
TEST_F(TextViewTest, TheDelegateSeesEveryEditBeforeItApplies) {
    struct Case {
        const char* name;
        std::function<void(TextView*)> edit;
        TextRange range;
        QString text;
    };
    const Case cases[] = {
        {"key",
         [](TextView* v) {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
             QCoreApplication::sendEvent(v->editor(), &key);
         },
         TextRange{3, 0}, QStringLiteral("a")},
        {"backspace",
         [](TextView* v) {
             // With the cursor at 3, backspace asks for the character before it, {2, 1}, with an
             // empty replacement.
             QKeyEvent key(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
             QCoreApplication::sendEvent(v->editor(), &key);
         },
         TextRange{2, 1}, QString()},
        {"input method commit",
         [](TextView* v) {
             // The composition puts "lun" into the view without asking. When the commit asks, the
             // marked text must already be out again, because the delegate compares the full text.
             v->setMarkedText(QStringLiteral("lun"));
             v->insertText(QStringLiteral("论"));
         },
         TextRange{3, 0}, QStringLiteral("论")},
        {"paste",
         [](TextView* v) {
             QGuiApplication::clipboard()->setText(QStringLiteral("贴"));
             v->editor()->paste();
         },
         TextRange{3, 0}, QStringLiteral("贴")},
        {"drop",
         [](TextView* v) {
             QTextCursor at(v->editor()->document());
             at.setPosition(3);
             // The drop point is worked out from the cursor rectangle at position 3, so it does
             // not depend on the font's measurements.
             const QPointF point = v->editor()->cursorRect(at).center();
             QMimeData data;
             data.setText(QStringLiteral("落"));
             QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             // Sent to the viewport because that is the widget that receives drops in a QTextEdit;
             // cursorRect gives viewport coordinates, so the point fits.
             QCoreApplication::sendEvent(v->editor()->viewport(), &drop);
         },
         TextRange{3, 0}, QStringLiteral("落")},
    };
    ASSERT_TRUE(view->becomeFirstResponder());
    for (const Case& c : cases) {
        view->setAttributedText(linkedText());
        view->setSelectedRange(TextRange{3, 0});
        delegate.log.clear();
        QString seen;
        // No real edit has this range, so a delegate that was not called is noticed even where the
        // expected text is empty, as for backspace.
        TextRange seenRange{-1, -1};
        QStringList runsSeen;
        // Captures variables of this loop pass by reference, so it is set anew for every row and
        // removed after the loop.
        delegate.change = [&](TextView* v, const TextRange& range, const QString& text) {
            seenRange = range;
            seen = text;
            runsSeen = linkRuns(*v);
            EXPECT_EQ(v->text(), QStringLiteral("看《论语》吧")) << c.name << ": not applied yet";
            return false;
        };
        c.edit(view);
        EXPECT_EQ(seenRange, c.range) << c.name;
        EXPECT_EQ(seen, c.text) << c.name;
        EXPECT_EQ(runsSeen, QStringList{"1+4:/books/more/5"}) << c.name;
        // Refused: the text and its runs stay as they were.
        EXPECT_EQ(view->text(), QStringLiteral("看《论语》吧")) << c.name;
        EXPECT_EQ(linkRuns(*view), QStringList{"1+4:/books/more/5"}) << c.name;
        // The editor's document is checked as well as the view's own answer, since the input went
        // to the editor directly in several rows.
        EXPECT_EQ(view->editor()->toPlainText(), QStringLiteral("看《论语》吧")) << c.name;
    }
    delegate.change = nullptr;
}

} // namespace

} // namespace textviewtest
