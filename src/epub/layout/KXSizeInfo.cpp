/*
 * Turns a CSS length into readable text.
 */
#include "epub/layout/KXSizeInfo.h"

QString KXSizeInfo::description() const {
    // Percent values are fractions, so 0.125 prints as 12.50%.
    QString text = isPercent_ ? QString::asprintf("%.2f%%", value_ * 100)
                              : QString::asprintf("%.2fpx", value_);
    if (isAuto_) {
        text += QStringLiteral(" isAuto");
    }
    return text;
}
