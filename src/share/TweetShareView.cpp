/*
 * Lays out a post as a column of subviews and draws it to an image. partsOf first reduces the post
 * to strings and a rating; the constructor then stacks the parts that are present, moving a
 * running y down past each, so the order of its blocks is the order on the picture. The footer
 * comes last, and the heights of the container and the view follow from it. The post is read only
 * during construction, so a later change to it does not show.
 */
#include "src/share/TweetShareView.h"

#include "src/data/BookModel.h"
#include "src/data/BookNoteItem.h"
#include "src/data/RXTweetInfo.h"
#include "src/data/RXUser.h"
#include "src/ui/RXDisabledRateView.h"
#include "src/ui/RichTextLabelHelper.h"
#include "src/ui/Screenshot.h"
#include "src/util/HTMLPlainText.h"

#include "platform/components/RichTextLabel.h"
#include "platform/core/Json.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

namespace {

const QColor kBackground(252, 252, 252);
const QColor kTextColor(51, 51, 51);
const QColor kActionColor(165, 165, 165);
const QColor kTruncationColor(179, 179, 179);
const QColor kPassageBackground(242, 242, 242);
const QString kTextFontFamily = QStringLiteral("HelveticaNeue");
constexpr qreal kNameLineTop = 30;
// Counted from the header's bottom, so it includes kNameLineTop: 62 - 30 leaves 32 for the name
// line and the space under it.
constexpr qreal kNameLineAdvance = 62;
constexpr qreal kBookLabelAdvance = 20;
constexpr qreal kStarsGap = 4;
constexpr qreal kPassageGap = 20;
constexpr qreal kPassagePadding = 30;
constexpr qreal kFooterGap = 30;

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// What the picture shows of a post, by its kind.
struct SharedParts {
    QString action;
    QString text;
    QString bookLabel;
    QString passage;
    bool rated = false;
    qint64 rating = 0;
};

QString bookLabel(const RXTweetInfo& tweet) {
    const QString title = tweet.book() ? tweet.book()->title() : QString();
    // The brackets are there even when the post has no book, so an empty bookLabel in SharedParts
    // means a kind of post that shows no book line.
    return QString(utf8(TweetShareView::kBookFormat)).arg(title);
}

SharedParts partsOf(const RXTweetInfo& tweet) {
    SharedParts parts;
    if (tweet.isCommentTweet()) {
        parts.action = utf8(TweetShareView::kActionComment);
        parts.text = TweetShareView::removeHTML(tweet.commentContent());
        return parts;
    }
    switch (tweet.type()) {
    case RXTweetInfo::TypeUserTweet:
        parts.action = utf8(TweetShareView::kActionSay);
        parts.text = TweetShareView::removeHTML(tweet.content().toString());
        break;
    case RXTweetInfo::TypeBookShare:
    case RXTweetInfo::TypeBookReview: {
        // The content of a review is the JSON text of its render body.
        const QVariantMap review =
            platform::Json::parseObject(tweet.content().toString().toUtf8()).value;
        parts.action = utf8(TweetShareView::kActionReview);
        parts.text = TweetShareView::removeHTML(review.value(QStringLiteral("content")).toString());
        parts.bookLabel = bookLabel(tweet);
        // Kept apart from the rating, so that a review with a rating of 0, or none in its JSON,
        // still gets its row of stars.
        parts.rated = true;
        parts.rating = review.value(QStringLiteral("rating")).toLongLong();
        break;
    }
    case RXTweetInfo::TypeNote:
    case RXTweetInfo::TypeUnderline: {
        parts.action = utf8(TweetShareView::kActionNote);
        parts.bookLabel = bookLabel(tweet);
        // When the content does not hold a note, the action and the book line are still shown,
        // without text or passage. The passage is taken as it stands, while the note's own text
        // loses its markup.
        if (const auto note = platform::Codable::unwrap<BookNoteItem>(tweet.content())) {
            parts.text = TweetShareView::removeHTML(note->noteContent());
            parts.passage = note->digest();
        }
        break;
    }
    default:
        parts.action = utf8(TweetShareView::kActionNote);
        break;
    }
    return parts;
}

// A label sized to its text at the origin given.
platform::Label* fittedLabel(platform::View* parent, const QString& text, const QFont& font,
                             const QColor& color, const QPointF& origin) {
    auto* label = new platform::Label(QRectF(origin, QSizeF()));
    label->setFont(font);
    label->setTextColor(color);
    label->setBackgroundColor(Qt::transparent);
    label->setText(text);
    // Measured only now, because the size depends on the font and the text set above.
    label->setFrame(QRectF(origin, label->sizeThatFits(QSizeF())));
    parent->addSubview(label);
    return label;
}

// A picture of the package at (0, y), the view's width wide at the picture's own height.
platform::ImageView* artwork(platform::View* parent, const char* name, qreal y) {
    const platform::Image image = platform::Image::named(utf8(name));
    // A null image gives a view of height 0, so what follows moves up instead of leaving a hole.
    auto* view = new platform::ImageView(
        QRectF(0, y, TweetShareView::kWidth, image.isNull() ? 0 : image.size().height()));
    view->setImage(image);
    parent->addSubview(view);
    return view;
}

} // namespace

TweetShareView::TweetShareView(const std::shared_ptr<RXTweetInfo>& tweet)
    : platform::View(QRectF(0, 0, kWidth, 0)) {
    // A null post still gives a picture: the two artworks, an empty name and the note wording.
    SharedParts parts;
    parts.action = utf8(kActionNote);
    if (tweet) {
        parts = partsOf(*tweet);
    }
    const QString nickName = tweet && tweet->user() ? tweet->user()->nickName() : QString();
    setBackgroundColor(kBackground);
    auto* container = new platform::View(QRectF(0, 0, kWidth, 0));
    container->setBackgroundColor(kBackground);
    addSubview(container);
    container_ = container;

    header_ = artwork(container, kHeaderImage, 0);
    qreal y = header_->frame().height();

    // The name and the action on one line: the name gives way when both do not fit.
    const QPointF nameOrigin(kMargin, y + kNameLineTop);
    name_ = fittedLabel(container, nickName, platform::boldSystemFont(kFontSize), kTextColor,
                        nameOrigin);
    action_ = fittedLabel(container, parts.action, platform::systemFont(kFontSize), kActionColor,
                          nameOrigin);
    QRectF nameFrame = name_->frame();
    const qreal actionWidth = action_->frame().width();
    // The action keeps its full width and the name gets the rest. A name of 200 and an action of
    // 80 need 285 of the 260 available, so the name shrinks to 175; the action then starts at 210
    // and ends at 290, on the right margin.
    if (nameFrame.width() + kNameGap + actionWidth > kTextWidth) {
        nameFrame.setWidth(kTextWidth - actionWidth - kNameGap);
        name_->setFrame(nameFrame);
    }
    QRectF actionFrame = action_->frame();
    actionFrame.moveLeft(kMargin + nameFrame.width() + kNameGap);
    action_->setFrame(actionFrame);
    y += kNameLineAdvance;

    if (!parts.bookLabel.isEmpty()) {
        auto* book = new platform::Label(QRectF(kMargin, y, kTextWidth, kFontSize));
        book->setFont(platform::systemFont(kFontSize));
        book->setTextColor(kTextColor);
        book->setBackgroundColor(Qt::transparent);
        book->setText(parts.bookLabel);
        container->addSubview(book);
        book_ = book;
        y += kBookLabelAdvance;
    }
    if (parts.rated) {
        auto* rate = new RXDisabledRateView(QRectF(kMargin, y, kTextWidth, kStarsHeight));
        rate->setRate(double(parts.rating));
        container->addSubview(rate);
        rate_ = rate;
        y += rate->frame().height() + kStarsGap;
    }
    if (!parts.text.isEmpty()) {
        text_ = addTextLabel(container, parts.text, kMargin, y, Qt::transparent);
        y += text_->frame().height();
    }
    if (!parts.passage.isEmpty()) {
        y += kPassageGap;
        // The band starts with height 0 because its height depends on the passage, which is
        // measured inside it. The label's position is relative to the band, so its y is the
        // padding and not the running y.
        auto* band = new platform::View(QRectF(0, y, kWidth, 0));
        band->setBackgroundColor(kPassageBackground);
        container->addSubview(band);
        passageBand_ = band;
        passage_ = addTextLabel(band, parts.passage, kMargin, kPassagePadding, kPassageBackground);
        const qreal passageHeight = passage_->frame().height();
        band->setFrame(QRectF(0, y, kWidth, passageHeight + 2 * kPassagePadding));
        // 50 is 10 less than the band's two paddings, so y ends 10 above the band's bottom. For a
        // band at 200 with a passage of 48, the band ends at 308, y is 298 and the footer starts
        // at 328.
        y += passageHeight + 50;
    }

    footer_ = artwork(container, kFooterImage, y + kFooterGap);
    // With a header of 100, a text of 48, a footer of 80 and no other parts, y is 100 + 62 + 48 =
    // 210, the footer sits at 240 and the height is 350.
    const qreal height = y + kFooterGap + footer_->frame().height() + kFooterGap;
    container->setFrame(QRectF(0, 0, kWidth, height));
    setFrame(QRectF(0, 0, kWidth, height));
}

TweetShareView::~TweetShareView() = default;

platform::RichTextLabel* TweetShareView::addTextLabel(platform::View* parent, const QString& text,
                                                      qreal x, qreal y, const QColor& background) {
    auto* label = new platform::RichTextLabel(QRectF(x, y, kTextWidth, kTextMaxHeight));
    RichTextLabelHelper::setFontAndLineHeight(
        *label, platform::fontWithSize(QFont(kTextFontFamily), kFontSize), kLineHeight);
    label->setTextColor(kTextColor);
    label->setBackgroundColor(background);
    label->setVerticalAlignment(platform::RichTextLabel::VerticalAlignment::Top);
    label->setNumberOfLines(0);
    label->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    platform::RichTextAttributes token;
    token.foregroundColor = kTruncationColor;
    label->setTruncationTokenStringAttributes(token);
    label->setText(text);
    // The label starts at the largest allowed size and is then cut to the text's height, keeping
    // the full width. At 24 a line, 200 holds 8 whole lines, so the height limit is met long
    // before the line limit.
    const QSizeF fitted = RichTextLabelHelper::sizeThatFitsConstraintsLimitedToNumberOfLines(
        *label, QSizeF(kTextWidth, kTextMaxHeight), kTextMaxLines);
    label->setFrame(QRectF(x, y, kTextWidth, fitted.height()));
    parent->addSubview(label);
    return label;
}

platform::Image TweetShareView::shareImage() {
    return Screenshot::screenshot(*this);
}

QString TweetShareView::removeHTML(const QString& text) {
    QString kept;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(u'<', at);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u'>', open + 1);
        // close is -1 both when no "<" is left and when the next one is never closed. Either way
        // the rest is kept as text, so "x < y" comes back whole.
        if (close < 0) {
            kept += text.mid(at);
            break;
        }
        kept += text.mid(at, open - at);
        at = close + 1;
    }
    // Decoding comes last, so an escaped "<" becomes a visible character and is not removed as the
    // start of a tag.
    return HTMLPlainText::decodedReferences(kept);
}
