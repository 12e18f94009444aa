#pragma once
// Opens the notes panel over a reading screen the way its notes button does. The panel is a
// signed-in reader's: while nobody is signed in, the tool reads as the local reader "reader"
// (its own notes of the book and the authors it imported). Used by `reader --panel notes`.

#include "controller/bookshelf/read/ReadBookViewController.h"
#include "data/UserPinProvider.h"

#include <memory>

namespace notespanel {

constexpr char kLocalReader[] = "reader";

class LocalReader : public UserPinProvider {
public:
    QString currentUserPin() const override { return QString::fromLatin1(kLocalReader); }
    bool isLoggedIn() const override { return true; }
};

// Opens the panel; false when the screen has no panel to show (the book is not loaded).
inline bool open(ReadBookViewController* reader) {
    if (!UserPinProvider::loggedIn()) {
        UserPinProvider::install(std::make_shared<LocalReader>());
    }
    reader->onTapNotesButton();
    return reader->notesPanel() != nullptr;
}

} // namespace notespanel
