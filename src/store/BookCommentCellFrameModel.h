#pragma once
// Where the parts of one review row go for a row width: the reviewer's avatar and name, the
// stars, the time and the text (a whole number of lines), and the row's height. Computed once
// when the review is set. Tablet sizes where they differ.

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QFont>

#include <memory>

class BookCommentInfo;
class RXUser;

class BookCommentCellFrameModel {
public:
    static constexpr double kRateWidth = 82;
    static constexpr double kRateHeight = 14;
    static constexpr double kRightMargin = 16;

    // `initWithWidth:`: the row width and an empty reviewer.
    explicit BookCommentCellFrameModel(double width);

    // The text font of reviews: 14, 18 on a tablet.
    static QFont bookCommentFont();
    // The line height of review text: 22, 28 on a tablet.
    static double bookCommentLineght();
    // The size `text` takes in the system font of `fontSize` within `maxSize` (0: no limit).
    static QSizeF sizeOfText(const QString& text, const QSizeF& maxSize, double fontSize);
    // The creation date as the row measures it: date, time and the zone's offset.
    static QString fullDateText(const BookCommentInfo& info);

    const std::shared_ptr<BookCommentInfo>& commentInfo() const { return commentInfo_; }
    // Keeps the review and works out the reviewer, every frame and the row height.
    void setCommentInfo(const std::shared_ptr<BookCommentInfo>& info);

    const std::shared_ptr<RXUser>& user() const { return user_; }
    double rowHeight() const { return rowHeight_; }
    double cellWidth() const { return cellWidth_; }
    const QRectF& iconFrame() const { return iconFrame_; }
    const QRectF& nameFrame() const { return nameFrame_; }
    const QRectF& rateFrame() const { return rateFrame_; }
    const QRectF& timeFrame() const { return timeFrame_; }
    const QRectF& contentFrame() const { return contentFrame_; }

private:
    std::shared_ptr<BookCommentInfo> commentInfo_;
    std::shared_ptr<RXUser> user_;
    double rowHeight_ = 0;
    double cellWidth_ = 0;
    QRectF iconFrame_;
    QRectF nameFrame_;
    QRectF rateFrame_;
    QRectF timeFrame_;
    QRectF contentFrame_;
};
