// Reviews written by readers ("/book_comments"): the signed-in reader's text and stars about an
// e-book or a printed book, served afterwards by "newBookReview" with the store's own reviews.
// Seeds one book with a long list of reviews (45 of the e-book, 3 of the printed edition) so
// the review list pages through both.

#include "tools/store-server/AccountProfiles.h"
#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/ReplyCode.h"
#include "tools/store-server/Store.h"

#include <QtCore/QDateTime>

namespace storeserver {

namespace {

constexpr qint64 kMaxId = 9'000'000'000'000'000;
constexpr int kMaxContent = 2000;
// What a form field may hold before trimming; longer bodies are refused outright.
constexpr int kMaxRawContent = 8000;
constexpr int kMaxLink = 500;
constexpr int kMaxAtUsers = 2000;
constexpr char kTimeFormat[] = "yyyy-MM-ddTHH:mm:ss";
constexpr char kUnknownBook[] = "80";
constexpr char kSeedTitle[] = "红楼梦";
constexpr qint64 kSeedEbookReviews = 45;
constexpr qint64 kSeedPaperReviews = 3;
constexpr qint64 kSeedPaperOffset = 100000;

QString key(const char* latin1) {
    return QString::fromUtf8(latin1);
}

ApiReply badInput() {
    return ApiReply::failure(key(replycode::kParameterError));
}

// The column a review of `id` goes under: the e-book's, else the printed edition's.
std::optional<QString> reviewColumn(Store& store, qint64 id) {
    if (store.integer(QStringLiteral("SELECT COUNT(*) FROM books WHERE id = ?"), {id}) > 0) {
        return QStringLiteral("ebook_id");
    }
    if (store.integer(QStringLiteral("SELECT COUNT(*) FROM paper_books WHERE paper_book_id = ?"),
                      {id}) > 0) {
        return QStringLiteral("paper_book_id");
    }
    return std::nullopt;
}

// POST /book_comments with "book_comment[content]" (1 to 2000 characters once trimmed; stored
// as sent), "book_comment[book_id]" (an e-book or a printed book), and optional
// "book_comment[rating]" (1 to 5), "book_comment[reading_data_url]" and "at_user_ids". A bad
// text or rating answers "1" and stores nothing.
ApiReply addBookComment(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    BodyFields fields(request.fields);
    const auto content = fields.textOrEmpty(key("book_comment[content]"), kMaxRawContent);
    const auto bookId = fields.integer(key("book_comment[book_id]"), 1, kMaxId);
    const auto rating = fields.integer(key("book_comment[rating]"), 1, 5, false);
    fields.textOrEmpty(key("book_comment[reading_data_url]"), kMaxLink, false);
    fields.textOrEmpty(key("at_user_ids"), kMaxAtUsers, false);
    if (!fields.ok()) {
        return badInput();
    }
    const qsizetype length = content->trimmed().size();
    if (length < 1 || length > kMaxContent) {
        return badInput();
    }
    const std::optional<QString> column = reviewColumn(context.store, *bookId);
    if (!column) {
        return ApiReply::failure(key(kUnknownBook));
    }
    const std::optional<AccountProfile> profile =
        AccountProfiles::byUserId(context.store, request.user->id);
    const QString nickname =
        profile && !profile->nickName.isEmpty() ? profile->nickName : request.user->pin;
    const auto id = context.store.run(
        QStringLiteral("INSERT INTO book_reviews (%1, pin, nickname, user_head, score, contents,"
                       " created_at) VALUES (?, ?, ?, '', ?, ?, ?)")
            .arg(*column),
        {*bookId, request.user->pin, nickname, double(rating.value_or(0)),
         content->toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>")),
         QDateTime::currentDateTime().toString(key(kTimeFormat))});
    if (!id) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    return ApiReply::ok({{key("book_comment"), QVariantMap{{key("id"), *id}}}});
}

bool addSeedReviews(Store& store, const QString& column, qint64 id, qint64 wanted,
                    const QString& nickname) {
    const qint64 have = store.integer(
        QStringLiteral("SELECT COUNT(*) FROM book_reviews WHERE %1 = ?").arg(column), {id});
    // Older than the reviews already there, so those stay on the first page.
    const QDateTime oldest = QDateTime::currentDateTime().addDays(-1);
    for (qint64 at = have; at < wanted; ++at) {
        const QString name = QStringLiteral("%1%2").arg(nickname).arg(at + 1);
        // Texts of one to a few lines, so the rows differ in height.
        QString body = QStringLiteral("第%1条书评：").arg(at + 1);
        for (qint64 part = 0; part <= at % 4; ++part) {
            body += QStringLiteral("宝黛之情写得缠绵动人，家族兴衰令人唏嘘。");
        }
        if (!store.run(QStringLiteral("INSERT INTO book_reviews (%1, pin, nickname, user_head,"
                                      " score, contents, created_at)"
                                      " VALUES (?, ?, ?, '', ?, ?, ?)")
                           .arg(column),
                       {id, QStringLiteral("seedreader%1").arg(at + 1), name, double(at % 5 + 1),
                        QStringLiteral("<p>%1</p>").arg(body),
                        oldest.addSecs(-60 * at).toString(key(kTimeFormat))})) {
            return false;
        }
    }
    return true;
}

// At each start, once the catalogue (whose later books other areas add) is complete: 红楼梦 has
// 45 reviews of its e-book and 3 of its printed edition (only what is missing is added).
bool seedLongReviewList(ServerContext& context) {
    Store& store = context.store;
    qint64 id = store.integer(QStringLiteral("SELECT id FROM books WHERE title = ? ORDER BY id"
                                             " LIMIT 1"),
                              {QString::fromUtf8(kSeedTitle)});
    if (id <= 0) {
        id = store.integer(QStringLiteral("SELECT MIN(id) FROM books"));
    }
    if (id <= 0) {
        return true;
    }
    qint64 paperId = store.integer(
        QStringLiteral("SELECT paper_book_id FROM paper_books WHERE ebook_id = ?"), {id});
    if (paperId <= 0) {
        paperId = id + kSeedPaperOffset;
        if (!store.run(QStringLiteral("INSERT INTO paper_books (ebook_id, paper_book_id)"
                                      " VALUES (?, ?)"),
                       {id, paperId})) {
            return false;
        }
    }
    return addSeedReviews(store, QStringLiteral("ebook_id"), id, kSeedEbookReviews,
                          QStringLiteral("书评人")) &&
           addSeedReviews(store, QStringLiteral("paper_book_id"), paperId, kSeedPaperReviews,
                          QStringLiteral("纸书书评人"));
}

} // namespace

void registerBookCommentsApi(ApiRegistry& registry) {
    registry.addStartTask(seedLongReviewList);
    registry.addRoute(QStringLiteral("POST"), QStringLiteral("/book_comments"), addBookComment);
}

} // namespace storeserver
