#pragma once
// A theme button of the settings sheet: a 32-point disc showing the theme's page background
// (its colour, or its texture) above the theme's name. The chosen one has an accent ring.
// Made with a picture instead of a theme, it is the "more colours" button (theme 0, no disc).

#include "reader-tools/ReadOptionBtn.h"

#include <QtCore/QPointer>

#include <vector>

class ThemeOptionBtn : public ReadOptionBtn {
    Q_OBJECT

public:
    static constexpr qreal kSampleSide = 32;
    static constexpr qreal kSelectedBorderWidth = 2;
    static constexpr qreal kDefaultBorderWidth = 0.5;

    // The button's height: 50 on a phone, 60 on a tablet.
    static qreal height();
    // The space a row of these buttons keeps below them: 4 on a phone, 8 on a tablet.
    static qreal margin_bottom();

    // A button of `theme` titled `title`; the disc reads the theme's page background now.
    ThemeOptionBtn(const QRectF& frame, const QString& title, qint64 theme);
    // A button with a picture and no disc, of no theme (0).
    ThemeOptionBtn(const QRectF& frame, const QString& title, const platform::Image& image);

    qint64 theme() const { return theme_; }
    // The disc; nullptr for a button made with a picture.
    platform::View* sampleView() const { return sampleView_; }

    // The control's state, then the ring of the chosen (or the plain) border.
    void setSelected(bool selected) override;
    // The disc's ring in the accent colour now, 2 points wide.
    void setSelectedBorder();
    // The disc's faint edge: black at 0.1, half a point wide.
    void setDefaultBorder();

    // What a panel of theme buttons does on a tap: marks `tapped` as `selected` unless it is
    // already, then sets its theme (also when it was chosen already).
    static void chooseTheme(ThemeOptionBtn* tapped, QPointer<ThemeOptionBtn>& selected);
    // Marks, among `views`, the theme buttons of the theme in force (and unmarks the others);
    // the last one marked, or nullptr.
    static ThemeOptionBtn* markThemeInForce(const std::vector<platform::View*>& views);

protected:
    // The picture and the disc at the top, centred across; the name below them.
    void layoutSubviews() override;

private:
    QRectF sampleFrame() const;

    QPointer<platform::View> sampleView_;
    qint64 theme_ = 0;
};
