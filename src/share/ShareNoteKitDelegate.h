#pragma once
// What a note-sharing job asks of the screen that started it: the note's quoted passage as
// laid-out text for the share picture, and the job's end. Main thread.

#include "platform/text/AttributedString.h"

#include <QtCore/QtGlobal>

#include <memory>
#include <optional>

class BookNoteItem;
class ShareNoteKit;

class ShareNoteKitDelegate {
public:
    virtual ~ShareNoteKitDelegate() = default;

    // The quoted passage of the note; nothing when its chapter is not in the book.
    virtual std::optional<platform::AttributedString>
    digestAttriStr(const std::shared_ptr<BookNoteItem>& note) = 0;
    // The job shared its note.
    virtual void didShareNote(ShareNoteKit* kit) {}
    // The reader cancelled the share on that channel.
    virtual void cancelShareNote(ShareNoteKit* kit, qint64 thirdPartyType) {}
};
