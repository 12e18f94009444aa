/*
 * Turns one action of a push into a write to the notes table and a result map for the reply.
 * NotesPushAction::apply picks the handler by the action's name; create builds a fresh row, while
 * update and destroy first load the stored row through target, which also checks whose note it is.
 * Create and update read the sent values through ActionValues and test its ok before they write.
 * The transaction is the caller's, so a refusal here leaves the batch's other actions in place.
 */
#include "tools/store-server/NotesPushAction.h"

#include "tools/store-server/BodyFields.h"
#include "tools/store-server/NotesTable.h"
#include "tools/store-server/Store.h"

#include "platform/core/Json.h"

#include <limits>

namespace storeserver {

namespace {

constexpr qint64 kMaxBookId = std::numeric_limits<qint32>::max();
constexpr qint64 kMaxWhole = std::numeric_limits<qint64>::max();
constexpr int kMaxItemRef = 255;
constexpr int kMaxText = 100000;

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// Success follows from the code alone, so the two cannot disagree. An id of 0 leaves the key out,
// as for a create that stored nothing.
QVariantMap result(int code, qint64 id, const char* message = nullptr) {
    QVariantMap object{{key("code"), code}, {key("success"), code == NotesPushAction::kDone}};
    if (id > 0) {
        object.insert(key("id"), id);
    }
    if (message) {
        object.insert(key("message"), key(message));
    }
    return object;
}

// The optional values of an action, each laid over `row` when present; `ok` turns false at
// the first value of the wrong kind.
class ActionValues {
public:
    // Keeps a reference to the action, which must outlive this object.
    explicit ActionValues(const QVariantMap& action)
        : action_(action)
        , numbers_(action) {}

    void whole(const char* name, qint64& into) {
        if (const auto value = numbers_.integer(key(name), 0, kMaxWhole, false)) {
            into = *value;
        }
    }
    void text(const char* name, QString& into, int maxLength) {
        const QVariant value = action_.value(key(name));
        if (!value.isValid() || platform::Json::isNull(value)) {
            return;
        }
        // Too long a text is refused, not cut: a chapter_itemref of 255 UTF-16 units passes, one
        // of 256 fails the action.
        if (value.typeId() != QMetaType::QString || value.toString().size() > maxLength) {
            textsOk_ = false;
            return;
        }
        into = value.toString();
    }
    void real(const char* name, double& into) {
        const QVariant value = action_.value(key(name));
        if (!value.isValid() || platform::Json::isNull(value)) {
            return;
        }
        bool valid = false;
        const double number = value.typeId() == QMetaType::QString
                                  ? value.toString().toDouble(&valid)
                                  : value.toDouble(&valid);
        // A boolean needs its own test, because QVariant would turn true into 1 and report
        // success.
        if (!valid || value.typeId() == QMetaType::Bool) {
            textsOk_ = false;
            return;
        }
        into = number;
    }
    // "0"/"1", 0/1 or false/true.
    void flag(const char* name, bool& into) {
        const QVariant value = action_.value(key(name));
        if (value.typeId() == QMetaType::Bool) {
            into = value.toBool();
            return;
        }
        // Starts from the current value, so an absent flag leaves it as it was.
        qint64 number = into ? 1 : 0;
        if (const auto given = numbers_.integer(key(name), 0, 1, false)) {
            number = *given;
        }
        into = number != 0;
    }

    // Whole numbers and flags are checked by numbers_, texts and reals by textsOk_, so both must
    // hold. Create reads its ids through numbers() too, which brings a bad book_id into the same
    // test.
    bool ok() const { return textsOk_ && numbers_.ok(); }
    BodyFields& numbers() { return numbers_; }

private:
    const QVariantMap& action_;
    BodyFields numbers_;
    bool textsOk_ = true;
};

// Lays every field an action may change over `row`.
void readPlace(ActionValues& values, NotesRow& row) {
    // Both keys fill chapterId and the later call wins: with chapter_playorder 4 and chapter_id 9
    // the row gets 9, with chapter_playorder alone it gets 4.
    values.whole("chapter_playorder", row.chapterId);
    values.whole("chapter_id", row.chapterId);
    values.text("chapter_itemref", row.chapterItemRef, kMaxItemRef);
    values.text("chapter_name", row.chapterName, kMaxText);
    values.whole("from_para_index", row.fromParaIndex);
    values.whole("from_offset_in_para", row.fromOffsetInPara);
    values.whole("to_para_index", row.toParaIndex);
    values.whole("to_offset_in_para", row.toOffsetInPara);
    values.whole("pdf_page", row.pdfPage);
    values.real("pdf_offset_x", row.pdfOffsetX);
    values.real("pdf_offset_y", row.pdfOffsetY);
    values.text("content", row.content, kMaxText);
    values.text("quote_text", row.quoteText, kMaxText);
    values.flag("is_private", row.isPrivate);
    values.whole("written_at", row.writtenAt);
}

QVariantMap create(Store& store, qint64 userId, const QVariantMap& action, qint64 now) {
    ActionValues values(action);
    const auto bookId = values.numbers().integer(key("book_id"), 1, kMaxBookId, false);
    const auto documentId = values.numbers().integer(key("document_id"), 1, kMaxWhole, false);
    NotesRow row;
    row.userId = userId;
    row.isPrivate = true; // a note is shared only when the app says so
    // Must be set before readPlace, so that a written_at in the action replaces it.
    row.writtenAt = now;
    readPlace(values, row);
    if (!values.ok() || (!bookId && !documentId)) {
        return result(NotesPushAction::kRefused, 0, "no book, or a value of the wrong kind");
    }
    // A book_id wins when both ids are sent: book_id 7 with document_id 3 stores book 7, and the
    // document is not looked up.
    if (bookId) {
        row.bookId = *bookId;
    } else {
        // Matching on user_id as well keeps a note from being attached to another reader's
        // document. A failed query is refused like an unknown document.
        const auto documents =
            store.query(QStringLiteral("SELECT sign FROM documents WHERE id = ? AND user_id = ?"),
                        {*documentId, userId});
        if (!documents || documents->empty()) {
            return result(NotesPushAction::kRefused, 0, "unknown document");
        }
        row.documentId = *documentId;
        row.documentSign = documents->front().value(key("sign")).toString();
    }
    // The change time is the server's and not the action's, because a fetch orders and resumes by
    // it.
    row.updatedAt = now;
    const auto id = NotesTable::insert(store, row);
    return id ? result(NotesPushAction::kDone, *id)
              : result(NotesPushAction::kRefused, 0, "not stored");
}

// The author's note named by the action's "id": its row, or the result that refuses it.
struct Target {
    qint64 id = 0;
    NotesRow row;
    // While this is set the row must not be used: it may be empty or belong to another user.
    std::optional<QVariantMap> refusal;
};

Target target(Store& store, qint64 userId, const QVariantMap& action) {
    BodyFields fields(action);
    const auto id = fields.integer(key("id"), 1, kMaxWhole);
    Target found;
    if (!id) {
        found.refusal = result(NotesPushAction::kRefused, 0, "no id");
        return found;
    }
    found.id = *id;
    const auto stored = NotesTable::byId(store, *id);
    if (stored) {
        found.row = NotesTable::fields(*stored);
    }
    // Someone else's note gets the same answer as a missing one, so the reply does not tell them
    // apart.
    if (!stored || found.row.userId != userId) {
        found.refusal = result(NotesPushAction::kNoSuchNote, *id, "no such note");
    }
    return found;
}

QVariantMap update(Store& store, qint64 userId, const QVariantMap& action, qint64 now) {
    Target found = target(store, userId, action);
    if (found.refusal) {
        return *found.refusal;
    }
    if (found.row.deleted) {
        return result(NotesPushAction::kNoSuchNote, found.id, "note deleted");
    }
    ActionValues values(action);
    // The values go over the stored row, so an action with only id and content changes the text
    // and keeps the place, privacy and writing time. A wrong value may leave this copy half
    // changed, but it is then dropped without a write.
    readPlace(values, found.row);
    if (!values.ok()) {
        return result(NotesPushAction::kRefused, found.id, "a value of the wrong kind");
    }
    found.row.updatedAt = now;
    return NotesTable::update(store, found.id, found.row)
               ? result(NotesPushAction::kDone, found.id)
               : result(NotesPushAction::kRefused, found.id, "not stored");
}

QVariantMap destroy(Store& store, qint64 userId, const QVariantMap& action, qint64 now) {
    Target found = target(store, userId, action);
    if (found.refusal) {
        return *found.refusal;
    }
    // A repeated destroy succeeds and keeps the change time of the first one.
    if (found.row.deleted) {
        return result(NotesPushAction::kDone, found.id); // deleted already: nothing to do
    }
    // The row stays as a tombstone with a new change time, so a fetch that resumes from an earlier
    // time still learns of the deletion.
    found.row.deleted = true;
    found.row.updatedAt = now;
    return NotesTable::update(store, found.id, found.row)
               ? result(NotesPushAction::kDone, found.id)
               : result(NotesPushAction::kRefused, found.id, "not stored");
}

} // namespace

QVariantMap NotesPushAction::apply(Store& store, qint64 userId, const QVariantMap& action,
                                   qint64 now) {
    const QString kind = action.value(key("action")).toString();
    if (kind == u"create") {
        return create(store, userId, action, now);
    }
    if (kind == u"update") {
        return update(store, userId, action, now);
    }
    if (kind == u"destroy") {
        return destroy(store, userId, action, now);
    }
    return result(kRefused, 0, "unknown action");
}

} // namespace storeserver
