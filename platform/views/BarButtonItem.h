#pragma once
// A button of a navigation bar or toolbar: a title, an image or a custom view, or a fixed or
// flexible space, with a style, an enabled flag, a tint and an action. The bar that shows it
// makes the button view; view() answers it (a popover can point at it).
//
// Actions run on the main thread when the shown button is tapped, or on trigger().

#include "platform/views/Image.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <functional>

namespace platform {

class View;

class BarButtonItem : public QObject {
    Q_OBJECT

public:
    enum class Style { Plain, Bordered, Done };
    enum class SystemItem { None, FixedSpace, FlexibleSpace, Done, Cancel, Edit, Add, Close };
    using Action = std::function<void(BarButtonItem*)>;

    explicit BarButtonItem(QObject* parent = nullptr);
    BarButtonItem(const QString& title, Style style, Action action, QObject* parent = nullptr);
    BarButtonItem(const Image& image, Style style, Action action, QObject* parent = nullptr);
    // The item takes the view (deleted with the item unless shown in a bar then).
    BarButtonItem(View* customView, QObject* parent = nullptr);
    BarButtonItem(SystemItem item, Action action, QObject* parent = nullptr);
    // A fixed space of `width` points.
    static BarButtonItem* fixedSpace(qreal width, QObject* parent = nullptr);

    QString title() const { return title_; }
    void setTitle(const QString& title);
    Image image() const { return image_; }
    void setImage(const Image& image);
    View* customView() const { return customView_; }
    void setCustomView(View* view);
    Style style() const { return style_; }
    void setStyle(Style style);
    SystemItem systemItem() const { return systemItem_; }
    // The width of a fixed space, or of the button when more than 0.
    qreal width() const { return width_; }
    void setWidth(qreal width);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Invalid: the bar's tint.
    QColor tintColor() const { return tintColor_; }
    void setTintColor(const QColor& color);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    void setAction(Action action) { action_ = std::move(action); }
    // Runs the action when the item is enabled.
    void trigger();
    bool isSpace() const {
        return systemItem_ == SystemItem::FixedSpace || systemItem_ == SystemItem::FlexibleSpace;
    }

    // The view showing the item in a bar now, or nullptr.
    View* view() const { return view_; }
    // Set by the bar that shows the item.
    void setView(View* view) { view_ = view; }

Q_SIGNALS:
    // Any shown property changed.
    void changed();

private:
    QString title_;
    Image image_;
    QPointer<View> customView_;
    Style style_ = Style::Plain;
    SystemItem systemItem_ = SystemItem::None;
    qreal width_ = 0;
    bool enabled_ = true;
    QColor tintColor_;
    int tag_ = 0;
    Action action_;
    QPointer<View> view_;
};

} // namespace platform
