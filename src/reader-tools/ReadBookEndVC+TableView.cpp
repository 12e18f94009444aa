// The lists below the end page's header: the author's other books, the recommendations and
// the reviews. Until they are built the page shows only its header.

#include "src/reader-tools/ReadBookEndVC.h"

#include "src/data/BookModel.h"

void ReadBookEndVC::setOtherBooks(const Books& books) {
    otherBooks_ = books;
    Q_EMIT otherBooksChanged();
}

void ReadBookEndVC::setRecommendBooks(const Books& books) {
    recommendBooks_ = books;
    Q_EMIT recommendBooksChanged();
}

void ReadBookEndVC::fetchBookRelatedDatas() {}
void ReadBookEndVC::fetchBookComments() {
    bookComments_.clear();
}
void ReadBookEndVC::openBookDetailInfoPage(const std::shared_ptr<BookModel>& book) {}
std::shared_ptr<BookModel>
ReadBookEndVC::otherBookAtIndexPath(const platform::IndexPath& indexPath) const {
    return nullptr;
}
void ReadBookEndVC::onTapMoreAuthorBooks() {}
void ReadBookEndVC::onTapMoreComments() {}
void ReadBookEndVC::didFinishRecommendBook(const Books& books) {
    setRecommendBooks(books);
}
void ReadBookEndVC::bookCommentsTapCommentBtn(platform::ViewController* sender) {
    onTapBookReviewBtn();
}
void ReadBookEndVC::onUserBtnPressed(QObject* sender, const std::shared_ptr<RXUser>& user) {}
void ReadBookEndVC::registerCells() {}

void ReadBookEndVC::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) {}
void ReadBookEndVC::didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) {}

int ReadBookEndVC::numberOfSections(platform::TableView* tableView) {
    return 0;
}
int ReadBookEndVC::numberOfRows(platform::TableView* tableView, int section) {
    return 0;
}
platform::TableViewCell* ReadBookEndVC::cellForRow(platform::TableView* tableView,
                                                   const platform::IndexPath& indexPath) {
    return nullptr;
}
std::optional<qreal> ReadBookEndVC::heightForRow(platform::TableView* tableView,
                                                 const platform::IndexPath& indexPath) {
    return std::nullopt;
}
void ReadBookEndVC::didSelectRow(platform::TableView* tableView,
                                 const platform::IndexPath& indexPath) {}
std::optional<qreal> ReadBookEndVC::heightForHeader(platform::TableView* tableView, int section) {
    return 0;
}
platform::View* ReadBookEndVC::viewForHeader(platform::TableView* tableView, int section) {
    return nullptr;
}
std::optional<qreal> ReadBookEndVC::heightForFooter(platform::TableView* tableView, int section) {
    return 0;
}
platform::View* ReadBookEndVC::viewForFooter(platform::TableView* tableView, int section) {
    return nullptr;
}
