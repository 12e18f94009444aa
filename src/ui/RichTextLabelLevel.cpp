/*
 * Gives a label one of two text styles, bold for level 0 and regular for higher ones, sized for
 * phone or tablet; a negative level leaves the label unchanged.
 */
#include "ui/RichTextLabelLevel.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Label.h"
#include "ui/RichTextLabelHelper.h"

void RichTextLabelLevel::setupLevelAttributes(platform::RichTextLabel& label, int level) {
    if (level < 0) {
        return;
    }
    const bool pad = platform::DeviceProfile::current().isPad();
    const double size = pad ? 18 : 16;
    const QFont font = level == 0 ? platform::boldSystemFont(size) : platform::systemFont(size);
    RichTextLabelHelper::setFontAndLineHeight(label, font, pad ? 26 : 24);
}
