#include "src/subscription/BorrowAndTryReadProcessVC.h"

#include "src/data/BookModel.h"
#include "src/download/DownloadMessageHandler.h"
#include "src/ui/DownloadProgressView.h"

#include "platform/core/Timer.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

BorrowAndTryReadProcessVC::BorrowAndTryReadProcessVC(std::shared_ptr<BookModel> book,
                                                     QObject* parent)
    : WithRXRequestTableViewController(platform::TableView::Style::Plain, parent)
    , book_(std::move(book))
    , borrowInfo_(std::make_shared<BorrowInfoModel>()) {}

BorrowAndTryReadProcessVC::~BorrowAndTryReadProcessVC() = default;

void BorrowAndTryReadProcessVC::refreshBorrowStatus() {}
void BorrowAndTryReadProcessVC::refreshViewInfoWithBorrowInfo(BorrowInfoModel*, qint64) {}
void BorrowAndTryReadProcessVC::onTapdownloadFromBuyedBorrow() {}
void BorrowAndTryReadProcessVC::onTapDownloadFromTryRead() {}
void BorrowAndTryReadProcessVC::downloadFromBuyedBorrow() {}
void BorrowAndTryReadProcessVC::downloadFromTryread() {}
void BorrowAndTryReadProcessVC::refreshDownloadProgress() {}
void BorrowAndTryReadProcessVC::openBookToRead() {}
void BorrowAndTryReadProcessVC::gotoBorrowRule() {}
void BorrowAndTryReadProcessVC::setupSubViews() {}
platform::Button* BorrowAndTryReadProcessVC::setupBgButtonWithTitle(const QString&, const QRectF&,
                                                                    const QColor&,
                                                                    platform::Control::Action) {
    return nullptr;
}
void BorrowAndTryReadProcessVC::downloadMessageHandlerDownloadWating(DownloadMessageHandler*,
                                                                     const QVariantMap&) {}
void BorrowAndTryReadProcessVC::downloadMessageHandlerDownloadProgress(DownloadMessageHandler*,
                                                                       const QVariantMap&) {}
void BorrowAndTryReadProcessVC::downloadMessageHandlerDownloadPaused(DownloadMessageHandler*,
                                                                     const QVariantMap&) {}
void BorrowAndTryReadProcessVC::downloadMessageHandlerDownloadFinished(DownloadMessageHandler*,
                                                                       const QVariantMap&) {}
void BorrowAndTryReadProcessVC::downloadMessageHandlerDownloadFailed(DownloadMessageHandler*,
                                                                     const QVariantMap&) {}
int BorrowAndTryReadProcessVC::numberOfRows(platform::TableView*, int) {
    return 0;
}
void BorrowAndTryReadProcessVC::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
}
void BorrowAndTryReadProcessVC::viewWillAppear(bool animated) {
    WithRXRequestTableViewController::viewWillAppear(animated);
}
void BorrowAndTryReadProcessVC::viewDidAppear(bool animated) {
    WithRXRequestTableViewController::viewDidAppear(animated);
}
void BorrowAndTryReadProcessVC::viewDidDisappear(bool animated) {
    WithRXRequestTableViewController::viewDidDisappear(animated);
}
void BorrowAndTryReadProcessVC::setIcon(const QString& name) {
    iconName_ = name;
}
std::shared_ptr<BookModel> BorrowAndTryReadProcessVC::storedCopy() const {
    return nullptr;
}
bool BorrowAndTryReadProcessVC::isOwnEvent(const QVariantMap&) const {
    return false;
}
void BorrowAndTryReadProcessVC::fadeOutProgressView() {}
platform::Button* BorrowAndTryReadProcessVC::setupLineButtonWithTitle(const QString&, const QRectF&,
                                                                      platform::Control::Action) {
    return nullptr;
}
void BorrowAndTryReadProcessVC::setBorrowBtnActive(bool) {}
void BorrowAndTryReadProcessVC::askToOverwrite(const QString&, std::function<void()>) {}
