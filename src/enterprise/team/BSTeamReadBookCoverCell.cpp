/*
 * Narrows the store's cover cell to a cover with a title by fixing the item size and rewriting the
 * labels that the base class has filled.
 */
#include "src/enterprise/team/BSTeamReadBookCoverCell.h"

#include "src/data/BookModel.h"
#include "src/util/QEBConstants.h"

namespace {
// Room under the cover for the two title lines.
constexpr double kCoverTitleRoom = 60;
} // namespace

BSTeamReadBookCoverCell::BSTeamReadBookCoverCell(const QRectF& frame)
    : BSBookCoverCell(frame) {}

QSizeF BSTeamReadBookCoverCell::itemSizeInsize(const QSizeF&) {
    return QSizeF(QEBConstants::bookWidthInShelf(),
                  QEBConstants::bookHeightInShelf() + kCoverTitleRoom);
}

void BSTeamReadBookCoverCell::setBook(const std::shared_ptr<BookModel>& book) {
    // The base goes first so that the title and the hidden author below have the last word.
    BSBookCoverCell::setBook(book);
    BookAtStoreCoverView* view = bookView();
    if (!book || !view) {
        return;
    }
    view->titleLbl()->setText(book->title());
    view->authorLabel()->setHidden(true);
}
