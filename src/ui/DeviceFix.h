#pragma once
// Per-idiom pictures: a tablet takes the "_iPad" variant of a picture when there is one.

#include "platform/views/Image.h"

#include <QtCore/QString>

class DeviceFix {
public:
    static platform::Image deviceImageNamed(const QString& name);
};
