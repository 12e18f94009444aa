/*
 * Shows two rows of step buttons and writes each tap straight into the shared reader settings. The
 * view keeps no copy of either level: a tap handler turns its sender into -1 or +1, adds that to
 * the level read from ReaderManager, stores the sum, then sets the enabled states from the stored
 * level. Those states are what bounds the level here, so a refresh follows each change.
 */
#include "reader-tools/EpubLinesMargin.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "reader-tools/ReaderSheetMetrics.h"
#include "ui/VNThemeObj.h"

#include <QtGui/QPainter>

EpubLinesMargin::EpubLinesMargin(const QRectF& frame)
    : ReaderBaseView(QRectF(frame.topLeft(), QSizeF(frame.width(), fittingHeight()))) {
    setupBtns();
    changeableObjs()->push_back(VNThemeObj::target<platform::View>(
        this, &platform::View::setBackgroundColor, ReaderManager::ReaderColorKeyBackground));
    setDrawLineOption(DrawLineTop | DrawLineBottom);
}

qreal EpubLinesMargin::fittingHeight() {
    return 2 * readersheet::rowHeight();
}

VNSimpleBtn* EpubLinesMargin::makeButton(const char* imageName,
                                         void (EpubLinesMargin::*handler)(VNSimpleBtn*)) {
    auto* button =
        new VNSimpleBtn(QRectF(), platform::Image::named(QString::fromLatin1(imageName)));
    changeableObjs()->push_back(
        VNThemeObj::target(button, &VNSimpleBtn::setTintColor, ReaderManager::ReaderColorKeyText));
    button->addTarget(this, handler, platform::Control::TouchUpInside);
    addSubview(button);
    return button;
}

void EpubLinesMargin::setupBtns() {
    lineHeight_Down_ = makeButton(kLineHeightDownImageName, &EpubLinesMargin::ontapLineHeightBtn);
    lineHeight_Up_ = makeButton(kLineHeightUpImageName, &EpubLinesMargin::ontapLineHeightBtn);
    // Needs both buttons of the row in place: updateBtnsState skips a null one, which would keep
    // its initial state.
    updateLineHeightBtnsState();
    paraMargin_Down_ = makeButton(kParaMarginDownImageName, &EpubLinesMargin::ontapParaMarginBtn);
    paraMargin_Up_ = makeButton(kParaMarginUpImageName, &EpubLinesMargin::ontapParaMarginBtn);
    updateParaMarginBtnsState();
}

qint64 EpubLinesMargin::stepOf(const VNSimpleBtn* button, const VNSimpleBtn* down,
                               const VNSimpleBtn* up) {
    // The fields are QPointers, which read null once their button is gone; without the null test a
    // null sender would match such a field and count as a step.
    if (button && button == down) {
        return -1;
    }
    if (button && button == up) {
        return 1;
    }
    return 0;
}

void EpubLinesMargin::ontapLineHeightBtn(VNSimpleBtn* button) {
    // No range check here: the enabled states keep the level within range.
    if (const qint64 delta = stepOf(button, lineHeight_Down_, lineHeight_Up_)) {
        ReaderManager& reader = ReaderManager::sharedManager();
        reader.setLineHeightLv(reader.lineHeightLv() + delta);
    }
    // Comes after the store so that it reads the new level: from 1, a tap on "+" stores 2, and
    // this call then disables "+".
    updateLineHeightBtnsState();
}

void EpubLinesMargin::ontapParaMarginBtn(VNSimpleBtn* button) {
    if (const qint64 delta = stepOf(button, paraMargin_Down_, paraMargin_Up_)) {
        ReaderManager& reader = ReaderManager::sharedManager();
        reader.setParaMarginLv(reader.paraMarginLv() + delta);
    }
    updateParaMarginBtnsState();
}

// A level outside the range leaves just the button that leads back enabled: at 5, "-" is on (5 >
// -2) and "+" is off.
void EpubLinesMargin::updateBtnsState(qint64 level, VNSimpleBtn* down, VNSimpleBtn* up) {
    if (down) {
        down->setEnabled(level > kMinLevel);
    }
    if (up) {
        up->setEnabled(level < kMaxLevel);
    }
}

void EpubLinesMargin::updateLineHeightBtnsState() {
    updateBtnsState(ReaderManager::sharedManager().lineHeightLv(), lineHeight_Down_,
                    lineHeight_Up_);
}

void EpubLinesMargin::updateParaMarginBtnsState() {
    updateBtnsState(ReaderManager::sharedManager().paraMarginLv(), paraMargin_Down_,
                    paraMargin_Up_);
}

void EpubLinesMargin::layoutSubviews() {
    ReaderBaseView::layoutSubviews();
    const qreal w = bounds().width();
    const qreal r = readersheet::rowHeight();
    lineHeight_Down_->setFrame(readersheet::halfRowFrame(w, 0, false));
    lineHeight_Up_->setFrame(readersheet::halfRowFrame(w, 0, true));
    paraMargin_Down_->setFrame(readersheet::halfRowFrame(w, r, false));
    paraMargin_Up_->setFrame(readersheet::halfRowFrame(w, r, true));
}

void EpubLinesMargin::draw(QPainter& painter, const QRectF& rect) {
    ReaderBaseView::draw(painter, rect);
    const qreal w = bounds().width();
    const qreal r = readersheet::rowHeight();
    const qreal m = readersheet::sideMargin();
    // With rows of 44, the upright line runs from 0 to 88 through both rows and the other lies at
    // 44, inset by the margin.
    readersheet::drawSeparators(
        painter, {QLineF(w / 2, 0, w / 2, bounds().height()), QLineF(m, r, w - m, r)});
}
