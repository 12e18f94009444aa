#pragma once
// A cover of the team's favourite-books row: the store's cover cell showing the cover and the
// title, with no author, at the shelf cover's width.

#include "src/store/BSBookCoverCell.h"

class BSTeamReadBookCoverCell : public BSBookCoverCell {
    Q_OBJECT

public:
    static constexpr const char* kReuseIdentifier = "BSTeamReadBookCoverCell_identifier";

    explicit BSTeamReadBookCoverCell(const QRectF& frame = QRectF());

    // The shelf cover's width by its height and 60 for the title, whatever size is given.
    static QSizeF itemSizeInsize(const QSizeF& size);

    // The store cover cell's showing, then the title alone under the cover.
    void setBook(const std::shared_ptr<BookModel>& book);
};
