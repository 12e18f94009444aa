#pragma once
// The rows both book lists of the detail page share (the same author's and the same
// publisher's): the store's standard book row for each book, with separators inset 16 but
// for the last row, and a tap opening the book's detail page on the page's navigation
// controller; and the stop of both list indicators.

#include "platform/views/IndexPath.h"

#include <QtCore/QList>

#include <memory>

class BookModel;

namespace platform {
class TableView;
class TableViewCell;
class ViewController;
} // namespace platform

namespace booklistpage {

constexpr qreal kSeparatorInset = 16;
constexpr char kConnectionFailureKey[] = "A connection failure occurred";
constexpr qint64 kConnectionFailureCode = 1;

platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                    const QList<std::shared_ptr<BookModel>>& books,
                                    const platform::IndexPath& indexPath);
void openBook(platform::ViewController& page, const QList<std::shared_ptr<BookModel>>& books,
              const platform::IndexPath& indexPath);
void stopIndicators(platform::TableView* tableView);
// The connection-failure toast for a failed search whose reply code is 1; nothing else.
void showFailure(const QVariantMap& userInfo);

} // namespace booklistpage
