#pragma once
// The book of an everybody-reads row: the cart's book view (cover, title, author) with the
// reader's nick name beside a reader icon at the foot of the cover, under the title column.

#include "src/commerce/BookInCartView.h"

#include "platform/views/Button.h"

#include <QtCore/QPointer>

#include <memory>

class BookModel;
class RXUser;

class UARBookView : public BookInCartView {
    Q_OBJECT

public:
    static constexpr char kReaderIconName[] = "Icon_Booklist_Reader";
    static constexpr char kReaderIconHighlightedName[] = "Icon_Booklist_Reader_HL";

    explicit UARBookView(const QRectF& frame = QRectF());

    platform::Button* nameBtn() const { return nameBtn_; }

    // The book's cover (drawn from its title when it has no address), title and author, and
    // the reader's nick name.
    void updateViewWithEbook(const std::shared_ptr<BookModel>& ebook,
                             const std::shared_ptr<RXUser>& user);

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::Button> nameBtn_;
};
