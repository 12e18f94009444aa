#pragma once
// What a screen that imports other readers' notes into a book may be told: an author to
// import, an imported author whose notes to fetch again, an import to drop. Every operation is
// optional.

#include <QtCore/QtGlobal>

#include <memory>

class RXUser;

class ReadBookNoteImportDelegate {
public:
    virtual ~ReadBookNoteImportDelegate() = default;

    virtual void importBookNoteWithUser(const std::shared_ptr<RXUser>& user, qint64 ebookID) {}
    virtual void syncImportedBookNoteWithUserID(qint64 userID, qint64 targetUserID,
                                                qint64 ebookID) {}
    virtual void deleteImportBookNoteWithUSerID(qint64 userID, qint64 targetUserID,
                                                qint64 ebookID) {}
};
