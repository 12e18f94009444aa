#pragma once
// A row of the note-author list: the reader's row of a person (avatar, nickname, note count)
// with a button that says whether the author's notes can be imported ("导入") or were
// imported and can be fetched again ("同步"). The row takes the taps; the button only shows.

#include "reader-tools/ReaderUserCell.h"

#include <QtCore/QPointer>

class RDownloadBtn;
class RXUser;

class BookNoteAuthorBriefCell : public ReaderUserCell {
    Q_OBJECT

public:
    static constexpr char kSyncTitle[] = "同步";
    static constexpr char kSyncingTitle[] = "...";
    static constexpr char kImportTitle[] = "导入";
    static constexpr qreal kButtonSize = 48;

    // `syncStatus` values that change the button.
    enum SyncStatus : qint32 { NotImported = -1, Imported = 1, Syncing = 2 };

    explicit BookNoteAuthorBriefCell(CellStyle style = CellStyle::Default,
                                     const QString& reuseIdentifier = QString());

    RDownloadBtn* importBtn() const { return importBtn_; }
    qint32 syncStatus() const { return syncStatus_; }
    // Titles and colours the button for the known values; other values are only stored.
    void setSyncStatus(qint32 status);
    // The user and the note count; the word count is not shown.
    void updateUser(const RXUser& user, quint64 noteCount, qint64 wordCount);

private:
    QPointer<RDownloadBtn> importBtn_;
    qint32 syncStatus_ = 0;
};
