#pragma once
// The send-a-book screens' look: sizes by device kind, greys and their HelveticaNeue texts.

#include "platform/core/DeviceProfile.h"
#include "platform/views/Label.h"

#include <QtGui/QColor>
#include <QtGui/QFont>

namespace sendbooklook {

inline bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

// The phone's value, or the tablet's.
inline qreal byIdiom(qreal phone, qreal pad) {
    return isPad() ? pad : phone;
}

inline QColor grey(int level) {
    return QColor(level, level, level);
}

inline QFont helveticaNeue(qreal size) {
    return platform::fontWithSize(QFont(QStringLiteral("HelveticaNeue")), size);
}

// The main screen's pixel size is that of the 640 × 960 phone.
inline bool isSmallPhoneScreen() {
    return platform::DeviceProfile::current().nativePixelSize() == QSize(640, 960);
}

} // namespace sendbooklook
