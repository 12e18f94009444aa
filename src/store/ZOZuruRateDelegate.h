#pragma once
// What the review composer tells the screen that opened it: a review was posted, or the
// composer was left without posting.

#include <memory>

class BookModel;

class ZOZuruRateDelegate {
public:
    virtual ~ZOZuruRateDelegate() = default;
    virtual void onDidRateBook(const std::shared_ptr<BookModel>& book) {}
    virtual void onDidCancelRateBook(const std::shared_ptr<BookModel>& book) {}
};
