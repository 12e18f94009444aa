#pragma once
// A theming binding that takes the page palette of the theme being read in (page background,
// text, secondary text, custom colours) instead of the chrome palette.

#include "ui/VNThemeObj.h"

class ReaderThemeObj : public VNThemeObj {
public:
    template <class T, class Setter>
    static std::shared_ptr<VNThemeObj> target(T* target, Setter setter, qint64 colorKey) {
        return std::make_shared<ReaderThemeObj>(target, makeAction<T>(setter), colorKey, QString());
    }
    template <class T>
    static std::shared_ptr<VNThemeObj> target(T* target, void (T::*setter)(const platform::Image&),
                                              qint64 colorKey, const QString& imgKey) {
        return std::make_shared<ReaderThemeObj>(target, makeAction<T>(setter), colorKey, imgKey);
    }

    using VNThemeObj::VNThemeObj;

    // The key's colour in the current reader theme.
    QColor color() const override;
};
