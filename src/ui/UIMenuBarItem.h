#pragma once
// One item of the paged menu bar: a 60 x 60 icon over a one-line title in an 80 x 80 control.
// A tap calls the item's action on its target with the item's title.

#include "platform/views/Control.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>

class UIMenuBarItem : public QObject {
    Q_OBJECT

public:
    // Calls the action on the target; false when the target is not of the action's class.
    using Action = std::function<bool(QObject* target, const QString& title)>;

    template <class T>
    UIMenuBarItem(const QString& title, T* target, const platform::Image& image,
                  const platform::Image& hlImage, void (T::*action)(const QString&))
        : UIMenuBarItem(title, static_cast<QObject*>(target), image, hlImage,
                        [action](QObject* object, const QString& itemTitle) {
                            T* typed = dynamic_cast<T*>(object);
                            if (typed) {
                                (typed->*action)(itemTitle);
                            }
                            return typed != nullptr;
                        }) {}
    UIMenuBarItem(const QString& title, QObject* target, const platform::Image& image,
                  const platform::Image& hlImage, Action action);
    ~UIMenuBarItem() override;

    QString title() const { return title_; }
    QObject* target() const { return target_; }
    void setTarget(QObject* target) { target_ = target; }
    void setAction(Action action) { action_ = std::move(action); }
    // The item's view; the item keeps it (also while a page shows it).
    platform::Control* containView() const { return containView_; }
    void setContainView(platform::Control* view);
    platform::ImageView* imageView() const { return imageView_; }
    platform::Label* titleLabel() const { return titleLabel_; }

    // Calls the action when the target is still there and answers it.
    void ontap();

private:
    void setup();
    void layOutSubviews();

    QString title_;
    QPointer<QObject> target_;
    Action action_;
    QPointer<platform::Control> containView_;
    QPointer<platform::ImageView> imageView_;
    QPointer<platform::Label> titleLabel_;
};
