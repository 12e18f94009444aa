#pragma once
// What the note card asks of the screen that shows it (the reading screen): the author of
// another reader's note, and every action on a note, which the card never carries out itself.
// Every operation is optional: an action answers whether the delegate took it (the default
// takes none, so the card leaves its buttons as they were). Main thread.

#include <memory>

class BookNoteItem;
class RXUser;

class NoteStickPopoverDelegate {
public:
    virtual ~NoteStickPopoverDelegate() = default;

    // The community user who wrote `note`; null when unknown.
    virtual std::shared_ptr<RXUser> userForPoppedNote(const std::shared_ptr<BookNoteItem>& note) {
        return nullptr;
    }
    // Deletes the note and closes the card.
    virtual bool deletePoppedNote(const std::shared_ptr<BookNoteItem>& note) { return false; }
    // Flips the note's public flag, saves it, hands it back through the card's
    // updateNote(note, currentShowIndex()) and starts the note sync.
    virtual bool changePoppedNotePublicProperty(const std::shared_ptr<BookNoteItem>& note) {
        return false;
    }
    // Closes the card and opens the note editor.
    virtual bool editPoppedNote(const std::shared_ptr<BookNoteItem>& note) { return false; }
    // Closes the card and, for a note with a server id, opens it as a community post.
    virtual bool viewPoppedNoteAsTweet(const std::shared_ptr<BookNoteItem>& note) { return false; }
};
