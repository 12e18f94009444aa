#include "platform/views/TextView.h"

#include "platform/views/EventInjector.h"
#include "platform/views/KeyboardEvents.h"
#include "platform/views/Window.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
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

class RecordingDelegate : public platform::TextViewDelegate {
public:
    QStringList log;
    bool allowBegin = true;
    bool allowEnd = true;
    std::function<bool(TextView*, const TextRange&, const QString&)> change;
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

class TextViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventInjector::advance(1000);
        window = std::make_unique<Window>();
        window->makeKeyAndVisible();
        view = new TextView(QRectF(10, 100, 300, 120));
        view->setDelegate(&delegate);
        window->addSubview(view);
        window->layoutIfNeeded();
    }
    void TearDown() override { platform::KeyboardEvents::shared().hide(); }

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
    delegate.allowEnd = false;
    EXPECT_FALSE(view->resignFirstResponder());
    delegate.allowEnd = true;
    EXPECT_TRUE(view->resignFirstResponder());
    EXPECT_EQ(delegate.log.last(), QStringLiteral("did-end"));
}

TEST_F(TextViewTest, NonEditableViewsDoNotEdit) {
    view->setEditable(false);
    EXPECT_FALSE(view->becomeFirstResponder());
    delegate.allowBegin = false;
    view->setEditable(true);
    EXPECT_FALSE(view->becomeFirstResponder());
}

TEST_F(TextViewTest, ChangesGoThroughTheDelegate) {
    ASSERT_TRUE(view->becomeFirstResponder());
    view->setText(QStringLiteral("写笔记"));
    delegate.log.clear();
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
    EXPECT_EQ(delegate.log, QStringList{"change 4,0 '\n'"});
    EXPECT_EQ(view->text(), QStringLiteral("写笔记。"));
    EXPECT_EQ(view->selectedRange(), (TextRange{4, 0}));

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
    EXPECT_EQ(delegate.log, QStringList{"did-change 读shu"});
    view->insertText(QStringLiteral("书"));
    EXPECT_EQ(view->text(), QStringLiteral("读书"));
    EXPECT_FALSE(view->markedTextRange().has_value());
    EXPECT_TRUE(delegate.log.contains(QStringLiteral("change 1,0 '书'")));
}

TEST_F(TextViewTest, InsetsAndContentSize) {
    const qreal emptyHeight = view->contentSize().height();
    view->setTextContainerInset(platform::EdgeInsets(20, 0, 20, 0));
    EXPECT_NEAR(view->contentSize().height(), emptyHeight + 24, 1);
    QString many;
    for (int i = 0; i < 40; ++i) {
        many += QStringLiteral("line %1\n").arg(i);
    }
    view->setText(many);
    EXPECT_GT(view->contentSize().height(), 300);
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
    in.drag(QPointF(100, 200), QPointF(100, 120), 300, 8);
    EXPECT_NEAR(view->contentOffset().y(), 80, 1);
    EXPECT_GT(delegate.scrolls, 0);
    EXPECT_FALSE(view->isEditing()); // a drag is not a tap

    view->setContentOffset(QPointF(0, 0));
    view->scrollRangeToVisible(TextRange{many.size() - 2, 1});
    EXPECT_GT(view->contentOffset().y(), view->contentSize().height() - 200);

    // The mouse wheel scrolls too.
    view->setContentOffset(QPointF(0, 0));
    EXPECT_TRUE(in.wheel(QPointF(100, 150), QPoint(0, -120)));
    EXPECT_GT(view->contentOffset().y(), 0);

    view->setScrollEnabled(false);
    view->setContentOffset(QPointF(0, 0));
    in.drag(QPointF(100, 200), QPointF(100, 120), 300, 8);
    EXPECT_EQ(view->contentOffset().y(), 0);
}

} // namespace

} // namespace textviewtest
