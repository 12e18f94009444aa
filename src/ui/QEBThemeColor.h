#pragma once
// The theme-colour hook: an object registers one closure that applies its colours; the closure
// runs at once and again on every theme-colour change, for as long as the object lives. The
// observer is a QObject child of the object, so it goes with it; it holds the object weakly and
// hands it to the closure as the argument, so closures need not capture their object.

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

class QEBThemeColorDelegate : public QObject {
    Q_OBJECT

public:
    using Block = std::function<void(QObject* target)>;

    // Observes the theme-colour notification from now on; a child of `target`.
    explicit QEBThemeColorDelegate(QObject* target);
    ~QEBThemeColorDelegate() override;

    QObject* target() const { return target_; }
    // Stores the closure (replacing the earlier one) and runs it.
    void updateColorWithBlock(Block block);
    // Runs the closure with the target, when both are there.
    void executeUpdate();

private:
    void onThemeColorChanged();

    QPointer<QObject> target_;
    Block block_;
};

class QEBThemeColor {
public:
    // Registers or replaces the object's colour closure and runs it once before returning.
    static void qeb_updateColorWithBlock(QObject* object, QEBThemeColorDelegate::Block block);
    // The same with the object's own type in the closure.
    template <class T>
    static void qeb_updateColorWithBlock(T* object, std::function<void(T*)> block) {
        qeb_updateColorWithBlock(static_cast<QObject*>(object),
                                 [block = std::move(block)](QObject* target) {
                                     if (block) {
                                         block(static_cast<T*>(target));
                                     }
                                 });
    }
    // Drops the observer: no closure runs for the object any more.
    static void qeb_unregisterUpdateColorBlock(QObject* object);
    // The object's observer, or nullptr.
    static QEBThemeColorDelegate* qebColorDelegate(const QObject* object);
};
