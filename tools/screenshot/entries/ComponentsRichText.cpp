// Screenshot entries of the rich-text label and view: styled runs with line spacing, links in
// their normal and pressed looks, detected web addresses and phone numbers, truncation tokens
// in their own colour, top and bottom alignment, and a scrolling text view.

#include "platform/components/RichTextLabel.h"
#include "platform/components/RichTextView.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"

#include <QtCore/QCoreApplication>

namespace componentsrichtextentry {

namespace {

using screenshot::snapshot;

using namespace platform;

const QColor kBackground(242, 242, 242);
const QColor kBody(51, 51, 51);
const QColor kCaption(165, 165, 165);
const QColor kLink(0, 153, 255);

const QString kReview = QStringLiteral(
    "这本书把山中岁月写得很慢，慢到能听见雪落在松针上。作者在第三章里写到父亲的那只旧怀表，"
    "我读了三遍。推荐给喜欢《瓦尔登湖》的朋友，详见 https://book.example.com/r/8812 。"
    "有问题可以致电 400-810-5678，或者找 @山月 聊聊。");

Label* caption(View& parent, const QString& text, qreal y) {
    auto* label = new Label(QRectF(16, y, parent.bounds().width() - 32, 18));
    label->setFont(systemFont(11));
    label->setTextColor(kCaption);
    label->setText(text);
    parent.addSubview(label);
    return label;
}

// A white card holding one label, with a caption above it.
RichTextLabel* card(View& parent, const QString& title, qreal y, qreal height) {
    caption(parent, title, y);
    auto* box = new View(QRectF(16, y + 20, parent.bounds().width() - 32, height));
    box->setBackgroundColor(Qt::white);
    box->setBorderColor(QColor(0, 0, 0, 0));
    parent.addSubview(box);
    auto* label = new RichTextLabel(box->bounds().adjusted(8, 6, -8, -6));
    label->setFont(systemFont(14));
    label->setTextColor(kBody);
    label->setLineSpacing(22 - fontLineHeight(label->font()));
    box->addSubview(label);
    return label;
}

// Grows the card to the label's text (within its line limit); answers where the next caption goes.
qreal fitted(RichTextLabel* label) {
    View* box = label->superview();
    const QSizeF size = label->sizeThatFits(QSizeF(label->bounds().width(), 0));
    label->setFrame(
        QRectF(label->frame().topLeft(), QSizeF(label->frame().width(), size.height())));
    box->setFrame(QRectF(box->frame().topLeft(), QSizeF(box->frame().width(), size.height() + 12)));
    return box->frame().bottom() + 12;
}

QImage richText() {
    Window window;
    window.setBackgroundColor(kBackground);
    window.makeKeyAndVisible();
    qreal y = 28;

    // A review with detected links and a pressed link.
    RichTextLabel* review =
        card(window, QStringLiteral("链接、检测到的网址和电话（按下一个链接）"), y, 40);
    review->setNumberOfLines(0);
    review->setVerticalAlignment(RichTextLabel::VerticalAlignment::Top);
    RichTextAttributes link;
    link.foregroundColor = kLink;
    link.underline = false;
    review->setLinkAttributes(link);
    RichTextAttributes pressed = link;
    pressed.backgroundFillColor = QColor(215, 212, 209, 77);
    pressed.backgroundCornerRadius = 5;
    review->setActiveLinkAttributes(pressed);
    review->setEnabledTextCheckingTypes(RichTextLabel::TextCheckingTypeLink |
                                        RichTextLabel::TextCheckingTypePhoneNumber);
    review->setText(kReview);
    const qsizetype book = kReview.indexOf(QStringLiteral("《"));
    review->addLinkToURL(QUrl(QStringLiteral("/search/books.json/q=walden")), TextRange{book, 6});
    const qsizetype name = kReview.indexOf(QStringLiteral("@"));
    review->addLinkToURL(QUrl(QStringLiteral("/users/n/shanyue")), TextRange{name, 3});
    y = fitted(review);

    // Two lines at the top, closed by a grey token.
    RichTextLabel* two = card(window, QStringLiteral("两行、顶部对齐、灰色省略号"), y, 56);
    two->setNumberOfLines(2);
    two->setVerticalAlignment(RichTextLabel::VerticalAlignment::Top);
    RichTextAttributes grey;
    grey.foregroundColor = QColor(179, 179, 179);
    two->setTruncationTokenStringAttributes(grey);
    two->setText(kReview);
    y += 84;

    // One line, bottom-aligned, centred.
    RichTextLabel* one = card(window, QStringLiteral("一行、底部对齐、居中"), y, 40);
    one->setTextAlignment(TextAlignment::Center);
    one->setVerticalAlignment(RichTextLabel::VerticalAlignment::Bottom);
    one->setText(QStringLiteral("《山中岁月》第十二章"));
    y += 68;

    // Styled runs: a grey prefix and a darker body, as the community cells show them.
    RichTextLabel* runs = card(window, QStringLiteral("分段样式"), y, 40);
    runs->setNumberOfLines(1);
    StyledText styled =
        runs->attributedTextFromLabelAttributes(QStringLiteral("发表了说说｜今天读完了最后一章"));
    QTextCharFormat prefix;
    prefix.setForeground(QColor(165, 165, 165));
    styled.addFormat(0, 6, prefix);
    QTextCharFormat rest;
    rest.setForeground(QColor(115, 115, 115));
    styled.addFormat(6, static_cast<int>(styled.text.size()) - 6, rest);
    runs->setAttributedText(styled);
    y += 68;

    // The scrolling text view.
    caption(window, QStringLiteral("富文本视图（可滚动）"), y);
    auto* view = new RichTextView(
        QRectF(16, y + 20, window.bounds().width() - 32, window.bounds().height() - y - 36));
    view->setBackgroundColor(Qt::white);
    view->label()->setFont(systemFont(15));
    view->label()->setTextColor(kBody);
    view->label()->setLineSpacing(24 - fontLineHeight(view->label()->font()));
    view->label()->setEnabledTextCheckingTypes(RichTextLabel::TextCheckingTypeLink);
    view->setText(kReview + QStringLiteral("\n\n") + kReview + QStringLiteral("\n\n") + kReview);
    window.addSubview(view);

    window.layoutIfNeeded();
    // Press the first detected link, so its pressed look shows.
    for (const RichTextLink& candidate : review->links()) {
        if (candidate.type == RichTextLink::Type::URL &&
            candidate.url.scheme() == QStringLiteral("https")) {
            const QRectF text = review->textRect();
            for (qreal py = text.top() + 4; py < text.bottom(); py += 4) {
                for (qreal px = text.left() + 2; px < text.right(); px += 4) {
                    if (review->linkAtPoint(QPointF(px, py)) == &candidate) {
                        EventInjector(&window).touchDown(
                            review->convertPointToView(QPointF(px, py), nullptr));
                        return snapshot(window);
                    }
                }
            }
        }
    }
    return snapshot(window);
}

const screenshot::Entry kRichText(
    "components-rich-text",
    "Rich-text labels (links, pressed link, detection, truncation, alignment) and a text view",
    richText);

} // namespace

} // namespace componentsrichtextentry
