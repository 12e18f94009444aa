/*
 * Supplies the query mark, the parsing and the rows for a user's list of read books.
 * parseRemoteBooks turns reply items into BookModel objects, while cellForRow and didSelectRow
 * look books up by row in books(). Filling a row is left to configureCell, which picks the setter
 * by the cell's class.
 */
#include "community/people/HadReadBookListVC.h"

#include "community/experience/SingleBookReadJourneyVC.h"
#include "community/people/BookListStarCell.h"
#include "data/BookModel.h"
#include "data/RXUser.h"
#include "net/ServerReply.h"
#include "ui/ResultSectionView.h"

#include "platform/core/DelayedCalls.h"
#include "platform/views/Image.h"

HadReadBookListVC::HadReadBookListVC(std::shared_ptr<RXUser> user, QObject* parent)
    : HadReadBookListVC(std::move(user), QString::fromUtf8(kTitle), parent) {}

// The public constructor delegates here, so a subclass that passes its own title still requests
// kPath.
HadReadBookListVC::HadReadBookListVC(std::shared_ptr<RXUser> user, const QString& title,
                                     QObject* parent)
    : BookListViewVC(QString::fromLatin1(kPath), title, std::move(user), parent) {
    setObjectName(QStringLiteral("HadReadBookListVC"));
}

QVariantMap HadReadBookListVC::extraParams() const {
    return {{QString::fromLatin1(kMarkParam), kReadMark}};
}

BookListViewVC::Books HadReadBookListVC::parseRemoteBooks(const QVariantList& items) {
    Books books;
    const QString noteCountKey = QString::fromLatin1(kNoteCountKey);
    for (const QVariant& item : items) {
        // Items that are not maps are dropped, so the result can be shorter than the reply: three
        // items, one of them null, give two books.
        if (item.typeId() != QMetaType::QVariantMap) {
            continue;
        }
        const QVariantMap fields = item.toMap();
        std::shared_ptr<BookModel> book = BookModel::initAtTweetWithDict(fields);
        // Without the key the count stays as initAtTweetWithDict left it, instead of being
        // overwritten by a converted empty value.
        if (fields.contains(noteCountKey)) {
            book->setNoteCount(ServerReply::intValue(fields.value(noteCountKey)));
        }
        books.append(std::move(book));
    }
    return books;
}

platform::TableViewCell* HadReadBookListVC::cellForRow(platform::TableView* tableView,
                                                       const platform::IndexPath& indexPath) {
    const QString identifier = QString::fromLatin1(kStarCellIdentifier);
    platform::TableViewCell* cell = tableView->dequeueReusableCell(identifier);
    if (!cell) {
        cell = new BookListStarCell(platform::TableViewCell::CellStyle::Default, identifier);
    }
    // Runs for new and recycled cells alike, because a recycled one still shows its former book.
    configureCell(cell, books().at(indexPath.row()));
    return cell;
}

void HadReadBookListVC::configureCell(platform::TableViewCell* cell,
                                      const std::shared_ptr<BookModel>& book) {
    if (auto* starRow = qobject_cast<BookListStarCell*>(cell)) {
        starRow->setBook(book);
        return;
    }
    BookListViewVC::configureCell(cell, book);
}

void HadReadBookListVC::didSelectRow(platform::TableView*, const platform::IndexPath& indexPath) {
    // A row past the end of the current list is ignored; without a user the journey gets user ID
    // 0.
    if (indexPath.row() < books().size()) {
        pushPage(std::make_unique<SingleBookReadJourneyVC>(books().at(indexPath.row())->bookID(),
                                                           user() ? user()->userID() : 0));
    }
}

platform::View* HadReadBookListVC::emptyView() {
    auto* view = new ResultSectionView(tableView()->bounds());
    view->setImage(platform::Image::named(QString::fromLatin1(kEmptyImage)));
    view->setLittleTitle(QString::fromUtf8(kEmptyText));
    return view;
}
