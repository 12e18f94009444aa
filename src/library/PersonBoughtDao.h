#pragma once
// The book entity made from the gateway's bought-book record, as the reader's bought-book
// lists and searches take it in.

#include <QtCore/QVariantMap>

#include <memory>

class BookModel;
class QVBaseDAO;

namespace PersonBoughtDao {

// A bought book of the current user: id, order, title, author ("佚名" when missing or "1"),
// covers, the giver's nick name (a gift when present), size in megabytes, format (1 PDF,
// 2 EPUB, else 0), whether it is still on sale, and its stars. JSON nulls count as missing.
std::shared_ptr<BookModel> initWithBoughtBookInfo(const QVariantMap& info);

// Takes one page of a bought-book list reply into `dao`: loading ends, a pending refresh
// (`refresh`, then cleared) empties the list first, "totalPage" gives the page count and
// whether more follow, and every record of "resultList" is appended as a book.
void takeBoughtBookPage(QVBaseDAO& dao, bool& refresh, const QVariantMap& reply);

} // namespace PersonBoughtDao
