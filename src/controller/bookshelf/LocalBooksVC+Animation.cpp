#include "src/controller/bookshelf/LocalBooksVC.h"

#include "src/controller/bookshelf/BookShelfCoverImgView.h"
#include "src/controller/bookshelf/read/BaseReadBookVC.h"
#include "src/controller/bookshelf/read/ReadBookVCContainer.h"

#include "platform/views/ImageView.h"

void LocalBooksVC::onWillStartToReadEbook() {}
void LocalBooksVC::onFailedToOpenBookToRead() {}
void LocalBooksVC::animationWithOpenBook() {}
void LocalBooksVC::onDidGetOpenBookCoverImg(const platform::Image& /*image*/,
                                            const QRectF& /*cellFrame*/,
                                            const QRectF& /*fromCoverFrame*/) {}
void LocalBooksVC::setupCoverViewWithFrame(const QRectF& /*frame*/,
                                           const platform::Image& /*coverImage*/,
                                           const platform::Image& /*innerImage*/) {}
void LocalBooksVC::enlargeCoverAnimation() {}
void LocalBooksVC::setupReadVC() {}
ReadBookVCContainer* LocalBooksVC::readVCContainer() {
    return revealSideViewController_;
}
void LocalBooksVC::closeCurrentBookCover(const platform::Image& /*image*/) {}
void LocalBooksVC::onDidShowCoverWhenCloseReading() {}
void LocalBooksVC::setBookInnerView(platform::ImageView* view) {
    bookInnerView_ = view;
}
void LocalBooksVC::slideCoverToHide() {}
void LocalBooksVC::onWillCloseCurrentReading(const Book& /*book*/) {}
