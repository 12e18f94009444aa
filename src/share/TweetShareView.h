#pragma once
// A community post drawn as a tall picture 320 points wide for sharing outside the app: the
// header artwork, the author's name and what they did, the book, the stars of a review, the
// text, the quoted passage of a note on a grey band, and the footer artwork. The view is as
// tall as what it shows; shareImage() is its picture.

#include "src/ui/RXDisabledRateView.h"

#include "platform/components/RichTextLabel.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

class RXTweetInfo;

class TweetShareView : public platform::View {
    Q_OBJECT

public:
    static constexpr qreal kWidth = 320;
    static constexpr qreal kMargin = 30;
    static constexpr qreal kTextWidth = 260;
    static constexpr qreal kTextMaxHeight = 200;
    static constexpr int kTextMaxLines = 200;
    static constexpr qreal kNameGap = 5;
    static constexpr qreal kFontSize = 16;
    static constexpr qreal kLineHeight = 24;
    static constexpr qreal kStarsHeight = 14;
    static constexpr char kHeaderImage[] = "Share_Tweet_Top";
    static constexpr char kFooterImage[] = "Share_Tweet_Bottom";
    static constexpr char kActionComment[] = "发表评论";
    static constexpr char kActionSay[] = "说";
    static constexpr char kActionReview[] = "写了书评";
    static constexpr char kActionNote[] = "写了笔记";
    static constexpr char kBookFormat[] = "《%1》";

    // `initWithTweet:`: the subviews are made once, here.
    explicit TweetShareView(const std::shared_ptr<RXTweetInfo>& tweet);
    ~TweetShareView() override;

    // The view's picture as drawn now.
    platform::Image shareImage();

    // `text` without the markup between "<" and the next ">", with the character references
    // of the text decoded; a "<" that no ">" closes, and a ">" outside a tag, stay text.
    static QString removeHTML(const QString& text);

    // ---- What was made (tests and screenshots); null when the post has no such part ----
    platform::View* container() const { return container_; }
    platform::ImageView* headerView() const { return header_; }
    platform::Label* nameLabel() const { return name_; }
    platform::Label* actionLabel() const { return action_; }
    platform::Label* bookLabel() const { return book_; }
    RXDisabledRateView* rateView() const { return rate_; }
    platform::RichTextLabel* textLabel() const { return text_; }
    platform::View* passageBand() const { return passageBand_; }
    platform::RichTextLabel* passageLabel() const { return passage_; }
    platform::ImageView* footerView() const { return footer_; }

private:
    platform::RichTextLabel* addTextLabel(platform::View* parent, const QString& text, qreal x,
                                          qreal y, const QColor& background);

    QPointer<platform::View> container_;
    QPointer<platform::ImageView> header_;
    QPointer<platform::Label> name_;
    QPointer<platform::Label> action_;
    QPointer<platform::Label> book_;
    QPointer<RXDisabledRateView> rate_;
    QPointer<platform::RichTextLabel> text_;
    QPointer<platform::View> passageBand_;
    QPointer<platform::RichTextLabel> passage_;
    QPointer<platform::ImageView> footer_;
};
