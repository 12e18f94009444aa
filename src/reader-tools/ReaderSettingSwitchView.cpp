/*
 * Lays out a label and a switch whose colours are bound to reader colour keys. The constructor
 * collects the bindings in the base's list, applies them once and calls placeParts; layoutSubviews
 * calls placeParts again, so both parts follow a change of size.
 */
#include "reader-tools/ReaderSettingSwitchView.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Label.h"
#include "platform/views/Switch.h"
#include "ui/VNThemeObj.h"

namespace {

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

} // namespace

qreal ReaderSettingSwitchView::titleFontSize() {
    return isPad() ? 18 : 16;
}

qreal ReaderSettingSwitchView::sideMargin() {
    return isPad() ? 24 : 16;
}

ReaderSettingSwitchView::ReaderSettingSwitchView(const QRectF& frame)
    : ReaderBaseView(frame) {
    VNThemeObjList& bindings = *changeableObjs();
    bindings.push_back(VNThemeObj::target(static_cast<platform::View*>(this),
                                          &platform::View::setBackgroundColor,
                                          ReaderManager::ReaderColorKeyBackground));

    lb_ = new platform::Label(bounds());
    // The label stretches with the row, which is why placeParts adjusts no more than its left
    // edge.
    lb_->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    lb_->setBackgroundColor(Qt::transparent);
    lb_->setFont(platform::systemFont(titleFontSize()));
    addSubview(lb_);
    bindings.push_back(VNThemeObj::target(lb_.data(), &platform::Label::setTextColor,
                                          ReaderManager::ReaderColorKeyText));

    sBtn_ = new platform::Switch();
    sBtn_->setBackgroundColor(Qt::transparent);
    addSubview(sBtn_);
    bindings.push_back(VNThemeObj::target(sBtn_.data(), &platform::Switch::setOnTintColor,
                                          ReaderManager::ReaderColorKeyAccent));

    setDrawLineOption(DrawLineTop);
    // The colours now; a theme change or joining a window applies them again.
    for (const auto& binding : bindings) {
        binding->applyChanges();
    }
    placeParts();
}

void ReaderSettingSwitchView::setName(const QString& name) {
    name_ = name;
    lb_->setText(name);
}

void ReaderSettingSwitchView::layoutSubviews() {
    ReaderBaseView::layoutSubviews();
    placeParts();
}

void ReaderSettingSwitchView::placeParts() {
    const QRectF area = bounds();
    const qreal margin = sideMargin();
    QRectF title = lb_->frame();
    // setLeft leaves the right edge where it is: a title 320 wide becomes 304 wide at a margin of
    // 16, and doing it again changes nothing.
    title.setLeft(margin);
    lb_->setFrame(title);
    const QSizeF knob = sBtn_->bounds().size();
    // In a row 320 wide with a margin of 16, a switch 50 wide gets its centre at 320 - 16 - 25 =
    // 279.
    sBtn_->setCenter(QPointF(area.width() - margin - knob.width() / 2, area.height() / 2));
}
