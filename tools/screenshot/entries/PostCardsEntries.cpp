// Screenshot entries of a post's likers, its book card and the favourites list: the likes row
// with "1k+" over avatars that do not all fit and one whose likers all fit, the full list of
// likers of the seeded post tw16 (thirty likes); the book card's three layouts with the
// want-to-read button on and off, and the three-button dialog of a subscription book for a
// reader without a subscription; the seeded account's favourites with a deleted post, the
// dialog that offers to drop it, and an empty list. Against the store server next to this
// tool where they need data.

#include "src/app/NKNavigationController.h"
#include "src/community/people/RXRecommendInfo.h"
#include "src/community/posts/MineFavVC.h"
#include "src/community/posts/MoreRecommendVC.h"
#include "src/community/posts/RecommendSectionCell.h"
#include "src/community/posts/TweetBookView.h"
#include "src/data/BookModel.h"
#include "src/data/RXTweetInfo.h"
#include "src/data/UserPinProvider.h"
#include "src/net/RXRequest.h"
#include "src/ui/QVOptionalToastView.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/Json.h"
#include "platform/views/AlertAction.h"
#include "platform/views/AlertController.h"
#include "platform/views/Window.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"
#include "tools/screenshot/entries/LoopbackStoreServer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

#include <memory>

namespace postcardsentries {

namespace {

// Upper limit for waitFor. When it runs out the wait simply ends, so the entry goes on and draws
// whatever has loaded by then.
constexpr int kReplyTimeoutMs = 15000;
// A fixed settling time before a picture is taken, with no condition behind it. The entries spend
// all of it even when nothing is left to load.
constexpr int kPicturesMs = 500;

// Reports a logged-in reader whatever the server answered, so a page sees the same pin even when
// the server's sign-in was skipped.
struct Reader : UserPinProvider {
    explicit Reader(QString name)
        : pin(std::move(name)) {}
    QString currentUserPin() const override { return pin; }
    bool isLoggedIn() const override { return true; }
    QString pin;
};

// Runs for the whole of `ms`, even when no events are pending. The 20 ms cap on each pass brings
// control back often enough for the deadline to be checked.
void processEventsFor(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// Tests `done` before each pass, so a condition that already holds returns without handling a
// single event. Nothing tells the caller whether the condition was met or the time ran out.
template <typename Done>
void waitFor(Done done) {
    const QDeadlineTimer deadline(kReplyTimeoutMs);
    while (!deadline.hasExpired() && !done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// The reader is installed in the app even when the server is not ready; only the server's half is
// skipped. The provider is global, so each caller ends with UserPinProvider::install(nullptr).
void signIn(const screenshot::LoopbackStoreServer& server, const char* name) {
    if (server.isReady()) {
        server.post(QStringLiteral("/__test/sign-in"),
                    {{QStringLiteral("user_name"), QString::fromLatin1(name)}});
    }
    UserPinProvider::install(std::make_shared<Reader>(QString::fromLatin1(name)));
}

// `count` likes by readers with drawn avatars.
QList<std::shared_ptr<RXRecommendInfo>> madeLikes(int count) {
    QList<std::shared_ptr<RXRecommendInfo>> likes;
    for (int k = 0; k < count; ++k) {
        // User ids count up from 3000 while like ids count down: for a count of 3 the likes are 3,
        // 2 and 1, from users 3000, 3001 and 3002.
        likes.append(std::make_shared<RXRecommendInfo>(
            QVariantMap{{QStringLiteral("user"),
                         QVariantMap{{QStringLiteral("id"), 3000 + k},
                                     {QStringLiteral("name"), QStringLiteral("读者%1").arg(k)}}},
                        {QStringLiteral("id"), count - k}},
            QStringLiteral("tw16")));
    }
    return likes;
}

// A page with a white stage in a window, shown.
struct Stage {
    platform::Window window;
    // Created by its member initializer, so it exists before the constructor body hands it to the
    // navigation controller.
    platform::ViewController* page = new platform::ViewController();
    Stage() {
        window.setRootViewController(new NKNavigationController(page));
        window.makeKeyAndVisible();
        window.layoutIfNeeded();
        page->view()->setBackgroundColor(Qt::white);
    }
    // Meaningful because the constructor has already shown and laid out the window; the entries
    // size their cells and cards from it.
    qreal width() const { return page->view()->bounds().width(); }
};

QImage likesRows() {
    screenshot::StillFrame still;
    Stage stage;
    stage.page->setTitle(QStringLiteral("点赞"));
    // `likes` is how many likers the row is given and `total` the count it is told, and the two
    // are independent: the first row gets 30 likers but a total of 1234, which is what brings out
    // "1k+".
    const struct {
        int likes;
        qint64 total;
    } rows[] = {{30, 1234}, {20, 999}, {3, 3}};
    qreal y = 0;
    for (const auto& row : rows) {
        auto* cell = new RecommendSectionCell(stage.width(), QStringLiteral("likes"));
        // The cell keeps the height it was constructed with; only its position and width are set
        // here.
        cell->setFrame(QRectF(0, y, stage.width(), cell->frame().height()));
        cell->setRecommends(madeLikes(row.likes), row.total);
        stage.page->view()->addSubview(cell);
        y = cell->frame().bottom() + 8;
    }
    processEventsFor(kPicturesMs);
    return screenshot::snapshot(stage.window);
}

QImage likersList() {
    screenshot::StillFrame still;
    // Declared outside the inner block so that the server outlives the request and the window that
    // depend on it.
    screenshot::LoopbackStoreServer server;
    signIn(server, "zozuru");
    // Kept outside the block so that the picture survives it, while the window is destroyed before
    // the reader is uninstalled.
    QImage image;
    {
        QList<std::shared_ptr<RXRecommendInfo>> likes;
        auto request =
            RXRequest::initWithMethod(RXRequest::GET, QStringLiteral("/entities/recommends"));
        request->setParameters({{QStringLiteral("entity_guid"), QStringLiteral("tw16")},
                                {QStringLiteral("count"), 10}});
        bool done = false;
        // Both callbacks write to locals of this block by reference, which is why the wait has to
        // happen inside it. A reply without a "recommends" list adds no likers but still ends the
        // wait.
        request->setCompletionBlock([&](const QString& reply) {
            const QVariantMap object = platform::Json::parse(reply.toUtf8()).value.toMap();
            for (const QVariant& like : object.value(QStringLiteral("recommends")).toList()) {
                likes.append(
                    std::make_shared<RXRecommendInfo>(like.toMap(), QStringLiteral("tw16")));
            }
            done = true;
        });
        // A failure ends the wait too, so the page opens with an empty list instead of holding the
        // entry for the full timeout.
        request->setFailBlock([&](const QString&, qint64) { done = true; });
        request->start();
        waitFor([&] { return done; });
        platform::Window window;
        // The page is given its likers at construction, so it can only be built once the reply has
        // been read.
        auto* page =
            new MoreRecommendVC(platform::TableView::Style::Plain, likes, QStringLiteral("tw16"));
        window.setRootViewController(new NKNavigationController(page));
        window.makeKeyAndVisible();
        window.layoutIfNeeded();
        processEventsFor(kPicturesMs);
        image = screenshot::snapshot(window);
    }
    UserPinProvider::install(nullptr);
    return image;
}

// The texts are read as UTF-8 because the callers pass Chinese literals, which fromLatin1 would
// garble.
std::shared_ptr<BookModel> cardBook(qint64 id, const char* title, const char* author,
                                    const char* publisher) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(id);
    book->setTitle(QString::fromUtf8(title));
    book->setAuthor(QString::fromUtf8(author));
    book->setPublisher(QString::fromUtf8(publisher));
    return book;
}

// The small and medium cards of timeline rows, and the large card with the want-to-read
// button off and on.
QImage bookCards() {
    screenshot::StillFrame still;
    Stage stage;
    stage.page->setTitle(QStringLiteral("书"));
    // Leaves a margin of 12 on each side, matching the x of 12 in `place`.
    const qreal w = stage.width() - 24;
    qreal y = 8;
    // Advances the captured `y`, so the order of the calls is the order down the page: the first
    // card starts at 8, the second at 8 + h + 8.
    const auto place = [&](int type, const std::shared_ptr<BookModel>& book, bool wished) {
        const qreal h = type == TweetBookView::TypeLarge ? TweetBookView::largeViewHeight()
                                                         : TweetBookView::viewHeight();
        auto* card = new TweetBookView(QRectF(12, y, w, h), type);
        card->setBook(book);
        // A card without the want-to-read button ignores `wished`.
        if (card->addFavBookBtn()) {
            card->addFavBookBtn()->setIsLike(wished);
        }
        stage.page->view()->addSubview(card);
        y += h + 8;
    };
    place(TweetBookView::TypeSmall, cardBook(11, "红楼梦", "曹雪芹", ""), false);
    place(TweetBookView::TypeMedium, cardBook(12, "三国演义", "罗贯中", "人民文学出版社"), false);
    place(TweetBookView::TypeLarge, cardBook(13, "西游记", "", "人民文学出版社"), false);
    place(TweetBookView::TypeLarge, cardBook(14, "水浒传", "施耐庵", ""), true);
    stage.window.layoutIfNeeded();
    processEventsFor(kPicturesMs);
    return screenshot::snapshot(stage.window);
}

QImage bookCardDialog() {
    screenshot::StillFrame still;
    Stage stage;
    // The wording follows TweetBookView's constants, but no card is opened: the order and styles
    // of the three buttons are set here.
    auto* alert =
        new platform::AlertController(QString::fromUtf8(TweetBookView::kZestPromptTitle),
                                      QString::fromUtf8(TweetBookView::kZestPromptMessage),
                                      platform::AlertController::Style::Alert);
    alert->addAction(new platform::AlertAction(QString::fromUtf8(TweetBookView::kCancelTitle),
                                               platform::AlertAction::Style::Cancel));
    alert->addAction(new platform::AlertAction(QString::fromUtf8(TweetBookView::kBuyBookTitle),
                                               platform::AlertAction::Style::Default));
    alert->addAction(new platform::AlertAction(QString::fromUtf8(TweetBookView::kOpenZestTitle),
                                               platform::AlertAction::Style::Default));
    // A refused alert has not been taken over by the page, so it is deleted here and the picture
    // shows the bare stage.
    if (!stage.page->presentViewController(alert, false)) {
        delete alert;
    }
    processEventsFor(kPicturesMs);
    return screenshot::snapshot(stage.window);
}

// The favourites of `reader`, and with `askDeleted` the dialog over the deleted one.
QImage favourites(const char* reader, bool askDeleted) {
    screenshot::StillFrame still;
    screenshot::LoopbackStoreServer server;
    signIn(server, reader);
    QImage image;
    {
        platform::Window window;
        auto* page =
            new MineFavVC(MineFavVC::Tweets{}, QString::fromLatin1(MineFavVC::kFavouritesPath),
                          QString::fromLatin1(MineFavVC::kFavouritesPath));
        page->setTitle(QString::fromUtf8(MineFavVC::kPageTitle));
        window.setRootViewController(new NKNavigationController(page));
        window.makeKeyAndVisible();
        window.layoutIfNeeded();
        // The wait that follows ends at once while request() is null, so the page first gets 100
        // ms to start its load.
        processEventsFor(100);
        waitFor([page] { return !page->request(); });
        processEventsFor(kPicturesMs);
        if (askDeleted) {
            // Row numbers in section 0 are used as indexes into allTweets(). Only the first
            // deleted post is selected, so one dialog opens; with no deleted post the picture is
            // the plain list.
            for (int row = 0; row < int(page->allTweets().size()); ++row) {
                if (page->allTweets().at(size_t(row))->isDeleted()) {
                    page->didSelectRow(page->tableViewTwo(), platform::IndexPath(0, row));
                    break;
                }
            }
            processEventsFor(kPicturesMs);
        }
        // Dismissed before the snapshot to keep a progress display out of the picture.
        platform::ProgressHud::dismiss();
        image = screenshot::snapshot(window);
        // The dialog sits directly in the window, not in the page, so it is looked for among the
        // window's subviews. It is removed only after the snapshot and before the window goes.
        for (platform::View* view : window.subviews()) {
            if (auto* dialog = qobject_cast<QVOptionalToastView*>(view)) {
                dialog->removeFromSuperview();
            }
        }
    }
    UserPinProvider::install(nullptr);
    return image;
}

QImage favouritesList() {
    return favourites("zozuru", false);
}
QImage favouritesDeletedDialog() {
    return favourites("zozuru", true);
}
// Takes the same path as the seeded account; only the reader's name differs.
QImage favouritesEmpty() {
    return favourites("favourites-nobody", false);
}

// The constant exists for its initializer, which registers the entries during static
// initialisation, so nothing has to call into this namespace by name.
const bool kRegistered = screenshot::addInBothEditions({
    {"post-likers",
     "The likes row of a post: 1234 likes as \"1k+\" with an arrow, 999, and three likers that "
     "all fit",
     likesRows},
    {"post-likers-list", "\"点赞列表\": the first ten likers of the seeded post with their times",
     likersList},
    {"post-book-card",
     "The book card: small and medium layouts, the large one with \"喜欢\" off (no author: "
     "佚名) and on (no publisher)",
     bookCards},
    {"post-book-card-dialog",
     "\"温馨提示\" with \"取消\", \"购买此书\" and \"开通Zest\" for a subscription book",
     bookCardDialog},
    {"favourites", "\"我的收藏\" of the seeded account: two posts and a deleted one",
     favouritesList},
    {"favourites-deleted-dialog", "\"取消收藏\": the dialog over a deleted favourite",
     favouritesDeletedDialog},
    {"favourites-empty", "An empty \"我的收藏\": \"暂无收藏的社区动态\" and \"去社区逛逛吧\"",
     favouritesEmpty},
});

} // namespace

} // namespace postcardsentries
