#pragma once
// What the recently-read strip asks of the shelf: open the book of the tapped page.

#include <memory>

class BookModel;
class RecentReadingBookCover;

class RecentReadingDelegate {
public:
    virtual ~RecentReadingDelegate() = default;
    virtual void willOpenRecentBookToRead(const std::shared_ptr<BookModel>& /*book*/,
                                          RecentReadingBookCover* /*bookCoverView*/) {}
};
