/*
 * Offers three text block widths as buttons of which a tap leaves one selected. Each button
 * carries its own type value, so the single tap handler needs no mapping from button to setting:
 * it moves the selection and stores the sender's type in ReaderManager.
 */
#include "reader-tools/EpubTextBlockStyle.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "reader-tools/ReaderSheetMetrics.h"
#include "ui/VNThemeObj.h"

EpubTextBlockStyle::EpubTextBlockStyle(const QRectF& frame)
    : ReaderBaseView(QRectF(frame.topLeft(),
                            QSizeF(frame.width(), TextBlockOptionBtn::fittingSize().height()))) {
    setDrawLineOption(DrawLineTop);
    changeableObjs()->push_back(VNThemeObj::target<platform::View>(
        this, &platform::View::setBackgroundColor, ReaderManager::ReaderColorKeyBackground));
    setupBtns();
}

TextBlockOptionBtn* EpubTextBlockStyle::makeButton(const char* title, const char* imageName,
                                                   qint64 type) {
    auto* button = new TextBlockOptionBtn(
        QString::fromUtf8(title), platform::Image::named(QString::fromLatin1(imageName)), type);
    button->addTarget(this, &EpubTextBlockStyle::ontapTextBlockOptionBtn,
                      platform::Control::TouchUpInside);
    addSubview(button);
    return button;
}

void EpubTextBlockStyle::setupBtns() {
    small_ = makeButton(kNarrowTitle, kNarrowImageName, kNarrowType);
    medium_ = makeButton(kMediumTitle, kMediumImageName, kMediumType);
    large_ = makeButton(kWideTitle, kWideImageName, kWideType);
}

void EpubTextBlockStyle::ontapTextBlockOptionBtn(TextBlockOptionBtn* button) {
    if (!button || button->isSelected()) {
        return;
    }
    // Clearing comes before selecting because the tapped button is among the three: with medium
    // chosen, a tap on wide clears all, selects wide and stores 1.
    for (TextBlockOptionBtn* each : {small_.data(), medium_.data(), large_.data()}) {
        if (each) {
            each->setSelected(false);
        }
    }
    button->setSelected(true);
    ReaderManager::sharedManager().setTextBlockType(button->tbType());
}

void EpubTextBlockStyle::layoutSubviews() {
    ReaderBaseView::layoutSubviews();
    const QSizeF size = TextBlockOptionBtn::fittingSize();
    const qreal m = readersheet::sideMargin();
    // Four equal gaps: one at each end and two between buttons. For width 320, margin 10 and
    // buttons 60 wide, (320 - 20 - 180) / 4 = 30, so x is 40, 130 and 220, and the last button
    // ends at 280, one gap before the right margin.
    const qreal gap = (bounds().width() - 2 * m - 3 * size.width()) / 4;
    qreal x = m + gap;
    for (TextBlockOptionBtn* button : {small_.data(), medium_.data(), large_.data()}) {
        button->setFrame(QRectF(QPointF(x, 0), size));
        x += gap + size.width();
    }
}
