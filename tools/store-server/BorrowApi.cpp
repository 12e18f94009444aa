// Borrowing on the rights service and the reader's lending switch on the gateway.
// "borrowBook" ("ebookId", "pin"; needs a user): the signed-in reader borrows a store book for
// the days the catalogue lends it (book_details.borrow_days); the loan goes into store_loans,
// so the borrowed list and the book's detail show it. The borrower is always the session's
// reader: a "pin" naming anyone else is refused and lends nothing. "buyBorrowStatus" and
// "updateLendStatus" read and write whether the reader lends bought books to other readers; a
// test hook offers or withholds the switch.
// "getLendUserCount" ("ebookId"): how many readers lend the book now (StoreLenders), the points
// a borrow costs, the first lender's pin and the server's time; 22 when nobody lends it. The
// page "/m/borrowRule.html" tells the borrowing rules. Seeds a lender ("lendreader" lends
// 西游记 for 7 days); a test hook lets a reader lend a book for N days.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/HtmlPage.h"
#include "tools/store-server/LoginAccounts.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/StoreLenders.h"
#include "tools/store-server/StoreLoans.h"

#include <QtCore/QDateTime>

namespace storeserver {

namespace {

constexpr int kBorrowMaxText = 200;
constexpr qint64 kBorrowMaxId = 9'000'000'000'000'000;
constexpr qint64 kBorrowDaySeconds = 86400;
constexpr char kBorrowDateFormat[] = "yyyy-MM-dd HH:mm:ss";
constexpr char kRightsService[] = "rights";
// Reply codes of these calls.
constexpr char kNoSuchBook[] = "80";
constexpr char kNotLendable[] = "27";
constexpr char kOtherReader[] = "4";
constexpr char kLendUnchanged[] = "23";
constexpr char kLendNotOffered[] = "24";
constexpr char kNoSuchBookMessage[] = "该图书不存在或者已下柜!";
constexpr char kNotLendableMessage[] = "该书暂不支持借阅";
constexpr char kOtherReaderMessage[] = "只能为自己借阅";
constexpr char kLendUnchangedMessage[] = "借阅开关已是该状态";
constexpr char kLendNotOfferedMessage[] = "借阅功能暂未向您开放";
constexpr char kLendCountNoLender[] = "22";
constexpr char kLendCountNoLenderMessage[] = "当前无可借阅的人";
constexpr qint64 kLendOfferMaxDays = 3650;
constexpr char kBorrowRulePath[] = "/m/borrowRule.html";
constexpr char kBorrowRuleTitle[] = "借阅规则";
// The seeded lender and the book it lends.
constexpr char kSeededLender[] = "lendreader";
constexpr char kSeededLenderPassword[] = "lend-1234";
constexpr qint64 kSeededLentBook = 5;
constexpr qint64 kSeededLentDays = 7;
// Requests ask with "1" to lend and "0" to stop, as replies say "1" while the reader lends.
constexpr char kLendOnRequest[] = "1";
constexpr char kLendOffRequest[] = "0";

QString borrowText(const char* text) {
    return QString::fromUtf8(text);
}

// The days the store lends the book for: 0 when it does not lend it, -1 when the catalogue
// lacks the book or withdrew it.
qint64 lendDays(Store& store, qint64 bookId) {
    const auto rows =
        store.query(QStringLiteral("SELECT COALESCE(book_details.borrow_days, 0) AS days,"
                                   " COALESCE(book_details.withdrawn, 0) AS withdrawn FROM books"
                                   " LEFT JOIN book_details ON book_details.book_id = books.id"
                                   " WHERE books.id = ?"),
                    {bookId});
    if (!rows || rows->empty() || rows->front().value(QStringLiteral("withdrawn")).toLongLong()) {
        return -1;
    }
    return rows->front().value(QStringLiteral("days")).toLongLong();
}

// "borrowBook": "state" 1 (the reader now borrows the book), "userBorrowEndTime", and the
// loan's "borrowId", "days", "ebookId" and "yn". A loan still running is answered as it is.
ApiReply borrowBook(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    BodyFields fields(request.body);
    const auto bookId = fields.integer(borrowText("ebookId"), 1, kBorrowMaxId);
    const auto pin = fields.text(borrowText("pin"), kBorrowMaxText, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const QString reader = request.user->pin;
    if (pin && *pin != reader) {
        return ApiReply::failure(borrowText(kOtherReader), borrowText(kOtherReaderMessage));
    }
    const qint64 days = lendDays(context.store, *bookId);
    if (days < 0) {
        return ApiReply::failure(borrowText(kNoSuchBook), borrowText(kNoSuchBookMessage));
    }
    if (days == 0) {
        return ApiReply::failure(borrowText(kNotLendable), borrowText(kNotLendableMessage));
    }
    const QString loanQuery = QStringLiteral(
        "SELECT ends_in, days, position FROM store_loans WHERE user_pin = ? AND book_id = ?");
    auto loans = context.store.query(loanQuery, {reader, *bookId});
    if (!loans) {
        return ApiReply::failure(borrowText(replycode::kServerError));
    }
    if (loans->empty() || loans->front().value(QStringLiteral("ends_in")).toLongLong() <= 0) {
        StoreLoan loan;
        loan.pin = reader;
        loan.bookId = *bookId;
        loan.endsIn = days * kBorrowDaySeconds;
        if (!lendFromStore(context.store, loan)) {
            return ApiReply::failure(borrowText(replycode::kServerError));
        }
        loans = context.store.query(loanQuery, {reader, *bookId});
        if (!loans || loans->empty()) {
            return ApiReply::failure(borrowText(replycode::kServerError));
        }
    }
    const QVariantMap& row = loans->front();
    const QDateTime end =
        QDateTime::currentDateTime().addSecs(row.value(QStringLiteral("ends_in")).toLongLong());
    return ApiReply::ok(
        {{borrowText("state"), 1},
         {borrowText("userBorrowEndTime"), end.toString(borrowText(kBorrowDateFormat))},
         {borrowText("borrowId"), row.value(QStringLiteral("position"))},
         {borrowText("days"), row.value(QStringLiteral("days"))},
         {borrowText("ebookId"), *bookId},
         {borrowText("yn"), 1}});
}

struct LendSwitch {
    bool offered = true;
    bool lending = false;
};

std::optional<LendSwitch> lendSwitchOf(Store& store, const QString& pin) {
    const auto rows = store.query(
        QStringLiteral("SELECT offered, lending FROM lend_switches WHERE user_pin = ?"), {pin});
    if (!rows) {
        return std::nullopt;
    }
    LendSwitch state;
    if (!rows->empty()) {
        state.offered = rows->front().value(QStringLiteral("offered")).toLongLong() != 0;
        state.lending = rows->front().value(QStringLiteral("lending")).toLongLong() != 0;
    }
    return state;
}

bool storeLendSwitch(Store& store, const QString& pin, const LendSwitch& state) {
    return store
        .run(QStringLiteral("INSERT OR REPLACE INTO lend_switches (user_pin, offered, lending)"
                            " VALUES (?, ?, ?)"),
             {pin, state.offered ? 1 : 0, state.lending ? 1 : 0})
        .has_value();
}

QString lendStatusText(bool lending) {
    return QString::number(lending ? 1 : 0);
}

// "buyBorrowStatus" (needs a user): "status" (the switch is offered to the reader) and
// "lendStatus".
ApiReply buyBorrowStatus(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    const auto state = lendSwitchOf(context.store, request.user->pin);
    if (!state) {
        return ApiReply::failure(borrowText(replycode::kServerError));
    }
    return ApiReply::ok({{borrowText("status"), state->offered},
                         {borrowText("lendStatus"), lendStatusText(state->lending)}});
}

// "updateLendStatus" ("lendStatus" "1" to lend, "0" to stop, as the status reads; needs a
// user): the new "lendStatus"; 23 with the current one when nothing changes, 24 when the switch
// is not offered to the reader.
ApiReply updateLendStatus(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    BodyFields fields(request.body);
    const auto asked = fields.text(borrowText("lendStatus"), 1);
    if (!fields.ok() ||
        (*asked != borrowText(kLendOnRequest) && *asked != borrowText(kLendOffRequest))) {
        return ApiReply::parameterError();
    }
    auto state = lendSwitchOf(context.store, request.user->pin);
    if (!state) {
        return ApiReply::failure(borrowText(replycode::kServerError));
    }
    if (!state->offered) {
        return ApiReply::failure(borrowText(kLendNotOffered), borrowText(kLendNotOfferedMessage));
    }
    const bool lending = *asked == borrowText(kLendOnRequest);
    if (lending == state->lending) {
        ApiReply reply =
            ApiReply::failure(borrowText(kLendUnchanged), borrowText(kLendUnchangedMessage));
        reply.fields.insert(borrowText("lendStatus"), lendStatusText(state->lending));
        return reply;
    }
    state->lending = lending;
    if (!storeLendSwitch(context.store, request.user->pin, *state)) {
        return ApiReply::failure(borrowText(replycode::kServerError));
    }
    return ApiReply::ok({{borrowText("lendStatus"), lendStatusText(lending)}});
}

// POST /__test/borrow/lend-switch with "user_name", "offered" and "lending" (0 or 1).
ApiReply setLendSwitch(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto user = fields.text(borrowText("user_name"), kBorrowMaxText);
    const auto offered = fields.integer(borrowText("offered"), 0, 1);
    const auto lending = fields.integer(borrowText("lending"), 0, 1);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    return storeLendSwitch(context.store, *user, {*offered != 0, *lending != 0})
               ? ApiReply::ok()
               : ApiReply::failure(borrowText(replycode::kServerError));
}

// "getLendUserCount" ("ebookId"; a user or not): "count" of the readers who lend the book now,
// other than the caller; "score", the points a borrow costs; "lendPin", the first of them;
// "currentTime". 22 when nobody lends it.
ApiReply lendUserCount(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.body);
    const auto bookId = fields.integer(borrowText("ebookId"), 1, kBorrowMaxId);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const auto lenders = StoreLenders::availableLenders(
        context.store, *bookId, request.user ? request.user->pin : QString());
    if (!lenders) {
        return ApiReply::failure(borrowText(replycode::kServerError));
    }
    if (lenders->isEmpty()) {
        return ApiReply::failure(borrowText(kLendCountNoLender),
                                 borrowText(kLendCountNoLenderMessage));
    }
    return ApiReply::ok({{borrowText("count"), qint64(lenders->size())},
                         {borrowText("score"), StoreLenders::kBorrowScore},
                         {borrowText("lendPin"), lenders->front().pin},
                         {borrowText("currentTime"),
                          QDateTime::currentDateTime().toString(borrowText(kBorrowDateFormat))}});
}

// "/m/borrowRule.html": the borrowing rules.
ApiReply borrowRulePage(const ApiRequest&, ServerContext&) {
    const QString items[] = {
        QStringLiteral("书友购买的电子书开启借阅后，其他书友可以向其借阅。"),
        QStringLiteral("每次借阅将扣除%1积分，积分不足时不能借阅。")
            .arg(StoreLenders::kBorrowScore),
        QStringLiteral("每本书只能借阅一次，借阅期限由借出的书友设定，到期后自动归还。"),
        QStringLiteral("借出的书在借阅期间不能再借给其他书友。"),
        QStringLiteral("在设置中打开借阅开关后，您购买的书也可以借给其他书友。"),
    };
    QString list;
    for (const QString& item : items) {
        list += QStringLiteral("<li>") + HtmlPage::escape(item) + QStringLiteral("</li>");
    }
    return HtmlPage::page(borrowText(kBorrowRuleTitle),
                          QStringLiteral("<h1>") + HtmlPage::escape(borrowText(kBorrowRuleTitle)) +
                              QStringLiteral("</h1><ol id=\"rules\">") + list +
                              QStringLiteral("</ol>"));
}

// POST /__test/borrow/lend-offer with "user_name", "book_id" and "days" (1 to 3650): the reader
// holds the book bought, lends it for that many days, and the lending switch is on.
ApiReply lendOfferHook(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto user = fields.text(borrowText("user_name"), kBorrowMaxText);
    const auto bookId = fields.integer(borrowText("book_id"), 1, kBorrowMaxId);
    const auto days = fields.integer(borrowText("days"), 1, kLendOfferMaxDays);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    return StoreLenders::offerToLend(context.store, *user, *bookId, *days)
               ? ApiReply::ok()
               : ApiReply::failure(borrowText(replycode::kServerError));
}

// The seeded lender lends 西游记 (id 5).
bool seedBorrowLender(ServerContext& context) {
    Store& store = context.store;
    const auto made = LoginAccounts::add(store, borrowText(kSeededLender),
                                         borrowText(kSeededLenderPassword), QString());
    if (!made || !Sessions::findOrAddUser(store, made->pin)) {
        return false;
    }
    // The catalogue's books beyond the first four arrive after the seeds: the offer names the
    // book by id.
    return StoreLenders::offerToLend(store, made->pin, kSeededLentBook, kSeededLentDays);
}

} // namespace

void registerBorrowApi(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS lend_switches ("
                                     " user_pin TEXT PRIMARY KEY, offered INTEGER NOT NULL,"
                                     " lending INTEGER NOT NULL)"));
    registry.addTable(StoreLenders::tableSql());
    registry.addFunction(borrowText(kRightsService), QStringLiteral("borrowBook"), borrowBook);
    registry.addFunction({}, QStringLiteral("buyBorrowStatus"), buyBorrowStatus);
    registry.addFunction({}, QStringLiteral("updateLendStatus"), updateLendStatus);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/borrow/lend-switch"),
                         setLendSwitch);
    registry.addFunction({}, QStringLiteral("getLendUserCount"), lendUserCount);
    registry.addPage(QStringLiteral("GET"), borrowText(kBorrowRulePath), borrowRulePage);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/borrow/lend-offer"),
                         lendOfferHook);
    registry.addSeed(seedBorrowLender);
}

} // namespace storeserver
