#pragma once
// What a colour picker tells its owner: every colour the user picks, as it changes.

#include <QtGui/QColor>

class HSVColorPicker;

class HSVColorPickerDelegate {
public:
    virtual ~HSVColorPickerDelegate() = default;

    // The user moved the cross or the brightness thumb: the opaque colour picked now.
    virtual void hsvColorPicker(HSVColorPicker* picker, const QColor& didChangeColor) = 0;
};
