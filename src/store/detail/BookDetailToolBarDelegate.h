#pragma once
// What a book's action bar asks of its detail page. The page is also a view controller: the
// bar pushes and presents from it.

class BookDetailToolBarDelegate {
public:
    virtual ~BookDetailToolBarDelegate() = default;
    // The try-and-borrow button was tapped.
    virtual void bookDetailToolBarClickTryReadBtn() {}
};
