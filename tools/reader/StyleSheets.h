#pragma once
// The settings sheets of the reading screen as the reader tool and the screenshots build them:
// the settings sheet (brightness when given, the style section and the advanced settings
// button), the layout options and the more colours sheet. Whoever shows a sheet connects its
// buttons; outside presses dismiss it.

#include "platform/core/DeviceProfile.h"
#include "platform/views/Application.h"
#include "platform/views/View.h"
#include "reader-tools/EpubLinesMargin.h"
#include "reader-tools/EpubTextBlockStyle.h"
#include "reader-tools/MoreColorsView.h"
#include "reader-tools/ReadStyleSection.h"
#include "ui/ZMActionSheet.h"
#include "ui/ZMActionSheetSection.h"

#include <vector>

namespace stylesheets {

inline constexpr char kAdvancedSettingsTitle[] = "高级阅读设置";
inline constexpr char kCustomColoursTitle[] = "自定义颜色";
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

// The settings sheet: `brightness` (a section the caller made, or nullptr), the full style
// section `width` wide, and the advanced settings button.
inline ZMActionSheet* makeSettingsSheet(qreal width, ReadStyleSection** style,
                                        ZMActionSheetSection* brightness = nullptr) {
    auto* section = new ReadStyleSection(QRectF(0, 0, width, ReadStyleSection::height(true)), true);
    if (style) {
        *style = section;
    }
    std::vector<ZMActionSheetSection*> sections;
    if (brightness) {
        sections.push_back(brightness);
    }
    sections.push_back(ZMActionSheetSection::withView(section));
    sections.push_back(ZMActionSheetSection::sectionWithTitle(
        QString(), QString(), {QString::fromUtf8(kAdvancedSettingsTitle)}));
    return ZMActionSheet::actionSheetWithSections(sections);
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
