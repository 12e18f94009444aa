#include "src/controller/bookshelf/BookShelfVC2.h"

#include "src/app/MainTabBarVCForiPhone.h"
#include "src/controller/bookshelf/LocalBooksVC.h"
#include "src/ui/QEBThemeColor.h"

#include "platform/views/View.h"

namespace {

// The shelf's page behind its items.
const QColor kBackgroundColor(252, 252, 252);

} // namespace

BookShelfVC2::BookShelfVC2(QObject* parent)
    : TabViewController(parent) {
    QEBThemeColor::qeb_updateColorWithBlock<BookShelfVC2>(this, [](BookShelfVC2* root) {
        MainTabBarVCForiPhone::applyTabItem(root, MainTabBarVCForiPhone::ShelfTab);
    });
    localBooksVC_ = new LocalBooksVC(this);
}

BookShelfVC2::~BookShelfVC2() {
    QEBThemeColor::qeb_unregisterUpdateColorBlock(this);
}

LocalBooksVC* BookShelfVC2::localBooksVC() const {
    return localBooksVC_;
}

void BookShelfVC2::viewDidLoad() {
    TabViewController::viewDidLoad();
    // The top bar's menus come with the shelf tools; until then the bar shows the title.
    setTitle(QString::fromUtf8(kTitle));
    setupBookshelfView();
}

void BookShelfVC2::setupBookshelfView() {
    localBooksVC_->setTopTabBarNaviVC(navigationController());
    localBooksVC_->setSlideParentVC(this);
    addChildViewController(localBooksVC_);
    const QRectF bounds = view()->bounds();
    localBooksVC_->view()->setFrame(QRectF(0, 0, bounds.width(), bounds.height()));
    localBooksVC_->view()->setAutoresizingMask(platform::View::FlexibleWidth |
                                               platform::View::FlexibleHeight);
    view()->addSubview(localBooksVC_->view());
    localBooksVC_->didMoveToParentViewController(this);
    view()->setBackgroundColor(kBackgroundColor);
}

void BookShelfVC2::openBookToRead(const std::shared_ptr<BookModel>& book) {
    localBooksVC_->openBookToReadFromRecent(book);
}

void BookShelfVC2::openBookDetailWithBookID(qint64 bookID) {
    localBooksVC_->openBookDetailWithBookID(bookID);
}

void BookShelfVC2::closeCurrentReadingWithCompletionBlock(Completion completion) {
    localBooksVC_->closeCurrentReadingWithCompletionBlock(std::move(completion));
}
