#pragma once
// The reading screen's notes without a window: a store book of three chapters opened as EPub,
// the screen over it, a reader signed in with a reachable network, and notes put into the
// database in a line each.

#include "controller/bookshelf/read/ReadBookViewController.h"

#include "data/BookModel.h"
#include "data/BookNoteItem.h"
#include "data/EBookReadProgress.h"
#include "data/RXDBManager.h"
#include "data/RXUser.h"
#include "data/UserPinProvider.h"
#include "epub/Chapter.h"
#include "platform/net/Reachability.h"
#include "tests/epub/model/PaginationTestBook.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QStringList>

#include <memory>

namespace readernotes {

inline const QString kPin = QStringLiteral("alice");

// Paragraphs whose starts tell them apart (the note loading matches a note's quoted text
// against them).
inline QString chapterBody(int chapter) {
    QString body;
    for (int p = 0; p < 4; ++p) {
        body +=
            QStringLiteral("<p>Chapter%1 para%2 holds some words to mark.</p>").arg(chapter).arg(p);
    }
    return body;
}

struct Reader : UserPinProvider {
    QString pin = kPin;
    bool loggedIn = true;
    qint64 id = 1001;
    QString currentUserPin() const override { return loggedIn ? pin : QString(); }
    bool isLoggedIn() const override { return loggedIn; }
    qint64 currentUserID() const override { return loggedIn ? id : 0; }
};

// The signed-in reader and the reachable network, put back when the test ends.
struct Account {
    std::shared_ptr<Reader> reader = std::make_shared<Reader>();
    explicit Account(bool loggedIn = true) {
        reader->loggedIn = loggedIn;
        UserPinProvider::install(reader);
        platform::Reachability::shared().setOverride(
            platform::Reachability::Status::ReachableViaWiFi);
    }
    ~Account() {
        platform::Reachability::shared().setOverride(std::nullopt);
        UserPinProvider::install(nullptr);
    }
};

// The screen with its book as the open one.
class NoteScreen : public ReadBookViewController {
public:
    explicit NoteScreen(const std::shared_ptr<EPub>& book)
        : ReadBookViewController(book) {
        setCurrentEbook(book->bookModel());
    }
};

// A note of the book at (para, start)..(para, end) in a chapter; `author` 0: the reader's own.
inline std::shared_ptr<BookNoteItem> noteAt(qint64 bookID, qint64 chapter, quint64 para,
                                            quint64 start, quint64 end, qint64 author = 0) {
    auto note = BookNoteItem::initWithEbookID(bookID, author == 0 ? kPin : QString());
    note->setAuthorID(author);
    note->setChapterID(chapter);
    note->setChapterItemRef(QStringLiteral("c%1").arg(chapter));
    note->setStartParaIdx(para);
    note->setStartOffsetInPara(start);
    note->setEndParaIdx(para);
    note->setEndOffsetInPara(end);
    note->setDigest(QStringLiteral("Chapter%1 para%2 holds some words to mark.")
                        .arg(chapter)
                        .arg(para)
                        .mid(qsizetype(start), qsizetype(end - start)));
    return note;
}

// Stores the note (a server id makes it an uploaded one) and answers it with its local id.
inline std::shared_ptr<BookNoteItem> stored(std::shared_ptr<BookNoteItem> note,
                                            qint64 serverID = -1) {
    note->setNoteServerID(serverID);
    RXDBManager::sharedInstance().saveNoteToDatabase(*note);
    return note;
}

// Records the reader's choice to see everyone's notes in the book.
inline void chooseEveryonesNotes(const BookModel& book, bool on) {
    auto progress = EBookReadProgress::initWithBookModel(book);
    progress->setUserPin(kPin);
    RXDBManager::sharedInstance().saveReadProgressToDatabase(*progress);
    RXDBManager::sharedInstance().saveViewAllOnlineNotes(kPin, book.ebookIDForDB(), on);
}

inline std::shared_ptr<RXUser> author(qint64 id, const QString& name) {
    auto user = RXUser::initWithUserID(id);
    user->setNickName(name);
    return user;
}

// The author keys of a chapter's other readers' lists, and each list's size.
inline std::map<QString, size_t> importedSizes(Chapter& chapter) {
    std::map<QString, size_t> sizes;
    for (const auto& [key, notes] : chapter.importedNotes()) {
        sizes[key] = notes.size();
    }
    return sizes;
}

inline std::vector<qint32> localIDs(const Chapter::Notes& notes) {
    std::vector<qint32> ids;
    for (const auto& note : notes) {
        ids.push_back(note->noteID());
    }
    return ids;
}

} // namespace readernotes
