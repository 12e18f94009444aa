#pragma once
// The overlay laid over the page after a search result was chosen: a mask over the whole page
// that closes it, and three buttons at the bottom (previous match, back to the results, next
// match). A touch on the mask between or around the previous and next buttons is kept by the
// overlay, so a near miss of a button does not close it.

#include "platform/views/View.h"

#include <QtCore/QPointer>

namespace platform {
class Button;
class Control;
} // namespace platform

class SearchResultNavigator : public platform::View {
    Q_OBJECT

public:
    static constexpr char kPreviousImage[] = "Reader_Btn_Search_LastOne";
    static constexpr char kPreviousDisabledImage[] = "Reader_Btn_Search_LastOne_Disable";
    static constexpr char kSearchImage[] = "Reader_Btn_Search_Results";
    static constexpr char kNextImage[] = "Reader_Btn_Search_NextOne";
    static constexpr char kNextDisabledImage[] = "Reader_Btn_Search_NextOne_Disable";
    static constexpr qreal kMaskAlpha = 0.01;

    // Button side, distance of the side buttons from the middle one, and the bottom margin of
    // the buttons' row (to the centre: margin + 18), by device.
    struct Metrics {
        qreal buttonSide;
        qreal sideOffset;
        qreal bottomMargin;
    };
    static constexpr Metrics kPhoneMetrics{48, 60, 4};
    static constexpr Metrics kPadMetrics{60, 92, 32};
    static constexpr qreal kCentreLift = 18;
    static Metrics metrics();

    explicit SearchResultNavigator(const QRectF& frame = QRectF());
    ~SearchResultNavigator() override;

    platform::Control* maskView() const { return maskView_; }
    platform::Button* previousButton() const { return previousButton_; }
    platform::Button* searchButton() const { return searchButton_; }
    platform::Button* nextButton() const { return nextButton_; }

    // The smallest rectangle holding the previous and next buttons.
    QRectF buttonsRect() const;

    platform::View* hitTest(const QPointF& point, platform::Event* event) override;

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::Control> maskView_;
    QPointer<platform::Button> previousButton_;
    QPointer<platform::Button> searchButton_;
    QPointer<platform::Button> nextButton_;
};
