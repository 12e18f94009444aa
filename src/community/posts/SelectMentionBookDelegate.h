#pragma once
// What the 《book》 picker tells the screen that opened it; every operation is optional.
// Arrives on the main thread; after a pick the picker closes itself.

#include <QtCore/QObject>

#include <memory>

class BookModel;

class SelectMentionBookDelegate {
public:
    virtual ~SelectMentionBookDelegate() = default;

    // The book picked in the list.
    virtual void didSelectBook(const std::shared_ptr<BookModel>& book) {}
    // The picker's close button (a picker that cannot go back).
    virtual void willDismissSelectBookVC(QObject* picker) {}
};
