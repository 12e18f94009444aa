#pragma once
// The small note button a page puts at its right edge beside a mark that carries note text. It
// draws its own icon, grey for other readers' notes and green for the reader's own, and knows
// the mark and its first note weakly, so a page rebuilt meanwhile leaves it pointing at nothing.

#include "platform/views/Button.h"

#include <memory>

class BookNoteItem;
class NotePageLocationInfo;

class RXNoteTipButton : public platform::Button {
    Q_OBJECT

public:
    static constexpr char kImportedNoteImage[] = "NaviBar_Icon_Note.png";
    static constexpr char kOwnNoteImage[] = "NaviBar_Icon_Note_grn.png";

    explicit RXNoteTipButton(const QRectF& frame = QRectF());

    std::shared_ptr<BookNoteItem> noteItem() const { return noteItem_.lock(); }
    void setNoteItem(const std::shared_ptr<BookNoteItem>& note) { noteItem_ = note; }
    std::shared_ptr<NotePageLocationInfo> noteRangeInfo() const { return noteRangeInfo_.lock(); }
    void setNoteRangeInfo(const std::shared_ptr<NotePageLocationInfo>& info) {
        noteRangeInfo_ = info;
    }
    // The mark's look while the mark lives, else the note's.
    bool isImported() const;

protected:
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    std::weak_ptr<BookNoteItem> noteItem_;
    std::weak_ptr<NotePageLocationInfo> noteRangeInfo_;
};
