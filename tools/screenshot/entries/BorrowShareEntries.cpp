// Screenshot entry of sharing a borrowed book: the try-and-borrow page after a successful
// borrow from another reader, with its share panel up (the panel of icons on a phone, the
// share sheet on a tablet). The messaging app is never installed here, so Weibo alone shows.

#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/entries/StoreStage.h"

#include "data/BookModel.h"
#include "subscription/BorrowAndTryReadProcessVC.h"

#include "platform/views/Window.h"

namespace borrowshareentriesentry {

namespace {

QImage borrowShare() {
    screenshot::StoreStage stage;
    auto book = std::make_shared<BookModel>();
    book->setBookID(5);
    book->setEbookId(5);
    book->setTitle(QStringLiteral("西游记"));
    book->setBookFormat(BookModel::FormatEPUB);
    book->setCanBuyBorrowDays(7);
    auto* page = new BorrowAndTryReadProcessVC(book);
    stage.showPushed(page);
    // On a tablet the page is a slide-in panel as wide as it asks to be.
    platform::ViewController* root = stage.window->rootViewController();
    const qreal pageWidth = page->borrowView()->frame().width();
    if (root && pageWidth > 0 && pageWidth < stage.window->bounds().width()) {
        QRectF panel = root->view()->frame();
        panel.setWidth(pageWidth);
        root->view()->setFrame(panel);
        stage.window->layoutIfNeeded();
    }
    // The lender count answers first; the borrow's success is shown over it.
    screenshot::StoreStage::processEventsFor(800);
    // Nobody is signed in here: the lender is not followed.
    page->borrowInfo().setBuyBorrowUserPin(QString());
    page->dealWithBorrowResultType(0);
    page->onTapBorrowShare();
    screenshot::StoreStage::processEventsFor(600);
    return stage.snapshot();
}

const bool kBorrowShareEntriesRegistered = screenshot::addInBothEditions({
    {"borrow-share", "A borrowed book's page with its share panel up (phone panel; tablet sheet)",
     borrowShare},
});

} // namespace

} // namespace borrowshareentriesentry
