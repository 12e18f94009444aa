#pragma once
// The store's list items as the data-access objects keep them in their `dataArr`: shared book
// models and shared reviews inside QVariants, and the typed lists read back from them.

#include <QtCore/QList>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>

#include <memory>

class BookCommentInfo;
class BookModel;

Q_DECLARE_METATYPE(std::shared_ptr<BookModel>)
Q_DECLARE_METATYPE(std::shared_ptr<BookCommentInfo>)

namespace storelist {

// The items of type T in `items`, in order; other values are skipped.
template <typename T>
QList<std::shared_ptr<T>> itemsOf(const QVariantList& items) {
    QList<std::shared_ptr<T>> found;
    for (const QVariant& item : items) {
        if (item.canConvert<std::shared_ptr<T>>()) {
            if (auto value = item.value<std::shared_ptr<T>>()) {
                found.append(std::move(value));
            }
        }
    }
    return found;
}

} // namespace storelist
