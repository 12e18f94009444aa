// Text selection on the pages and the selection menu.

#include "controller/bookshelf/read/ReadBookViewController.h"

void ReadBookViewController::deselectAll() {
    isSelecting_ = false;
}

void ReadBookViewController::showTextSelectionBtns() {}

QString ReadBookViewController::selectedText() const {
    return {};
}

void ReadBookViewController::hidePopupMemuAndClearCurrentNote() {
    currentOpNote_.reset();
}

bool ReadBookViewController::canPerformAction(const QString& action, QObject* sender) {
    (void)action;
    (void)sender;
    return false;
}

void ReadBookViewController::performAction(const QString& action, QObject* sender) {
    (void)action;
    (void)sender;
}
