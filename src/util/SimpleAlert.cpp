/*
 * Hands each alert to one process-wide presenter; while that is empty, the title and message go to
 * the log and the button text is dropped.
 */
#include "src/util/SimpleAlert.h"

#include <QtCore/QtDebug>

#include <utility>

SimpleAlert::Presenter& SimpleAlert::presenter() {
    static Presenter current;
    return current;
}

void SimpleAlert::setPresenter(Presenter presenter) {
    SimpleAlert::presenter() = std::move(presenter);
}

void SimpleAlert::show(const QString& title, const QString& message, const QString& button) {
    if (const Presenter& present = presenter()) {
        present(title, message, button);
        return;
    }
    qInfo().noquote() << "alert:" << title << message;
}
