/*
 * Checks how a scrolling text view sizes the label inside it. Each test sets text, runs
 * layoutIfNeeded() and then reads the label's frame and the content size, because both are results
 * of layout. Content height is the label's height plus the insets above and below.
 */
#include "platform/components/RichTextView.h"

#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace richtextviewtest {

namespace {

using platform::RichTextView;

TEST(RichTextViewTest, TheLabelSpansTheWidthAndTheContentFollowsTheText) {
    RichTextView view(QRectF(0, 0, 200, 100));
    QString text;
    for (int i = 0; i < 20; ++i) {
        text += QStringLiteral("第%1段：山中岁月长，书页翻过一章又一章。\n").arg(i + 1);
    }
    view.setText(text);
    view.layoutIfNeeded();
    const QRectF label = view.label()->frame();
    // No insets are set, so these are the defaults: 8 on each side leaves 200 - 16 = 184.
    EXPECT_EQ(label.left(), 8);
    EXPECT_EQ(label.width(), 184);
    EXPECT_GT(label.height(), 100) << "taller than the view: it scrolls";
    EXPECT_DOUBLE_EQ(view.contentSize().height(), label.height() + 16);
    EXPECT_DOUBLE_EQ(view.textHeight(), view.contentSize().height());
    EXPECT_FALSE(view.label()->visibleText().contains(QStringLiteral("…")))
        << "the whole text is shown";
}

TEST(RichTextViewTest, InsetsAndNewTextsLayOutAgain) {
    RichTextView view(QRectF(0, 0, 300, 400));
    view.setTextInsets(platform::EdgeInsets(20, 10, 20, 10));
    view.setText(QStringLiteral("一行"));
    view.layoutIfNeeded();
    EXPECT_EQ(view.label()->frame().topLeft(), QPointF(10, 20));
    const qreal one = view.contentSize().height();
    view.setText(QStringLiteral("一行\n两行\n三行"));
    view.layoutIfNeeded();
    EXPECT_GT(view.contentSize().height(), one);
    view.setText(QString());
    view.layoutIfNeeded();
    // With no text just the vertical insets remain, 20 + 20.
    EXPECT_DOUBLE_EQ(view.contentSize().height(), 40);
}

} // namespace

} // namespace richtextviewtest
