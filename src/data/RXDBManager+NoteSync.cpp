// The note rows a push reply changes, written together: a large push is answered for many
// notes at once, and one transaction keeps that quick and whole.

#include "src/data/KQDatabase.h"
#include "src/data/RXDBManager.h"

namespace {

const QString kSetServerID =
    QStringLiteral("UPDATE ebooknote SET server_id=?, modified=0 WHERE id=?");
const QString kDropDeleted = QStringLiteral("DELETE FROM ebooknote WHERE id=? AND deleted=1");
const QString kClearChange = QStringLiteral("UPDATE ebooknote SET modified=0 WHERE id=?");
const QString kDropNote = QStringLiteral("DELETE FROM ebooknote WHERE id=?");

} // namespace

bool RXDBManager::applyNotePushResults(
    const std::vector<std::pair<qint32, qint64>>& createdServerIDs,
    const std::vector<qint32>& syncedNoteIDs, const std::vector<qint32>& removedNoteIDs) {
    bool ok = true;
    inDatabase([&](KQDatabase& db) {
        db.beginTransaction();
        for (const auto& [noteID, serverID] : createdServerIDs) {
            ok = db.executeUpdate(kSetServerID, {serverID, noteID}) && ok;
        }
        for (const qint32 noteID : syncedNoteIDs) {
            ok = db.executeUpdate(kDropDeleted, {noteID}) && ok;
            ok = db.executeUpdate(kClearChange, {noteID}) && ok;
        }
        for (const qint32 noteID : removedNoteIDs) {
            ok = db.executeUpdate(kDropNote, {noteID}) && ok;
        }
        ok = db.commit() && ok;
    });
    return ok && dbQueue_;
}
