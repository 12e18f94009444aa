// Screenshot entries of the wallet's records: the wallet history (top-ups with and without a
// bonus and purchases of one and of three books; and empty) and the purchase record (an
// expense of three books; and one the server does not know, which stays empty). A reader is
// signed in on the store server next to the tool, which holds the movements.

#include "commerce/orders/AccountListVC.h"
#include "commerce/orders/PurchaseRecordVC.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/entries/SignedInReader.h"
#include "tools/screenshot/entries/StoreStage.h"

#include "account/QVUserModel.h"
#include "account/UserManager.h"
#include "app/NKNavigationController.h"
#include "data/UserPinProvider.h"
#include "platform/core/Json.h"

namespace walletshots {
namespace {

constexpr char kReader[] = "wallet_reader";
constexpr qint64 kUnknownRecord = 5;
const QString kThreeBooks = QStringLiteral("5,7,8");
const QString kOneBook = QStringLiteral("7");
const QColor kDivider(191, 191, 191);

// The reader signed in, in the app and on the server, while an entry draws.
class Reader : public screenshot::SignedInReader {
public:
    explicit Reader(const screenshot::LoopbackStoreServer& server)
        : SignedInReader(server, kReader) {}
    static QString pin() { return QString::fromLatin1(kReader); }
};

// The reader's paid order of `books`; its id.
qint64 pay(screenshot::StoreStage& stage, const QString& books) {
    for (const QString& id : books.split(QLatin1Char(','))) {
        stage.server.post(QStringLiteral("/__test/catalogue/price"),
                          {{QStringLiteral("book_id"), id},
                           {QStringLiteral("price"), QStringLiteral("%1.90").arg(id)}});
    }
    const QByteArray reply = stage.server.post(
        QStringLiteral("/__test/orders/place"),
        {{QStringLiteral("user_name"), Reader::pin()}, {QStringLiteral("book_ids"), books}});
    return platform::Json::parse(reply)
        .value.toMap()
        .value(QStringLiteral("order_id"))
        .toString()
        .toLongLong();
}

// A top-up of the seeded rule `rule` (1: 6, 2: 30 with 2 more, 3: 98 with 10 more).
void topUp(screenshot::StoreStage& stage, const char* transaction, int rule, const char* amount,
           const char* returned, qint64 daysAgo) {
    stage.server.post(QStringLiteral("/__test/wallet/recharge"),
                      {{QStringLiteral("user_name"), Reader::pin()},
                       {QStringLiteral("transaction_id"), QString::fromLatin1(transaction)},
                       {QStringLiteral("rule_id"), QString::number(rule)},
                       {QStringLiteral("amount"), QString::fromLatin1(amount)},
                       {QStringLiteral("returned"), QString::fromLatin1(returned)},
                       {QStringLiteral("at"), QString::number(QDateTime::currentSecsSinceEpoch() -
                                                              daysAgo * 24 * 3600)}});
}

// `screen` at the root of the app's navigation in the stage's window, once `ready` holds.
template <class Screen>
QImage show(screenshot::StoreStage& stage, Screen* screen, const std::function<bool()>& ready) {
    stage.window = std::make_unique<platform::Window>();
    stage.window->setRootViewController(new NKNavigationController(screen));
    stage.window->makeKeyAndVisible();
    stage.window->layoutIfNeeded();
    screenshot::StoreStage::processEventsUntil(ready);
    screenshot::StoreStage::waitForPictures();
    if (platform::TableView* table = screen->tableView()) {
        table->setContentOffset(QPointF(0, -table->contentInset().top));
    }
    return stage.snapshot();
}

QImage history(screenshot::StoreStage& stage) {
    auto* page = new AccountListVC();
    QPointer<AccountListVC> shown(page);
    return show<AccountListVC>(stage, page, [shown] { return !shown || shown->task() == 0; });
}

QImage walletHistory() {
    screenshot::StoreStage stage;
    const auto reader = std::make_shared<Reader>(stage.server);
    UserPinProvider::install(reader);
    const QImage empty = history(stage);
    topUp(stage, "shot-1", 1, "6", "0", 9);
    topUp(stage, "shot-2", 2, "30", "2", 3);
    pay(stage, kOneBook);
    topUp(stage, "shot-3", 3, "98", "10", 0);
    pay(stage, kThreeBooks);
    const QImage rows = history(stage);
    UserPinProvider::install(nullptr);
    return screenshot::sideBySide({rows, empty}, kDivider);
}

QImage record(screenshot::StoreStage& stage, qint64 orderId) {
    auto* page = new PurchaseRecordVC();
    page->setRxOrderId(orderId);
    QPointer<PurchaseRecordVC> shown(page);
    return show<PurchaseRecordVC>(stage, page, [shown] { return !shown || !shown->request(); });
}

QImage purchaseRecord() {
    screenshot::StoreStage stage;
    const auto reader = std::make_shared<Reader>(stage.server);
    UserPinProvider::install(reader);
    const QImage three = record(stage, pay(stage, kThreeBooks));
    const QImage empty = record(stage, kUnknownRecord);
    UserPinProvider::install(nullptr);
    return screenshot::sideBySide({three, empty}, kDivider);
}

const bool kWalletRecordsRegistered = screenshot::addInBothEditions(
    {{"wallet-history",
      "The wallet history: top-ups with and without a bonus and purchases of one and of three "
      "books, and the empty history",
      walletHistory},
     {"purchase-record",
      "The purchase record: an expense of three books, and a record the server does not know",
      purchaseRecord}});

} // namespace
} // namespace walletshots
