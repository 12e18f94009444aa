// The note menu, the share channel menu and the note card over the pages.

#include "controller/bookshelf/read/ReadBookViewController.h"

void ReadBookViewController::showNoteActionsMenu(const std::shared_ptr<BookNoteItem>& note,
                                                 const QRectF& rect) {
    (void)note;
    (void)rect;
}

void ReadBookViewController::showNoteStickPopover(
    const std::shared_ptr<NotePageLocationInfo>& info) {
    (void)info;
}

void ReadBookViewController::hideNoteStickPopover() {}

void ReadBookViewController::modifyNoteContent(QObject* sender) {
    (void)sender;
}

void ReadBookViewController::chooseShareChannel(QObject* sender) {
    (void)sender;
}

void ReadBookViewController::copyNoteQuote(QObject* sender) {
    (void)sender;
}

void ReadBookViewController::deleteNote(QObject* sender) {
    (void)sender;
}

void ReadBookViewController::markNotePublic(QObject* sender) {
    (void)sender;
}

void ReadBookViewController::shareNoteToSina(QObject* sender) {
    (void)sender;
}

void ReadBookViewController::shareNoteToWX(QObject* sender) {
    (void)sender;
}

void ReadBookViewController::shareNoteToWXCircle(QObject* sender) {
    (void)sender;
}

void ReadBookViewController::onNoteTipBtnPressed(platform::Button* button) {
    (void)button;
}
