#pragma once
// A row of star pictures that shows a rate: full stars, a half star where the rate has one, and
// empty stars; read-only, or editable by tapping and dragging along the row with a lowest rate.

#include "platform/views/Image.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>

namespace platform {

class StarRatingView;

// Told of every change of the rate (main thread).
class StarRatingViewDelegate {
public:
    virtual ~StarRatingViewDelegate() = default;
    virtual void rateViewChangedToNewRate(StarRatingView* view, double rate) = 0;
};

class StarRatingView : public View {
    Q_OBJECT

public:
    // How the row sits in the view horizontally (the numbers callers pass).
    enum class Alignment { Left = 0, Center = 1, Right = 2 };

    explicit StarRatingView(const QRectF& frame = QRectF());
    StarRatingView(const QRectF& frame, const Image& fullStar, const Image& emptyStar);
    ~StarRatingView() override;

    Image fullStarImage() const { return fullStar_; }
    void setFullStarImage(const Image& image);
    Image emptyStarImage() const { return emptyStar_; }
    void setEmptyStarImage(const Image& image);
    // Drawn for a rate with a half; without one the full star is drawn over its left half.
    Image halfStarImage() const { return halfStar_; }
    void setHalfStarImage(const Image& image);

    // Clamped to minimumRate()..maxRate(); a change tells the delegate.
    double rate() const { return rate_; }
    void setRate(double rate);
    // 5 by default.
    int maxRate() const { return maxRate_; }
    void setMaxRate(int stars);
    // The lowest rate an edit or setRate() can give (0 by default).
    double minimumRate() const { return minimumRate_; }
    void setMinimumRate(double rate);
    // Points between two stars.
    qreal padding() const { return padding_; }
    void setPadding(qreal padding);
    Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment alignment);
    // Where the stars' top edge sits (0 by default: the top of the view).
    qreal startOriginY() const { return startOriginY_; }
    void setStartOriginY(qreal y);
    // Editing takes touches; a read-only view lets them through.
    bool isEditable() const { return editable_; }
    void setEditable(bool editable);
    // Edits snap to whole stars by default, to halves when set.
    bool allowsHalfStars() const { return halfStars_; }
    void setAllowsHalfStars(bool allows) { halfStars_ = allows; }

    StarRatingViewDelegate* delegate() const;
    // Not owned; a delegate that is a QObject is forgotten when it is destroyed.
    void setDelegate(StarRatingViewDelegate* delegate);

    // The rectangle of star `index` (0-based) in bounds coordinates.
    QRectF starRect(int index) const;
    // The rate a touch at `x` (bounds coordinates) gives.
    double rateForPoint(qreal x) const;

    QSizeF sizeThatFits(const QSizeF& size) const override;
    View* hitTest(const QPointF& point, Event* event) override;
    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesMoved(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;

protected:
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    QSizeF starSize() const;
    qreal rowWidth() const;
    void editAt(const TouchSet& touches);

    Image fullStar_;
    Image emptyStar_;
    Image halfStar_;
    double rate_ = 0;
    int maxRate_ = 5;
    double minimumRate_ = 0;
    qreal padding_ = 0;
    Alignment alignment_ = Alignment::Left;
    qreal startOriginY_ = 0;
    bool editable_ = false;
    bool halfStars_ = false;
    StarRatingViewDelegate* delegate_ = nullptr;
    QPointer<QObject> delegateObject_;
    bool delegateIsObject_ = false;
};

} // namespace platform
