#include "src/reader-tools/ReadBookEndVC.h"

#include "src/data/BookModel.h"

ReadBookEndVC::ReadBookEndVC(std::shared_ptr<BookModel> ebook, QObject* parent)
    : WithRXRequestTableViewController(platform::TableView::Style::Plain, parent)
    , ebook_(std::move(ebook)) {}

ReadBookEndVC::~ReadBookEndVC() = default;

ShareSynDao& ReadBookEndVC::shareSynDao() {
    return *shareSynDao_;
}
QString ReadBookEndVC::userPin() {
    return {};
}
void ReadBookEndVC::loadLocalReadingData() {}
void ReadBookEndVC::updateReadingData() {}
void ReadBookEndVC::refreshReadingDataView() {}
void ReadBookEndVC::removeReadingDataObserver() {}
void ReadBookEndVC::didSyncNotes(const platform::Notification& notification) {}
void ReadBookEndVC::onDidSyncReadStatsticData() {}
QString ReadBookEndVC::mineRatingString() const {
    return {};
}
QString ReadBookEndVC::getShareLink() const {
    return {};
}
bool ReadBookEndVC::checkAuthValid() {
    return false;
}
void ReadBookEndVC::loadBookCover(const std::shared_ptr<BookModel>& book,
                                  CoverCompletion completion) const {}
void ReadBookEndVC::ontapBack() {}
void ReadBookEndVC::onTapShareBtn() {}
void ReadBookEndVC::onTapBuyBookBtn() {
    openBookDetailInfoPage(ebook_);
}
void ReadBookEndVC::onTapBookReviewBtn() {}
void ReadBookEndVC::shareToSina() {}
void ReadBookEndVC::shareToWX(const QString& destination) {}
void ReadBookEndVC::shareToTweet() {}
void ReadBookEndVC::onDidRateBook(const std::shared_ptr<BookModel>& book) {
    updateReadingData();
}
void ReadBookEndVC::onDidCancelRateBook(const std::shared_ptr<BookModel>& book) {}
void ReadBookEndVC::showErrViewWithDescription(const QString& text) {}
void ReadBookEndVC::hideErrView() {}
void ReadBookEndVC::onDidNetworkErr(const std::shared_ptr<RXRequest>& request,
                                    const NetError& error) {}
void ReadBookEndVC::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
}
void ReadBookEndVC::viewWillAppear(bool animated) {
    WithRXRequestTableViewController::viewWillAppear(animated);
}
void ReadBookEndVC::viewWillDisappear(bool animated) {
    WithRXRequestTableViewController::viewWillDisappear(animated);
}
void ReadBookEndVC::viewDidAppear(bool animated) {
    WithRXRequestTableViewController::viewDidAppear(animated);
}
void ReadBookEndVC::viewDidDisappear(bool animated) {
    WithRXRequestTableViewController::viewDidDisappear(animated);
}
void ReadBookEndVC::setupTopBar() {}
void ReadBookEndVC::setupReadEndHeaderView() {}
void ReadBookEndVC::observeReadStatistic() {}
