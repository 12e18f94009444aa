#pragma once
// Tells the community server that the reader shared something ("/shares"): a book by its store
// id or a note by its id. Fire and forget: the owner may listen, nothing waits for the answer.
// Main thread.

#include "src/net/QVBaseDAO.h"

#include <QtCore/QString>

#include <memory>

class RXRequest;

class ShareSynDao : public QVBaseDAO {
public:
    static constexpr char kResource[] = "/shares";
    static constexpr char kSourceIdKey[] = "share[source_id]";
    static constexpr char kSourceTypeKey[] = "share[source_type]";
    static constexpr char kBookType[] = "Book";
    static constexpr char kNoteType[] = "Note";

    ShareSynDao();
    // A report still on its way is dropped.
    ~ShareSynDao() override;

    // Reports a shared note; nothing for an empty id.
    void requestShareSynWithNoteID(const QString& noteID);
    // Reports a shared store book; nothing for an id of 0 or less.
    void requestShareSynWithBookID(qint64 bookID);
    // `requestShareSyn:sourceType:`: reports the thing of that id and type ("Book", "Note") as
    // shared, for the signed-in user; the delegate hears the answer: didFinishDAO with no user
    // information, or didFailDAO with {"code": the code, "messgae": the message}.
    void requestShareSyn(const QString& sourceId, const QString& sourceType);

    const std::shared_ptr<RXRequest>& request() const { return request_; }

private:
    std::shared_ptr<RXRequest> request_;
};
