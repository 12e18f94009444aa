#pragma once
// The settings sheets of the reading screen as the screenshots of the sections build them:
// the settings sheet (the brightness section, the style section and the advanced settings
// button), the layout options and the more colours sheet. Whoever shows a sheet connects its
// buttons; outside presses dismiss it.

#include "controller/bookshelf/read/ReadBookViewController.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Application.h"
#include "platform/views/View.h"
#include "reader-tools/BrightnessSection.h"
#include "reader-tools/EpubLinesMargin.h"
#include "reader-tools/EpubTextBlockStyle.h"
#include "reader-tools/MoreColorsView.h"
#include "reader-tools/ReadStyleSection.h"
#include "ui/ZMActionSheet.h"
#include "ui/ZMActionSheetSection.h"

namespace stylesheets {

// The buttons' titles are the reading screen's.
inline constexpr const char* kAdvancedSettingsTitle =
    ReadBookViewController::kAdvancedSettingsTitle;
inline constexpr const char* kCustomColoursTitle = ReadBookViewController::kCustomColorsTitle;
// The width of the style section and the more colours panel on a tablet and on a phone held
// sideways.
inline constexpr qreal kNarrowSectionWidth = 320;

inline bool isPhoneLandscape() {
    const auto orientation = platform::Application::shared().statusBarOrientation();
    return !platform::DeviceProfile::current().isPad() &&
           (orientation == platform::Application::Orientation::LandscapeLeft ||
            orientation == platform::Application::Orientation::LandscapeRight);
}

// 320 on a tablet and on a phone in landscape, else as wide as the reading screen's view.
inline qreal sectionWidth(const platform::View* view) {
    if (platform::DeviceProfile::current().isPad() || isPhoneLandscape()) {
        return kNarrowSectionWidth;
    }
    return view->bounds().width();
}

// Shows the sheet over the view: a bottom sheet on a phone in portrait, a 320-point panel on a
// tablet and on a phone held sideways. An outside press dismisses it.
inline void present(ZMActionSheet* sheet, platform::View* view, bool animated = true) {
    sheet->setPopoverStyle(isPhoneLandscape());
    sheet->setOutsidePressBlock([](ZMActionSheet* shown) { shown->dismissAnimated(true); });
    sheet->showInView(view, animated);
}

// The settings sheet over `reader`'s view: the brightness section as wide as the view, its
// slider setting the reader's brightness; the full style section of the width rule; and the
// advanced settings button.
inline ZMActionSheet* makeSettingsSheet(BaseReadBookVC* reader, ReadStyleSection** style) {
    platform::View* view = reader->view();
    const qreal brightnessHeight = platform::DeviceProfile::current().isPad()
                                       ? BrightnessSection::kPadHeight
                                       : BrightnessSection::kPhoneHeight;
    auto* brightness =
        new BrightnessSection(QRectF(0, 0, view->bounds().width(), brightnessHeight));
    brightness->slider()->addTarget(reader, &BaseReadBookVC::updateBrightness,
                                    platform::Control::ValueChanged);
    auto* section = new ReadStyleSection(
        QRectF(0, 0, sectionWidth(view), ReadStyleSection::height(true)), true);
    if (style) {
        *style = section;
    }
    return ZMActionSheet::actionSheetWithSections(
        {ZMActionSheetSection::withView(brightness), ZMActionSheetSection::withView(section),
         ZMActionSheetSection::sectionWithTitle(QString(), QString(),
                                                {QString::fromUtf8(kAdvancedSettingsTitle)})});
}

// The layout options: the line and paragraph steps and the text blocks, both `width` wide.
inline ZMActionSheet* makeLayoutSheet(qreal width) {
    return ZMActionSheet::actionSheetWithSections(
        {ZMActionSheetSection::withView(new EpubLinesMargin(QRectF(0, 0, width, 0))),
         ZMActionSheetSection::withView(new EpubTextBlockStyle(QRectF(0, 0, width, 0)))});
}

// The more colours panel `width` wide and the custom colours button.
inline ZMActionSheet* makeMoreColoursSheet(qreal width, MoreColorsView** panel = nullptr) {
    auto* colours = new MoreColorsView(QRectF(0, 0, width, 0));
    if (panel) {
        *panel = colours;
    }
    return ZMActionSheet::actionSheetWithSections(
        {ZMActionSheetSection::withView(colours),
         ZMActionSheetSection::sectionWithTitle(QString(), QString(),
                                                {QString::fromUtf8(kCustomColoursTitle)})});
}

} // namespace stylesheets
