#pragma once
// The book of one entry of a card reading list.

#include <QtCore/QVariantMap>

#include <memory>

class BookModel;

namespace PersonZestReadBook {

// A fresh card-read book (source 11): id and order id from "itemId", "ebookName", "author"
// ("佚名" when missing, null or "1"), the two covers, "size", the format (1 PDF, 2 EPUB; 3 to 5
// none; any other value leaves it unset), on sale ("pass") and in the card catalogue
// ("supportCardRead").
std::shared_ptr<BookModel> initWithZestReadInfo(const QVariantMap& info);

} // namespace PersonZestReadBook
