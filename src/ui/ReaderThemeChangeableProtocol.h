#pragma once
// What follows the reader theme: the theme its colours were last applied under, and optionally
// the theming bindings it re-applies.

#include "ui/VNThemeObj.h"

#include <QtCore/QtGlobal>

class ReaderThemeChangeableProtocol {
public:
    virtual ~ReaderThemeChangeableProtocol() = default;
    virtual qint64 curTheme() const = 0;
    virtual void setCurTheme(qint64 theme) = 0;
    // nullptr when the conformer keeps no bindings.
    virtual VNThemeObjList* changeableObjs() { return nullptr; }
    // Replaces the bindings; a conformer that keeps none ignores them.
    virtual void setChangeableObjs(VNThemeObjList /*objs*/) {}
};
