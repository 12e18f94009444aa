#pragma once
// Recent shelf entries made in code for the recently-read strip's tests: store books and
// documents with a title, a ribbon source, a reading progress and a note count.

#include "data/BookModel.h"
#include "data/BookshelfItem.h"
#include "data/Document.h"
#include "data/EBookReadProgress.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <memory>
#include <vector>

namespace recentbooks {

struct Reading {
    float percent = 0;
    qint64 notes = 0;
    QDateTime updated; // none: never opened
};

inline std::shared_ptr<BookModel> storeBook(qint64 id, const QString& title,
                                            qint32 source = BookModel::SourceBought,
                                            const Reading& reading = {}) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(id);
    book->setTitle(title);
    book->setAuthor(title + QStringLiteral(" 的作者"));
    book->setBookSource(source);
    book->setNoteCount(reading.notes);
    auto progress = std::make_shared<EBookReadProgress>();
    progress->setEbookID(id);
    progress->setPercentInBook(reading.percent);
    progress->setUpdateTime(reading.updated);
    book->setProgress(progress);
    return book;
}

// A document without a title of its own: its name is the file's.
inline std::shared_ptr<BookModel> documentBook(qint64 documentID, const QString& fileName,
                                               const QString& author) {
    auto doc = Document::initWithDocumentID(documentID);
    doc->setFilePath(fileName);
    doc->setAuthorName(author);
    auto book = BookModel::initWithDocument(doc);
    book->setNoteCount(0);
    return book;
}

inline std::shared_ptr<BookshelfItem> entry(const std::shared_ptr<BookModel>& book) {
    auto item = BookshelfItem::initWithBookModel(*book);
    item->setBook(book);
    return item;
}

// `count` store books "书 1", "书 2", … as recent entries, newest first.
inline std::vector<std::shared_ptr<BookshelfItem>> entries(int count) {
    std::vector<std::shared_ptr<BookshelfItem>> items;
    for (int i = 1; i <= count; ++i) {
        items.push_back(entry(storeBook(100 + i, QStringLiteral("书 %1").arg(i))));
    }
    return items;
}

} // namespace recentbooks
