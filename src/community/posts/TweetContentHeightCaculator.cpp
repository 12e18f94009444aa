#include "src/community/posts/TweetContentHeightCaculator.h"

#include "src/data/BookNoteItem.h"
#include "src/data/RXTweetInfo.h"
#include "src/ui/ChineseTextFont.h"
#include "src/util/QEBConstants.h"

#include "platform/components/RichTextLabel.h"
#include "platform/views/Label.h"

#include <QtGui/QTextCharFormat>

#include <algorithm>
#include <cmath>

namespace {

constexpr char kHcFontFamily[] = "HelveticaNeue";

QString hcWithLeadIn(const char* leadIn, const QString& body) {
    return body.isEmpty() ? QString() : QString::fromUtf8(leadIn) + body;
}

} // namespace

double TweetContentHeightCaculator::plainTextHeightForTweetContent(const QString& text,
                                                                   double fontSize, double width) {
    // Every white-space or line-break character becomes one blank; runs stay as long.
    QString flat = text;
    for (QChar& c : flat) {
        if (c.isSpace()) {
            c = u' ';
        }
    }
    if (flat.isEmpty()) {
        return 0;
    }
    const QFont font = ChineseTextFont::fontNamed(QString::fromLatin1(kHcFontFamily), fontSize);
    const double fontLine = platform::fontLineHeight(font);
    const int cap = int(QEBConstants::numOfLineInTimeline());
    QTextCharFormat format;
    format.setFont(font);
    platform::StyledText styled(flat);
    styled.addFormat(0, int(flat.size()), format);
    // The engine's lines may be a little taller than the font's line height, so the height
    // is left open and the line cap does the cutting; the count never exceeds the cap.
    const QSizeF fits =
        platform::RichTextLabel::sizeThatFitsAttributedString(styled, QSizeF(width, 0), cap);
    const double lines = std::min(double(cap), std::trunc(fits.height() / fontLine));
    return lines * QEBConstants::timelineFontLineHeight();
}

double TweetContentHeightCaculator::plainTextHeightForTweetContent(const QString& text,
                                                                   double width) {
    return plainTextHeightForTweetContent(text, QEBConstants::timelineFontSize(), width);
}

QString
TweetContentHeightCaculator::displayTextForTweet(const std::shared_ptr<RXTweetInfo>& tweet) {
    if (!tweet) {
        return QString();
    }
    if (tweet->isDeleted()) {
        return QString::fromUtf8(kDeletedText);
    }
    switch (tweet->type()) {
    case RXTweetInfo::TypeUserTweet:
        // The row shows the plain text of the post, so that is what is measured.
        return QString::fromUtf8(kTweetLeadIn) + tweet->tweetContentPlainStr();
    case RXTweetInfo::TypeBookShare:
        return hcWithLeadIn(kShareLeadIn, tweet->bodyContentText());
    case RXTweetInfo::TypeBookReview:
        return hcWithLeadIn(kReviewLeadIn, tweet->bodyContentText());
    case RXTweetInfo::TypeNote:
    case RXTweetInfo::TypeUnderline: {
        const auto note = tweet->noteItem();
        return hcWithLeadIn(kNoteLeadIn, note ? note->noteContent() : QString());
    }
    default:
        return QString();
    }
}

double
TweetContentHeightCaculator::plainTextHeightForTweet(const std::shared_ptr<RXTweetInfo>& tweet,
                                                     double width) {
    return plainTextHeightForTweetContent(displayTextForTweet(tweet),
                                          QEBConstants::avatarFontSize(), width);
}
