#pragma once
// The reader's row of a person: a round avatar, the nickname and a note count in the reader's
// colours (read once when the row is made), and the reader's arrow at the right end.

#include "reader-tools/ReaderBaseCell.h"

#include <QtCore/QPointer>

class AvatarListView;
class RXUser;

class ReaderUserCell : public ReaderBaseCell {
    Q_OBJECT

public:
    static constexpr const char* kArrowImageName = "Reader_Icon_Arrow_Right";
    // The sub-title for a positive note count.
    static constexpr const char* kNoteCountFormat = "共 %ld 条笔记";

    // Always made in the default style, whatever is asked.
    explicit ReaderUserCell(CellStyle style = CellStyle::Default,
                            const QString& reuseIdentifier = QString());

    // The row height and where the texts start (those of the avatar row).
    static qreal cellHeight();
    static qreal textLeftMargin();

    // The nickname as the title; the avatar loaded from the user's avatar address, the default
    // avatar meanwhile.
    void updateViewWithAuthor(const RXUser& author);
    // "共 n 条笔记" for a positive count; no text otherwise.
    void updateNoteCount(qint64 count);

    AvatarListView* avatarListView() const { return avatarListView_; }

protected:
    void layoutSubviews() override;

private:
    QPointer<AvatarListView> avatarListView_;
};
