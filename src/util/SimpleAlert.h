#pragma once
// The plain system alert (a title, a message and one button) that helpers show without a
// screen of their own. The UI layer installs the presenter; until then alerts go to the log.

#include <QtCore/QString>

#include <functional>

class SimpleAlert {
public:
    using Presenter =
        std::function<void(const QString& title, const QString& message, const QString& button)>;

    // Replaces the presenter; an empty one goes back to logging. Call on the main thread.
    static void setPresenter(Presenter presenter);
    // Shows the alert through the presenter, on the calling thread.
    static void show(const QString& title, const QString& message, const QString& button);

private:
    static Presenter& presenter();
};
