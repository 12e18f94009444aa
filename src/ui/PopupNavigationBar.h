#pragma once
// The app's navigation bar: a bold dark-grey title over the "BG_Bar_Top" picture, opaque.
// Screens of the reader put their own background on it.

#include "platform/views/NavigationBar.h"

class PopupNavigationBar : public platform::NavigationBar {
    Q_OBJECT

public:
    static constexpr qreal kTitleFontSize = 17;
    static constexpr char kBackgroundImage[] = "BG_Bar_Top";
    // The caps of the stretched background.
    static constexpr qreal kBackgroundCap = 10;

    explicit PopupNavigationBar(const QRectF& frame = QRectF());

    // The picture, stretched between 10-point caps, as the bar's background.
    void setBGImage(const platform::Image& image);
};
