#pragma once
// A theming binding: an object, one of its setters and a reader colour key (and optionally a
// picture name). Applying it calls the setter with the key's colour now, or with the picture
// tinted in that colour, so a view recolours itself when the reader theme changes without
// observing anything.

#include "platform/views/Image.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class VNThemeObj;
using VNThemeObjList = std::vector<std::shared_ptr<VNThemeObj>>;

class VNThemeObj {
public:
    // Calls the setter on the target with a colour or a picture; false when the target is not
    // of the setter's class (it does not answer the setter).
    using Action =
        std::function<bool(QObject* target, const QColor& color, const platform::Image* image)>;

    // A binding calling `setter` of `target` with the colour of `colorKey`. The setter takes a
    // colour, or nothing (a method that reads the colours itself).
    template <class T, class Setter>
    static std::shared_ptr<VNThemeObj> target(T* target, Setter setter, qint64 colorKey) {
        return std::make_shared<VNThemeObj>(target, makeAction<T>(setter), colorKey, QString());
    }
    // A binding calling `setter` of `target` with the picture `imgKey` tinted in the colour of
    // `colorKey` (a null picture when there is none of that name).
    template <class T>
    static std::shared_ptr<VNThemeObj> target(T* target, void (T::*setter)(const platform::Image&),
                                              qint64 colorKey, const QString& imgKey) {
        return std::make_shared<VNThemeObj>(target, makeAction<T>(setter), colorKey, imgKey);
    }

    VNThemeObj(QObject* target, Action action, qint64 colorKey, const QString& imgKey);
    virtual ~VNThemeObj() = default;
    VNThemeObj(const VNThemeObj&) = delete;
    VNThemeObj& operator=(const VNThemeObj&) = delete;

    // The binding never keeps its target alive: a target that is gone is null here.
    QObject* target() const { return target_; }
    void setTarget(QObject* target) { target_ = target; }
    const Action& action() const { return action_; }
    void setAction(Action action) { action_ = std::move(action); }
    qint64 colorKey() const { return colorKey_; }
    void setColorKey(qint64 key) { colorKey_ = key; }
    QString imgKey() const { return imgKey_; }
    void setImgKey(const QString& key) { imgKey_ = key; }

    // The key's colour in the reader's chrome palette now.
    virtual QColor color() const;
    // Calls the setter once; nothing when the target is gone or does not answer the setter.
    void applyChanges() const;

    // Removes every binding of exactly `target` from `list`, keeping the others in order;
    // nullptr removes nothing.
    static void removeThemeObjWithTarget(VNThemeObjList& list, const QObject* target);

protected:
    template <class T, class Setter>
    static Action makeAction(Setter setter) {
        return [setter](QObject* object, const QColor& color, const platform::Image* image) {
            T* typed = dynamic_cast<T*>(object);
            if (!typed) {
                return false;
            }
            if constexpr (std::is_invocable_v<Setter, T*, const platform::Image&>) {
                (typed->*setter)(image ? *image : platform::Image());
            } else if constexpr (std::is_invocable_v<Setter, T*, const QColor&>) {
                (typed->*setter)(color);
            } else {
                (typed->*setter)();
            }
            return true;
        };
    }

private:
    QPointer<QObject> target_;
    Action action_;
    qint64 colorKey_;
    QString imgKey_;
};
