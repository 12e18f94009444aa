// The note rows a push reply changes, written together: a large push is answered for many
// notes at once, and one transaction keeps that quick and whole.

#include "src/data/KQDatabase.h"
#include "src/data/RXDBManager.h"

namespace {

const QString kSetServerID = QStringLiteral("UPDATE ebooknote SET server_id=? WHERE id=?");
// The row is as the push sent it: not deleted since, same time of change, text and sharing.
const QString kClearUnchanged = QStringLiteral(
    "UPDATE ebooknote SET modified=0 WHERE id=? AND deleted=0 AND "
    "(create_dt IS ? OR abs(create_dt - ?) < 0.0005) AND IFNULL(content,'') = IFNULL(?,'') "
    "AND IFNULL(isshared,0) = ?");
const QString kDropDeleted = QStringLiteral("DELETE FROM ebooknote WHERE id=? AND deleted=1");
const QString kDropNote = QStringLiteral("DELETE FROM ebooknote WHERE id=?");

bool clearUnchangedNote(KQDatabase& db, const RXDBManager::PushedNote& note) {
    const QVariant time = note.updateDt.isValid() ? QVariant(note.updateDt) : QVariant();
    return db.executeUpdate(kClearUnchanged,
                            {note.noteID, time, time, note.content, note.shared ? 1 : 0});
}

} // namespace

bool RXDBManager::applyNotePushResults(const std::vector<std::pair<PushedNote, qint64>>& created,
                                       const std::vector<PushedNote>& updated,
                                       const std::vector<qint32>& destroyedNoteIDs,
                                       const std::vector<qint32>& removedNoteIDs) {
    bool ok = true;
    inDatabase([&](KQDatabase& db) {
        db.beginTransaction();
        for (const auto& [note, serverID] : created) {
            ok = db.executeUpdate(kSetServerID, {serverID, note.noteID}) && ok;
            ok = clearUnchangedNote(db, note) && ok;
        }
        for (const PushedNote& note : updated) {
            ok = clearUnchangedNote(db, note) && ok;
        }
        for (const qint32 noteID : destroyedNoteIDs) {
            ok = db.executeUpdate(kDropDeleted, {noteID}) && ok;
        }
        for (const qint32 noteID : removedNoteIDs) {
            ok = db.executeUpdate(kDropNote, {noteID}) && ok;
        }
        ok = db.commit() && ok;
    });
    return ok && dbQueue_;
}
