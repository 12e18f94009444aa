/*
 * Turns a review and a row width into the frames of a review row. All the work happens in one pass
 * of setCommentInfo, where the order counts: the time hangs below the stars, the name fits between
 * avatar and stars, the text starts under the name and the row height follows from the text.
 * Changing the review afterwards moves nothing until it is set again.
 */
#include "src/store/BookCommentCellFrameModel.h"
#include "src/store/StoreMetrics.h"

#include "src/data/RXUser.h"
#include "src/store/BookCommentInfo.h"
#include "src/ui/RichTextLabelHelper.h"
#include "src/util/QEBConstants.h"

#include "platform/components/RichTextLabel.h"
#include "platform/views/Label.h"

#include <QtGui/QFontMetricsF>

#include <cmath>
#include <limits>

namespace {

constexpr double kNameGap = 10;
constexpr double kRateTop = 14;
constexpr double kTimeGap = 8;
constexpr double kContentGap = 18;
constexpr double kBottomMargin = 14;
constexpr char kAvatarFormat[] = "http://%1";

} // namespace

BookCommentCellFrameModel::BookCommentCellFrameModel(double width)
    : user_(std::make_shared<RXUser>())
    , cellWidth_(width) {}

QFont BookCommentCellFrameModel::bookCommentFont() {
    return platform::systemFont(storemetrics::byIdiom(14, 18));
}

double BookCommentCellFrameModel::bookCommentLineght() {
    return storemetrics::byIdiom(22, 28);
}

QSizeF BookCommentCellFrameModel::sizeOfText(const QString& text, const QSizeF& maxSize,
                                             double fontSize) {
    constexpr double unlimited = 1e7;
    // A side of zero or less means no limit. This also covers a default QSizeF(), whose sides are
    // -1.
    const QRectF within(0, 0, maxSize.width() > 0 ? maxSize.width() : unlimited,
                        maxSize.height() > 0 ? maxSize.height() : unlimited);
    const QRectF used =
        QFontMetricsF(platform::systemFont(fontSize)).boundingRect(within, Qt::TextWordWrap, text);
    // Rounded up so that a fraction of a point does not clip the last character.
    return QSizeF(std::ceil(used.width()), std::ceil(used.height()));
}

QString BookCommentCellFrameModel::fullDateText(const BookCommentInfo& info) {
    const QDateTime& date = info.creationTime();
    if (!date.isValid()) {
        return QString();
    }
    // The sign is taken from the offset and the digits from its absolute value: -12600 seconds is
    // 210 minutes and gives "-0330", 28800 gives "+0800".
    const int offset = date.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) +
           QStringLiteral("%1%2%3")
               .arg(offset < 0 ? u'-' : u'+')
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// A null review is stored, but user, frames and row height stay as they were. The user object is
// updated in place, so whoever shares it sees the new reviewer.
void BookCommentCellFrameModel::setCommentInfo(const std::shared_ptr<BookCommentInfo>& info) {
    commentInfo_ = info;
    if (!info) {
        return;
    }
    const double w = cellWidth_;
    user_->setNickName(info->nickName());
    user_->setUserPin(info->userPin());
    user_->setAvatarURL(QUrl(QString::fromLatin1(kAvatarFormat).arg(info->userHead())));

    const double avatar = QEBConstants::avatarWidthInSingleTweet();
    iconFrame_ = QRectF(QEBConstants::avavarLeftMarginInTweet(),
                        QEBConstants::singleCellHorizontalMargin(), avatar, avatar);
    // For a width of 320 the stars start at 320 - 16 - 82 = 222 and end at y 28, which puts the
    // time at y 36.
    rateFrame_ = QRectF(w - kRightMargin - kRateWidth, kRateTop, kRateWidth, kRateHeight);

    const QSizeF time =
        sizeOfText(fullDateText(*info), QSizeF(), QEBConstants::timelineMinFontSize());
    timeFrame_ = QRectF(w - kRightMargin - time.width(), rateFrame_.bottom() + kTimeGap,
                        time.width(), time.height());

    const double nameLine =
        platform::fontLineHeight(platform::boldSystemFont(storemetrics::byIdiom(14, 18)));
    const double nameX = iconFrame_.right() + kNameGap;
    // Centres the name on the avatar: with an avatar from y 10 to 50 and a name line of 20, the
    // top is 50 - 30 = 20 and both centres are at 30.
    nameFrame_ = QRectF(nameX, iconFrame_.bottom() - (nameLine + avatar) / 2,
                        rateFrame_.left() - nameX, nameLine);

    platform::RichTextLabel measure;
    RichTextLabelHelper::setFontAndLineHeight(measure, bookCommentFont(), bookCommentLineght());
    measure.setNumberOfLines(0);
    measure.setText(info->plainContent());
    const QSizeF fitted = measure.sizeThatFits(QSizeF(w - nameX - kRightMargin, 0));
    const double line = bookCommentLineght();
    // Takes the first line as the font's own height and each further one as a full line height.
    // With 17 and 22, a fitted height of 61 gives 44 / 22 + 1 = 3 lines, so the frame is 66 high.
    // The minimum of 1 keeps a line's room for an empty text.
    const double lines =
        std::round((fitted.height() - platform::fontLineHeight(bookCommentFont())) / line + 1);
    contentFrame_ = QRectF(nameX, nameFrame_.bottom() + kContentGap, fitted.width(),
                           line * std::max(1.0, lines));
    rowHeight_ = contentFrame_.bottom() + kBottomMargin;
}
