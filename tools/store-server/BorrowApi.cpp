// Borrowing on the rights service and the reader's lending switch on the gateway.
// "borrowBook" ("ebookId", "pin"; needs a user): the signed-in reader borrows a store book for
// the days the catalogue lends it (book_details.borrow_days); the loan goes into store_loans,
// so the borrowed list and the book's detail show it. The borrower is always the session's
// reader: a "pin" naming anyone else is refused and lends nothing. "buyBorrowStatus" and
// "updateLendStatus" read and write whether the reader lends bought books to other readers; a
// test hook offers or withholds the switch.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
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
// Requests ask with "0" to lend and "1" to stop; replies say "1" while the reader lends.
constexpr char kLendOnRequest[] = "0";
constexpr char kLendOffRequest[] = "1";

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

// "updateLendStatus" ("lendStatus" "0" to lend, "1" to stop; needs a user): the new
// "lendStatus"; 23 with the current one when nothing changes, 24 when the switch is not
// offered to the reader.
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
}

} // namespace storeserver
