/*
 * Builds a panel that edits the background and text colours of the reader's custom theme. The
 * segment control chooses which of the two is edited, and reloadColorPicker() loads that colour
 * from ReaderManager into the picker. Each colour the picker reports goes the other way: the
 * reader is switched to the custom theme and the colour is stored for the selected item.
 */
#include "reader-tools/ReaderCustomColorPicker.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/DeviceProfile.h"
#include "ui/HorizontalSeperatorLine.h"

#include <algorithm>

namespace {

// The segment row's height on a phone and on a tablet before the picker's frame reaches in.
qreal rowHeight() {
    return platform::DeviceProfile::current().isPad() ? 60 : 52;
}

} // namespace

qreal ReaderCustomColorPicker::height() {
    return HSVColorPicker::appreciateHeight() + kSegmentHeight + HSVColorPicker::gap() -
           HSVColorMapView::kContentInset;
}

qreal ReaderCustomColorPicker::pickerTop() {
    // The picker starts one content inset above the end of the segment row, so that its inset does
    // not add to the space between them.
    return rowHeight() - HSVColorMapView::kContentInset;
}

qreal ReaderCustomColorPicker::widthInView(const platform::View* view) {
    const QRectF box = view->bounds();
    // A phone held sideways counts as wide, like a tablet: a view of 800 x 360 gets at most
    // kPanelWidth, while 360 x 800 gets the full 360.
    if (platform::DeviceProfile::current().isPad() || box.width() > box.height()) {
        return std::min(kPanelWidth, box.width());
    }
    return box.width();
}

// The height of `frame` is ignored; the panel always takes height().
ReaderCustomColorPicker::ReaderCustomColorPicker(const QRectF& frame)
    : View(QRectF(frame.x(), frame.y(), frame.width(), height())) {
    readerColorPickerCommonInit();
}

void ReaderCustomColorPicker::readerColorPickerCommonInit() {
    const qreal width = bounds().width();
    // 1.
    colorPicker_ =
        new HSVColorPicker(QRectF(0, pickerTop(), width, HSVColorPicker::appreciateHeight()));
    colorPicker_->setDelegate(this);
    addSubview(colorPicker_);

    // 2.
    segment_ = new RXCenterSegmentControl(QRectF(0, 0, width, kSegmentHeight));
    segment_->setTintColor(kSegmentTintColor);
    segment_->setItemsRect(segmentItemsRect());
    segment_->setItems(
        {QString::fromUtf8(kBackgroundItemTitle), QString::fromUtf8(kTextItemTitle)});
    segment_->addTarget(this, &ReaderCustomColorPicker::onSegmentValueChanged,
                        platform::Control::ValueChanged);
    // Added after the picker, so the segment control lies on top wherever their frames overlap.
    addSubview(segment_);

    // 3.
    auto* line = new HorizontalSeperatorLine(segment_->frame());
    line->setSeperatorColor(kSeparatorColor);
    // layoutSubviews() does not resize this line, so the mask has to keep it as wide as the panel.
    line->setAutoresizingMask(platform::View::FlexibleWidth);
    insertSubviewBelow(line, segment_);

    // 4.
    setBackgroundColor(kBackgroundColor);
    // Comes last because it needs both the segment's selection and the picker.
    reloadColorPicker();
}

QRectF ReaderCustomColorPicker::segmentItemsRect() const {
    return {bounds().width() / 2 - kSegmentItemsWidth / 2, 0, kSegmentItemsWidth, kSegmentHeight};
}

void ReaderCustomColorPicker::layoutSubviews() {
    const qreal width = bounds().width();
    // The segment's width stands for the last width laid out, so a pass that changes only the
    // height moves nothing.
    if (segment_->frame().width() == width) {
        return;
    }
    segment_->setFrame(QRectF(0, 0, width, kSegmentHeight));
    segment_->setItemsRect(segmentItemsRect());
    colorPicker_->setFrame(QRectF(0, pickerTop(), width, HSVColorPicker::appreciateHeight()));
}

void ReaderCustomColorPicker::reloadColorPicker() {
    const qint64 key = segment_->selectedIndex() == ItemText
                           ? ReaderManager::ReaderColorKeyText
                           : ReaderManager::ReaderColorKeyBackground;
    // Reads the custom theme's colour whichever theme is in force, so the picker opens on what it
    // would change.
    const QColor stored =
        ReaderManager::sharedManager().colorWithKey(key, ReaderManager::kCustomTheme);
    colorPicker_->reloadWithHSVColor(HSVColor::fromColor(stored));
}

void ReaderCustomColorPicker::onSegmentValueChanged(RXCenterSegmentControl*) {
    reloadColorPicker();
}

void ReaderCustomColorPicker::hsvColorPicker(HSVColorPicker*, const QColor& didChangeColor) {
    ReaderManager& hub = ReaderManager::sharedManager();
    // 1. The custom theme posts its change every time, so a page in it re-colours too.
    hub.setReaderTheme(ReaderManager::kCustomTheme);
    // 2.
    if (segment_->selectedIndex() == ItemText) {
        hub.setCustomTextColor(didChangeColor);
    } else {
        hub.setCustomBGColor(didChangeColor);
    }
}
