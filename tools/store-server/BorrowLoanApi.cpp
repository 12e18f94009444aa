// Borrowing a book from another reader, and what a borrow shares.
// "buyBorrow" (secure; needs a user; "ebookId", "ebookName"): the session's reader borrows the
// book from the first reader who lends it now (StoreLenders), for that lender's days. The
// server's own records decide: 24 when borrowing is not offered to the reader, 29 while the
// reader's own lending switch is off, 23 for a book the reader borrowed from someone before,
// 22 when nobody lends it, 26 when every lender's copy is out on loan, 141 with fewer points
// than a borrow costs; otherwise, in one step, the points are taken from the ledger, the loan
// is recorded in the reader's list of loans from readers ("getBuyBorrowEbooks") and the
// lender's copy is out until the loan ends: "currentTime" (the loan's start), "days",
// "lendPin". A step that fails answers 2 and changes nothing.
// GET "/m/share.html" ("nickName", "ebookName"): the mobile site's page a shared borrow links
// to. Seeds "borrowreader" (100 points, lending switch on, so the switch does not stop a
// borrow).

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/HtmlPage.h"
#include "tools/store-server/LoginAccounts.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/StoreLenders.h"
#include "tools/store-server/StorePoints.h"

namespace storeserver {

namespace borrowloan {

constexpr qint64 kMaxId = 9'000'000'000'000'000;
constexpr int kMaxName = 1000;
constexpr int kMaxShownText = 100;
constexpr qint64 kDaySeconds = 86400;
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

// The seeded borrower: account, password, nick name, points.
constexpr char kBorrower[] = "borrowreader";
constexpr char kBorrowerPassword[] = "borrow-1234";
constexpr char kBorrowerNickName[] = "爱借书的人";
constexpr qint64 kBorrowerPoints = 100;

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

// Whether the reader ever borrowed the book from another reader.
bool borrowedBefore(Store& store, const QString& pin, qint64 bookId) {
    return store.integer(QStringLiteral("SELECT COUNT(*) FROM user_buy_borrows"
                                        " WHERE user_pin = ? AND book_id = ?"),
                         {pin, bookId}) > 0;
}

// Whether a copy of the book is lent out now by a reader other than `pin`.
bool copiesOut(Store& store, const QString& pin, qint64 bookId, const QDateTime& now) {
    return store.integer(QStringLiteral("SELECT COUNT(*) FROM lend_offers WHERE book_id = ?"
                                        " AND user_pin != ? AND lent_until > ?"),
                         {bookId, pin, now.toSecsSinceEpoch()}) > 0;
}

// Takes the points, records the loan and marks the lender's copy out, as one step; false
// (nothing changed) when a part fails. `tooFew` tells a balance short of the price apart.
bool chargeAndRecord(Store& store, const SignedInUser& reader, const LendOffer& lender,
                     const QDateTime& now, bool& tooFew) {
    if (!store.exec(QStringLiteral("SAVEPOINT buy_borrow_step"))) {
        return false;
    }
    const QDateTime end = now.addSecs(lender.days * kDaySeconds);
    const StorePoints::Spend spent = StorePoints::spend(
        store, reader.id, StoreLenders::kBorrowScore, QString::number(lender.bookId),
        StorePoints::kindText(StorePoints::kBorrow), StorePoints::kBorrow);
    tooFew = spent == StorePoints::Spend::TooFew;
    const bool done =
        spent == StorePoints::Spend::Spent &&
        store
            .run(QStringLiteral("INSERT INTO user_buy_borrows (user_pin, book_id, start_time,"
                                " end_time) VALUES (?, ?, ?, ?)"),
                 {reader.pin, lender.bookId, now.toString(text(kTimeFormat)),
                  end.toString(text(kTimeFormat))})
            .has_value() &&
        StoreLenders::markLent(store, lender.pin, lender.bookId, end.toSecsSinceEpoch());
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
    if (borrowedBefore(store, reader.pin, *bookId)) {
        return refuse(kBorrowedBefore);
    }
    const QDateTime now = QDateTime::currentDateTime();
    const auto lenders = StoreLenders::availableLenders(store, *bookId, reader.pin);
    if (!lenders) {
        return refuse(kNotRecorded);
    }
    if (lenders->isEmpty()) {
        return refuse(copiesOut(store, reader.pin, *bookId, now) ? kAllTaken : kNobodyLends);
    }
    const LendOffer& lender = lenders->front();
    bool tooFew = false;
    if (!chargeAndRecord(store, reader, lender, now, tooFew)) {
        return refuse(tooFew ? kTooFewPoints : kNotRecorded);
    }
    return ApiReply::ok({{text("currentTime"), now.toString(text(kTimeFormat))},
                         {text("days"), lender.days},
                         {text("lendPin"), lender.pin}});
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

// The borrower, who can borrow from the seeded lender at once.
bool seedBorrower(ServerContext& context) {
    Store& store = context.store;
    const auto account =
        LoginAccounts::add(store, text(kBorrower), text(kBorrowerPassword), QString());
    const auto user = account ? Sessions::findOrAddUser(store, account->pin) : std::nullopt;
    return user &&
           store
               .run(QStringLiteral("UPDATE users SET nick_name = ? WHERE id = ?"),
                    {text(kBorrowerNickName), user->id})
               .has_value() &&
           StorePoints::setBalance(store, user->id, kBorrowerPoints) &&
           store
               .run(QStringLiteral("INSERT OR REPLACE INTO lend_switches (user_pin, offered,"
                                   " lending) VALUES (?, 1, 1)"),
                    {user->pin})
               .has_value();
}

} // namespace borrowloan

void registerBorrowLoanApi(ApiRegistry& registry) {
    registry.addSeed(borrowloan::seedBorrower);
    registry.addSecureFunction({}, QStringLiteral("buyBorrow"), borrowloan::buyBorrow);
    registry.addPage(QStringLiteral("GET"), QStringLiteral("/m/share.html"), borrowloan::sharePage);
}

} // namespace storeserver
