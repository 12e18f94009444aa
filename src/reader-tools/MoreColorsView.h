#pragma once
// The more colours panel of the settings sheet: eighteen more themes on two pages of nine,
// three to a row (the solid colours 13 to 21, then the textures 22 to 30), with page dots.
// It opens on the page of the theme in force.

#include "platform/views/PageControl.h"
#include "platform/views/ScrollView.h"
#include "reader-tools/ThemeOptionBtn.h"
#include "ui/ReaderBaseView.h"

#include <QtCore/QPointer>

class MoreColorsView : public ReaderBaseView, public platform::ScrollViewDelegate {
    Q_OBJECT

public:
    static constexpr qint64 kFirstPageThemes[] = {13, 14, 15, 16, 17, 18, 19, 20, 21};
    static constexpr qint64 kSecondPageThemes[] = {22, 23, 24, 25, 26, 27, 28, 29, 30};
    static constexpr qreal kButtonWidth = 60;
    static constexpr int kColumns = 3;

    // The space from one row of buttons to the next: 54 on a phone, 68 on a tablet.
    static qreal heightPerRow();
    // The panel's height: 194 on a phone, 244 on a tablet.
    static qreal fittingHeight();

    // The frame's height is replaced by fittingHeight().
    explicit MoreColorsView(const QRectF& frame = QRectF());

    ThemeOptionBtn* selectedThemeBtn() const { return selectedThemeBtn_; }
    platform::ScrollView* pageContainer() const { return pageContainer_; }
    platform::View* pageView1() const { return pageView1_; }
    platform::View* pageView2() const { return pageView2_; }
    platform::PageControl* pageIndicator() const { return pageIndicator_; }

    // Marks the tapped button (unless it is already) and sets its theme.
    void ontapThemeBtn(ThemeOptionBtn* button);
    // The dots follow the page shown.
    void scrollViewDidScroll(platform::ScrollView* scrollView) override;

protected:
    // Marks the theme in force and turns, without animation, to its page.
    void willMoveToWindow(platform::View* newWindow) override;
    // A sheet may give the panel another width: the pages and buttons follow it.
    void layoutSubviews() override;

private:
    void _setupSubBtns();
    void addButtons(platform::View* page, const qint64 (&themes)[9]);
    // Places the pages, the buttons and the dots for the view's width, keeping the page shown.
    void placeParts();

    qreal laidOutWidth_ = -1;

    QPointer<ThemeOptionBtn> selectedThemeBtn_;
    QPointer<platform::ScrollView> pageContainer_;
    QPointer<platform::View> pageView1_;
    QPointer<platform::View> pageView2_;
    QPointer<platform::PageControl> pageIndicator_;
};
