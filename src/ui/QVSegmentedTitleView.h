#pragma once
// The title bar of the segmented page container: one text button per page sharing at most 360
// points in the middle of the bar, and a small dot under the selected one. Its own text shows
// only in editing mode.

#include "platform/views/Button.h"
#include "platform/views/Label.h"

#include <QtCore/QPointer>

#include <vector>

class QVSegmentedTitleView : public platform::Label {
    Q_OBJECT

public:
    using Buttons = std::vector<QPointer<platform::Button>>;

    static constexpr qreal kMaxContentWidth = 360;
    static constexpr qreal kDotSize = 5;

    explicit QVSegmentedTitleView(const QRectF& frame = QRectF());

    // The view's width, at most 360.
    qreal contentWidth() const;
    QRectF buttonRectForPage(qint64 page) const;
    // Places the dot under the current page's title, moved by `percent` of a title's width
    // (to the right for a negative fraction); hides it with fewer than two titles.
    void updateIndicatorFrameWithXOffsetPercent(qreal percent);

    const Buttons& buttons() const { return buttons_; }
    void setButtons(const Buttons& buttons) { buttons_ = buttons; }
    platform::View* indicator() const { return indicator_; }
    qint64 currentPage() const { return currentPage_; }
    void setCurrentPage(qint64 page) { currentPage_ = page; }

protected:
    void layoutSubviews() override;
    void willMoveToSuperview(platform::View* newSuperview) override;

private:
    qint64 titleCount() const;

    Buttons buttons_;
    QPointer<platform::View> indicator_;
    qint64 currentPage_ = 0;
};
