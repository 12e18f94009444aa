/*
 * Builds one row of the author list: the constructor puts the button in the accessory slot,
 * setSyncStatus restyles it from a status, and updateUser fills in the person through the base
 * class.
 */
#include "notes/BookNoteAuthorBriefCell.h"

#include "data/RXUser.h"
#include "reader-tools/RDownloadBtn.h"

namespace {
// The button's colour types: the accent for an import, the text colour for a fetch.
constexpr int kImportColorType = 0;
constexpr int kSyncColorType = 1;
} // namespace

BookNoteAuthorBriefCell::BookNoteAuthorBriefCell(CellStyle style, const QString& reuseIdentifier)
    : ReaderUserCell(style, reuseIdentifier) {
    auto* button =
        new RDownloadBtn(platform::Button::Type::System, QRectF(0, 0, kButtonSize, kButtonSize));
    button->setUserInteractionEnabled(false);
    setAccessoryView(button);
    importBtn_ = button;
}

void BookNoteAuthorBriefCell::setSyncStatus(qint32 status) {
    // syncStatus_ starts at 0, which is none of the three named values, so the first named status
    // passes this test and styles the button. Setting the same status again does no work.
    if (status == syncStatus_) {
        return;
    }
    syncStatus_ = status;
    switch (status) {
    case Imported:
        importBtn_->setTitle(QString::fromUtf8(kSyncTitle));
        importBtn_->setCType(kSyncColorType);
        break;
    case Syncing:
        importBtn_->setTitle(QString::fromUtf8(kSyncingTitle));
        importBtn_->setCType(kSyncColorType);
        break;
    case NotImported:
        importBtn_->setTitle(QString::fromUtf8(kImportTitle));
        importBtn_->setCType(kImportColorType);
        break;
    default:
        break;
    }
}

void BookNoteAuthorBriefCell::updateUser(const RXUser& user, quint64 noteCount, qint64) {
    updateViewWithAuthor(user);
    updateNoteCount(static_cast<qint64>(noteCount));
}
