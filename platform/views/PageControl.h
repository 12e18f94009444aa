#pragma once
// A row of dots, one per page, the current one brighter. Tapping left of the middle goes to the
// previous page, right of it to the next, and sends ValueChanged when the page changed.

#include "platform/core/ObservableProperty.h"
#include "platform/views/Control.h"

#include <QtGui/QColor>

namespace platform {

class PageControl : public Control {
    Q_OBJECT

public:
    static constexpr qreal kDotSize = 7;
    static constexpr qreal kDotSpacing = 9;
    static constexpr qreal kHeight = 37;

    explicit PageControl(const QRectF& frame = QRectF());
    ~PageControl() override;

    int numberOfPages() const { return numberOfPages_; }
    // Keeps the current page within the new count.
    void setNumberOfPages(int pages);
    // Clamped to 0..numberOfPages()-1; sends nothing.
    int currentPage() const { return currentPage_; }
    void setCurrentPage(int page);
    // Told of every change of currentPage(), by a tap or by setCurrentPage().
    ObservableProperty<int>& currentPageChanges() { return currentPageChanges_; }
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool hides);
    // While set, a tap changes currentPage() but the dots show the old page until
    // updateCurrentPageDisplay().
    bool defersCurrentPageDisplay() const { return defersDisplay_; }
    void setDefersCurrentPageDisplay(bool defers) { defersDisplay_ = defers; }
    void updateCurrentPageDisplay();
    // The page the dots show.
    int displayedPage() const { return displayedPage_; }

    // Translucent white and white by default.
    QColor pageIndicatorTintColor() const { return pageIndicatorTint_; }
    void setPageIndicatorTintColor(const QColor& color);
    QColor currentPageIndicatorTintColor() const { return currentPageIndicatorTint_; }
    void setCurrentPageIndicatorTintColor(const QColor& color);

    // The size the dots of `pages` pages need.
    static QSizeF sizeForNumberOfPages(int pages);
    QSizeF sizeThatFits(const QSizeF& size) const override;

protected:
    void draw(QPainter& painter, const QRectF& rect) override;
    void endTracking(Touch* touch, Event* event) override;
    bool blocksAncestorTap() const override { return true; }

private:
    int numberOfPages_ = 0;
    int currentPage_ = 0;
    ObservableProperty<int> currentPageChanges_;
    int displayedPage_ = 0;
    bool hidesForSinglePage_ = false;
    bool defersDisplay_ = false;
    QColor pageIndicatorTint_{255, 255, 255, 51};
    QColor currentPageIndicatorTint_{255, 255, 255};
};

} // namespace platform
