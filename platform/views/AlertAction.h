#pragma once
// One button of an alert or action sheet: a title, a style (default, cancel, destructive), an
// enabled flag and the handler run after the alert has gone.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>

namespace platform {

class AlertAction : public QObject {
    Q_OBJECT

public:
    enum class Style { Default = 0, Cancel = 1, Destructive = 2 };
    using Handler = std::function<void(AlertAction*)>;

    AlertAction(const QString& title, Style style, Handler handler = {}, QObject* parent = nullptr);

    QString title() const { return title_; }
    Style style() const { return style_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Runs the handler (the alert calls it once it has been dismissed).
    void run();

Q_SIGNALS:
    void enabledChanged(bool enabled);

private:
    QString title_;
    Style style_;
    Handler handler_;
    bool enabled_ = true;
};

} // namespace platform
