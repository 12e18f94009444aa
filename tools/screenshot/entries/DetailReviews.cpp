// Screenshot entries of a book's reviews: the full list once the e-book's 45 reviews are shown,
// with the hint that the printed edition's follow, and the review composer with its stars and
// book strip, in share mode, and with the line announcing a saved draft.

#include "app/NKNavigationController.h"
#include "community/posts/RXTweetTextView.h"
#include "data/BookModel.h"
#include "data/RXDBManager.h"
#include "platform/components/ProgressHud.h"
#include "platform/components/StarRatingView.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TableView.h"
#include "store/BookCommentListDao.h"
#include "store/reviews/AddBookReviewVC.h"
#include "store/reviews/BookCommentsVC.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/entries/StoreStage.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace detailreviewsentry {

namespace {

// The list entry creates its book and reviews through the server, loads the list page by page,
// scrolls to its end and draws the window. The composer entry needs no such setup: it builds book
// models in memory, presents one composer after another in a window of its own, and joins the
// images into one sheet. In both, events must be processed between showing a screen and drawing
// it, since loading and layout go on after the calls return.
QString detailText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A book of 45 e-book reviews and 3 of its printed edition, made through the server's hooks.
std::pair<qint64, qint64> reviewedBook(const screenshot::LoopbackStoreServer& server) {
    const QByteArray made =
        server.post(QStringLiteral("/__test/catalogue/books"),
                    {{QStringLiteral("title"), detailText("红楼梦")},
                     {QStringLiteral("author"), detailText("［清］曹雪芹　著")}});
    // A reply that is not JSON or has no bookId gives 0 here, not an error.
    const qint64 id =
        QJsonDocument::fromJson(made).object().value(QStringLiteral("bookId")).toInteger();
    // The printed edition gets an id derived from the e-book's, so book 7 is paired with 500007.
    const qint64 paper = id + 500000;
    server.post(QStringLiteral("/__test/catalogue/paper-book"),
                {{QStringLiteral("book_id"), QString::number(id)},
                 {QStringLiteral("paper_book_id"), QString::number(paper)}});
    server.post(QStringLiteral("/__test/catalogue/reviews"),
                {{QStringLiteral("book_id"), QString::number(id)},
                 {QStringLiteral("count"), QStringLiteral("45")},
                 {QStringLiteral("nickname"), detailText("书评人")}});
    // These reviews are filed under paper_book_id, which keeps them apart from the 45 stored under
    // book_id.
    server.post(QStringLiteral("/__test/catalogue/reviews"),
                {{QStringLiteral("paper_book_id"), QString::number(paper)},
                 {QStringLiteral("count"), QStringLiteral("3")},
                 {QStringLiteral("nickname"), detailText("纸书书评人")}});
    return {id, paper};
}

QImage reviewList() {
    screenshot::StoreStage stage;
    const auto [id, paper] = reviewedBook(stage.server);
    stage.window = std::make_unique<platform::Window>();
    auto* list = new BookCommentsVC(id, paper);
    list->setIsShowCommentBtn(true);
    // Events run while the list is on screen, so the pointer is guarded: it turns null if the
    // controller is destroyed, and the later steps check it.
    const QPointer<BookCommentsVC> shown(list);
    // A plain controller is the root, so the list is pushed on top of it as a second screen.
    auto* navigation = new NKNavigationController(new platform::ViewController());
    stage.window->setRootViewController(navigation);
    stage.window->makeKeyAndVisible();
    navigation->pushViewController(list, false);
    stage.window->layoutIfNeeded();
    // Also true when the list or its loader is gone, so that the wait does not hang on something
    // that can no longer finish.
    const auto idle = [&] {
        return !shown || !shown->ebookCommentListDao() ||
               !shown->ebookCommentListDao()->loadingData();
    };
    // The first pass only waits for loading already under way; the next two each ask for more.
    // Every request is waited for before the next one is made.
    for (int page = 0; page < 3 && shown; ++page) {
        if (page > 0) {
            shown->loadMore();
        }
        screenshot::StoreStage::processEventsUntil(idle);
    }
    if (shown) {
        // The last e-book reviews at the bottom, as after scrolling there.
        platform::TableView* table = shown->tableView();
        // The content height must include the rows just loaded before the offset is worked out
        // from it.
        table->layoutIfNeeded();
        // Content 5000 high in a table of 700 scrolls to 4300. Content shorter than the table
        // would give a negative offset, so 0 is the floor.
        table->setContentOffset(
            QPointF(0, std::max(0.0, table->contentSize().height() - table->bounds().height())));
    }
    screenshot::StoreStage::waitForPictures();
    QImage image = stage.snapshot();
    // The HUD is shared by all screens, so it is cleared only after the snapshot, and its offset
    // is reset for whatever is drawn next.
    platform::ProgressHud::dismiss();
    platform::ProgressHud::resetDefaultOffsetFromCenter();
    return image;
}

std::shared_ptr<BookModel> composedBook() {
    auto book = std::make_shared<BookModel>();
    book->setBookID(6);
    book->setTitle(detailText("红楼梦"));
    book->setAuthor(detailText("［清］曹雪芹　著"));
    return book;
}

// One composer shown over a root, `prepare` run once it is on screen.
QImage composer(AddBookReviewVC* screen, const std::function<void(AddBookReviewVC&)>& prepare) {
    // The window is local and goes away on return, so the image is taken while it still exists.
    // Events are processed once before the callback, to let the presentation settle, and again
    // after it, so that its changes reach the picture.
    screenshot::StillFrame still;
    platform::Window window;
    auto* root = new platform::ViewController();
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    root->presentViewController(new NKNavigationController(screen), false);
    window.layoutIfNeeded();
    screenshot::StoreStage::processEventsFor(300);
    prepare(*screen);
    window.layoutIfNeeded();
    screenshot::StoreStage::processEventsFor(300);
    return screenshot::snapshot(window);
}

QImage reviewCompose() {
    std::vector<QImage> panels;
    panels.push_back(composer(new AddBookReviewVC(composedBook(), 4), [](AddBookReviewVC& c) {
        c.textInput()->setText(detailText("宝黛之情写得缠绵动人，家族兴衰令人唏嘘。"));
    }));
    // The factory returns an owning pointer; release() gives it up so that the screen is passed on
    // raw like the other two. The callback is empty because this panel shows share mode as it
    // opens.
    panels.push_back(composer(AddBookReviewVC::initWithBookToShare(composedBook()).release(),
                              [](AddBookReviewVC&) {}));
    panels.push_back(composer(new AddBookReviewVC(composedBook(), 5), [](AddBookReviewVC& c) {
        c.textInput()->setText(detailText("读到一半，先存个草稿。"));
        // Saving follows the text so that the draft has content, and the draft's id is read only
        // after that to delete the right one.
        c.saveContent();
        // Only the line stays: the draft made for it goes again.
        RXDBManager::sharedInstance().deleteTweetDraft(c.draftGuid());
    }));
    return screenshot::sideBySide(panels, QColor(191, 191, 191));
}

const bool kReviewsRegistered = screenshot::addInBothEditions(
    {{"detail-review-list",
      "A book's review list after the e-book's 45 reviews, with the hint that the printed "
      "edition's reviews follow",
      reviewList},
     {"detail-review-compose",
      "The review composer: four stars with a text and the book strip; share mode; a saved "
      "draft's line in the bar",
      reviewCompose}});

} // namespace

} // namespace detailreviewsentry
