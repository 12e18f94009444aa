/*
 * Builds a font whose family list holds the resolved Latin face first and the system's Chinese
 * face second.
 */
#include "src/ui/ChineseTextFont.h"

#include "platform/views/Label.h"

#include <QtGui/QFontInfo>

QFont ChineseTextFont::fontNamed(const QString& family, double size) {
    QFont font = platform::fontWithSize(QFont(family), size);
    const QString latin = QFontInfo(font).family();
    const QString chinese = platform::systemFont(size).family();
    // With equal names a list would only repeat one face.
    if (!latin.isEmpty() && latin != chinese) {
        font.setFamilies({latin, chinese});
    }
    return font;
}
