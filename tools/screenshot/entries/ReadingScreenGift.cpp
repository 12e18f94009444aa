// The reading screen's gift page and trial prompt over a generated Chinese book: the stored
// gift message laid over the first page as the first render shows it, and the dialog offering
// the full version once the search of the reader's books (on the loopback store server) found
// it among them.

#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/entries/LoopbackStoreServer.h"
#include "tools/screenshot/entries/ReaderScreenStage.h"

#include "data/RXDBManager.h"
#include "data/UserPinProvider.h"
#include "library/PersonBuyedSearchDAO.h"
#include "platform/core/Json.h"
#include "platform/net/Reachability.h"

namespace readingscreengiftentry {

namespace {

constexpr char kReader[] = "zozuru";
constexpr char kSender[] = "林清";
constexpr char kMessage[] = "愿你在书里\n找到安静的午后";

struct SignedInReader : UserPinProvider {
    QString currentUserPin() const override { return QString::fromLatin1(kReader); }
    bool isLoggedIn() const override { return true; }
};

// The signed-in reader and a reachable network while the entry runs.
class SignedIn {
public:
    SignedIn() {
        UserPinProvider::install(std::make_shared<SignedInReader>());
        platform::Reachability::shared().setOverride(
            platform::Reachability::Status::ReachableViaWiFi);
    }
    ~SignedIn() {
        platform::Reachability::shared().setOverride(std::nullopt);
        UserPinProvider::install(nullptr);
    }
    SignedIn(const SignedIn&) = delete;
    SignedIn& operator=(const SignedIn&) = delete;
};

// The generated Chinese book open on the stage.
ReadBookViewController* openBook(readershots::ReaderScreenStage& stage) {
    generatedbook::Options options;
    options.chinese = true;
    return stage.open(options);
}

QImage giftPage() {
    screenshot::StillFrame still;
    const SignedIn reader;
    readershots::ReaderScreenStage stage;
    ReadBookViewController* screen = openBook(stage);
    if (!screen) {
        return {};
    }
    const std::shared_ptr<BookModel>& book = screen->currentEbook();
    book->setBookSource(BookModel::SourceGift);
    RXDBManager::sharedInstance().saveGiftMessage(QString::fromUtf8(kMessage), book->bookID(),
                                                  QString::fromUtf8(kSender),
                                                  QString::fromLatin1(kReader));
    // The book became a gift after its first render, which found no page due: the check runs
    // again as the first render does.
    screen->setMissedGiftMessage(false);
    if (screen->shouldShowGiftMessageView()) {
        screen->showGiftMessageView();
    }
    stage.settlePages();
    return stage.snapshot();
}

// The reader owns the full version of the open trial: a catalogue book of the same title.
qint64 ownFullVersion(const screenshot::LoopbackStoreServer& server, const QString& title) {
    server.post(QStringLiteral("/__test/sign-in"),
                {{QStringLiteral("user_name"), QString::fromLatin1(kReader)}});
    const QByteArray added = server.post(
        QStringLiteral("/__test/catalogue/books"),
        {{QStringLiteral("title"), title}, {QStringLiteral("author"), QStringLiteral("佚名")}});
    const qint64 full =
        platform::Json::parseObject(added).value.value(QStringLiteral("bookId")).toLongLong();
    server.post(QStringLiteral("/__test/bought/books"),
                {{QStringLiteral("user_name"), QString::fromLatin1(kReader)},
                 {QStringLiteral("book_ids"), QString::number(full)}});
    return full;
}

QImage fullVersionDialog() {
    screenshot::StillFrame still;
    const screenshot::LoopbackStoreServer server;
    if (!server.started()) {
        QTextStream(stderr) << "reading screen gift: no store server of its own\n";
        return {};
    }
    const SignedIn reader;
    readershots::ReaderScreenStage stage;
    ReadBookViewController* screen = openBook(stage);
    if (!screen) {
        return {};
    }
    const std::shared_ptr<BookModel>& book = screen->currentEbook();
    book->setBookID(ownFullVersion(server, book->title()));
    book->setBookSource(BookModel::SourceTrial);
    // A later render call searches again; this one finds the trial's full version.
    screen->startToRender();
    readershots::settleUntil(
        [screen] { return screen->searchDAO() && !screen->searchDAO()->loadingData(); });
    stage.settlePages();
    return stage.snapshot();
}

const screenshot::Entry kGiftPage(
    "reading-screen-gift-page",
    "The reading screen of a gifted book at its beginning: the stored message \"愿你在书里 / "
    "找到安静的午后\" from 林清 laid over the first page",
    [] { return giftPage(); });

const screenshot::Entry
    kFullVersion("reading-screen-full-version",
                 "A trial book whose full version the reader owns: \"您已购买本书完整版\" / "
                 "\"是否前往已购图书阅读完整版？\" with 取消 and 确认 over the page",
                 [] { return fullVersionDialog(); });

} // namespace

} // namespace readingscreengiftentry
