// Borrowing a book from another reader, and what a borrow shares.
// "buyBorrow" (secure; needs a user; "ebookId", "ebookName"): the session's reader borrows the
// book from the first reader who lends it and whose copy is free, for that lender's days. The
// server's own records decide: 24 when borrowing is not offered to the reader, 29 while the
// reader's own lending switch is off, 23 for a book the reader borrowed from someone before,
// 22 when nobody lends it, 26 when every lender's copy is out, 141 with fewer points than a
// borrow costs; otherwise the points are taken from the ledger and the loan recorded (in the
// reader's list of loans from readers, "getBuyBorrowEbooks") in one step: "currentTime" (the
// loan's start), "days", "lendPin". A failed step answers 2 and changes nothing.
// GET "/m/share.html" ("nickName", "ebookName"): the mobile site's page a shared borrow links to.
// Seeds "lendreader" (lends the first catalogue book for 7 days) and "borrowreader" (100
// points, lending switch on, so the switch does not stop the borrow).

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/HtmlPage.h"
#include "tools/store-server/LoginAccounts.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/StoreLends.h"
#include "tools/store-server/StorePoints.h"

namespace storeserver {

namespace borrowloan {

constexpr qint64 kMaxId = 9'000'000'000'000'000;
constexpr int kMaxName = 1000;
constexpr int kMaxUser = 200;
constexpr int kMaxShownText = 100;
constexpr qint64 kMaxLendDays = 365;
constexpr char kTimeFormat[] = "yyyy-MM-dd HH:mm:ss";

// Reply codes of "buyBorrow", with their messages.
struct Refusal {
    const char* code;
    const char* message;
};
constexpr Refusal kNotOffered{"24", "借阅功能未开启"};
constexpr Refusal kSwitchOff{"29", "请先开启借阅功能"};
constexpr Refusal kBorrowedBefore{"23", "您已经借过这本书了"};
constexpr Refusal kNobodyLends{"22", "当前无可借阅的人"};
constexpr Refusal kAllTaken{"26", "本书已被其他用户抢先借走"};
constexpr Refusal kTooFewPoints{"141", "您的积分不足10积分"};
constexpr Refusal kNotRecorded{"2", "借阅失败"};

// The seeded lender and borrower: account, password, nick name.
struct SeedReader {
    const char* name;
    const char* password;
    const char* nickName;
};
constexpr SeedReader kLender{"lendreader", "lend-1234", "借书给你"};
constexpr SeedReader kBorrower{"borrowreader", "borrow-1234", "爱借书的人"};
constexpr qint64 kSeedLendDays = 7;
constexpr qint64 kSeedBorrowerPoints = 100;

QString text(const char* value) {
    return QString::fromUtf8(value);
}

ApiReply refuse(const Refusal& refusal) {
    return ApiReply::failure(text(refusal.code), text(refusal.message));
}

struct LendSwitch {
    bool offered = true;
    bool lending = false;
};

LendSwitch lendSwitchOf(Store& store, const QString& pin) {
    LendSwitch state;
    const auto rows = store.query(
        QStringLiteral("SELECT offered, lending FROM lend_switches WHERE user_pin = ?"), {pin});
    if (rows && !rows->empty()) {
        state.offered = rows->front().value(QStringLiteral("offered")).toLongLong() != 0;
        state.lending = rows->front().value(QStringLiteral("lending")).toLongLong() != 0;
    }
    return state;
}

// Takes the points and records the loan as one step; false (nothing changed) when either
// fails. `tooFew` tells a balance short of the price apart.
bool chargeAndRecord(Store& store, const SignedInUser& reader, const StoreLends::Lender& lender,
                     qint64 bookId, const QDateTime& now, bool& tooFew) {
    if (!store.exec(QStringLiteral("SAVEPOINT buy_borrow_step"))) {
        return false;
    }
    const StorePoints::Spend spent =
        StorePoints::spend(store, reader.id, StoreLends::kBorrowScore, QString::number(bookId),
                           StorePoints::kindText(StorePoints::kBorrow), StorePoints::kBorrow);
    tooFew = spent == StorePoints::Spend::TooFew;
    const bool done = spent == StorePoints::Spend::Spent &&
                      StoreLends::recordLoan(store, reader.pin, lender, bookId, now);
    if (!done) {
        store.exec(QStringLiteral("ROLLBACK TO buy_borrow_step"));
    }
    store.exec(QStringLiteral("RELEASE buy_borrow_step"));
    return done;
}

ApiReply buyBorrow(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    BodyFields fields(request.body);
    const auto bookId = fields.integer(text("ebookId"), 1, kMaxId);
    fields.text(text("ebookName"), kMaxName, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    Store& store = context.store;
    const SignedInUser& reader = *request.user;
    const LendSwitch own = lendSwitchOf(store, reader.pin);
    if (!own.offered) {
        return refuse(kNotOffered);
    }
    if (!own.lending) {
        return refuse(kSwitchOff);
    }
    if (StoreLends::borrowedBefore(store, reader.pin, *bookId)) {
        return refuse(kBorrowedBefore);
    }
    const QDateTime now = QDateTime::currentDateTime();
    const auto lenders = StoreLends::lenders(store, *bookId, reader.pin, now);
    if (!lenders) {
        return refuse(kNotRecorded);
    }
    if (lenders->empty()) {
        return refuse(kNobodyLends);
    }
    const auto free =
        std::find_if(lenders->begin(), lenders->end(),
                     [](const StoreLends::Lender& lender) { return !lender.lentOut; });
    if (free == lenders->end()) {
        return refuse(kAllTaken);
    }
    bool tooFew = false;
    if (!chargeAndRecord(store, reader, *free, *bookId, now, tooFew)) {
        return refuse(tooFew ? kTooFewPoints : kNotRecorded);
    }
    return ApiReply::ok({{text("currentTime"), now.toString(text(kTimeFormat))},
                         {text("days"), free->days},
                         {text("lendPin"), free->pin}});
}

// The first `kMaxShownText` characters of a field, or "" without one.
QString shownField(const ApiRequest& request, const char* key) {
    return request.fields.value(text(key)).toString().left(kMaxShownText);
}

// GET /m/share.html: who borrowed which book, and where the app is.
ApiReply sharePage(const ApiRequest& request, ServerContext&) {
    const QString nickName = shownField(request, "nickName");
    const QString bookName = shownField(request, "ebookName");
    const QString body =
        QStringLiteral(
            "<h1 id=\"share\">%1 刚刚成功借阅了一本《%2》</h1>"
            "<p id=\"invite\">书友之间互相借书，免费阅读。打开Zozuru，来晚了就可能借光啦！</p>")
            .arg(HtmlPage::escape(nickName), HtmlPage::escape(bookName));
    return HtmlPage::page(text("免费借书"), body);
}

// POST /__test/borrow/lend with "user_name" (made when new), "book_id" and "days" (1-365): that
// reader holds the book as bought and lends it for that many days, lending switch on.
ApiReply lendHook(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto user = fields.text(text("user_name"), kMaxUser);
    const auto bookId = fields.integer(text("book_id"), 1, kMaxId);
    const auto days = fields.integer(text("days"), 1, kMaxLendDays);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    if (!Sessions::findOrAddUser(context.store, *user) ||
        !StoreLends::lend(context.store, *user, *bookId, *days)) {
        return ApiReply::failure(text(replycode::kServerError));
    }
    return ApiReply::ok();
}

std::optional<SignedInUser> seedReader(Store& store, const SeedReader& seed) {
    const auto account = LoginAccounts::add(store, text(seed.name), text(seed.password), QString());
    if (!account) {
        return std::nullopt;
    }
    const auto user = Sessions::findOrAddUser(store, account->pin);
    if (!user || !store
                      .run(QStringLiteral("UPDATE users SET nick_name = ? WHERE id = ?"),
                           {text(seed.nickName), user->id})
                      .has_value()) {
        return std::nullopt;
    }
    return user;
}

// A reader lending the first catalogue book and one who can borrow it.
bool seedLending(ServerContext& context) {
    Store& store = context.store;
    const auto lender = seedReader(store, kLender);
    const auto borrower = seedReader(store, kBorrower);
    if (!lender || !borrower) {
        return false;
    }
    const qint64 book = store.integer(QStringLiteral("SELECT id FROM books ORDER BY id LIMIT 1"));
    if (book > 0 && !StoreLends::lend(store, lender->pin, book, kSeedLendDays)) {
        return false;
    }
    return StorePoints::setBalance(store, borrower->id, kSeedBorrowerPoints) &&
           store
               .run(QStringLiteral("INSERT OR REPLACE INTO lend_switches (user_pin, offered,"
                                   " lending) VALUES (?, 1, 1)"),
                    {borrower->pin})
               .has_value();
}

} // namespace borrowloan

void registerBorrowLoanApi(ApiRegistry& registry) {
    StoreLends::registerTables(registry);
    registry.addSeed(borrowloan::seedLending);
    registry.addSecureFunction({}, QStringLiteral("buyBorrow"), borrowloan::buyBorrow);
    registry.addPage(QStringLiteral("GET"), QStringLiteral("/m/share.html"), borrowloan::sharePage);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/borrow/lend"),
                         borrowloan::lendHook);
}

} // namespace storeserver
