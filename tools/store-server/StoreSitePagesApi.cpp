// The store's mobile web site and its campaign pages: a store e-book's page
// ("/m/ebook/<id>.html") and a printed edition's product page ("/m/product/<id>.html"), the
// campaign page of each kind ("/activity/page?type=sendbook" or "oneClickBuy") with links of
// the app's scheme for every action the campaign page may ask of the app, and a page on another
// host name of this server ("/activity/elsewhere", reached as "localhost" from "127.0.0.1" and
// the other way round) that holds the same kind of links, which the app must refuse.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/HtmlPage.h"
#include "tools/store-server/Hundredths.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/StoreBooks.h"
#include "tools/store-server/StoreCampaigns.h"

#include <QtCore/QRegularExpression>

namespace storeserver {

namespace {

constexpr char kEbookPrefix[] = "/m/ebook/";
constexpr char kProductPrefix[] = "/m/product/";
constexpr char kElsewherePath[] = "/activity/elsewhere";
constexpr char kAppScheme[] = "zurozad.oruzoza://";
constexpr char kNotFoundTitle[] = "页面不存在";
constexpr char kNotFound[] = "没有这本书";
constexpr char kElsewhereTitle[] = "站外页面";
constexpr char kSignedInAs[] = "已登录：";
constexpr char kVisitor[] = "未登录";
constexpr char kLoopback[] = "127.0.0.1";
constexpr char kLocalhost[] = "localhost";
constexpr int kMaxIdDigits = 16;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The id of a page path "<prefix><digits>.html"; none for anything else.
std::optional<qint64> pageId(const QString& path, const char* prefix) {
    static const QRegularExpression name(QStringLiteral("^(\\d{1,%1})\\.html$").arg(kMaxIdDigits));
    const auto match = name.match(path.mid(qsizetype(qstrlen(prefix))));
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 id = match.captured(1).toLongLong(&ok);
    return ok && id > 0 ? std::optional<qint64>(id) : std::nullopt;
}

ApiReply notFound() {
    return HtmlPage::message(text(kNotFoundTitle), text(kNotFound), 404);
}

QString price(const QVariant& hundredths) {
    return QString::number(Hundredths::toAmount(hundredths.toLongLong()), 'f', 2);
}

QString paragraph(const QString& id, const QString& value) {
    return QStringLiteral("<p id=\"%1\">%2</p>").arg(id, HtmlPage::escape(value));
}

QString link(const QString& id, const QString& href, const QString& label) {
    return QStringLiteral("<p><a id=\"%1\" href=\"%2\">%3</a></p>")
        .arg(id, HtmlPage::escape(href), HtmlPage::escape(label));
}

QString whoOpens(const ApiRequest& request) {
    return request.user ? text(kSignedInAs) + request.user->pin : text(kVisitor);
}

// "/m/ebook/<id>.html": the store e-book's title, author, price and summary.
ApiReply ebookPage(const ApiRequest& request, ServerContext& context) {
    const auto id = pageId(request.path, kEbookPrefix);
    const auto row = id ? StoreBooks::bookRow(context.store, *id) : std::nullopt;
    if (!row) {
        return notFound();
    }
    const QString title = row->value(QStringLiteral("title")).toString();
    return HtmlPage::page(
        title,
        paragraph(QStringLiteral("author"), row->value(QStringLiteral("author")).toString()) +
            paragraph(QStringLiteral("price"), price(row->value(QStringLiteral("price")))) +
            paragraph(QStringLiteral("summary"), row->value(QStringLiteral("summary")).toString()));
}

// "/m/product/<id>.html": the printed edition's title, ISBN and price, and who is buying.
ApiReply productPage(const ApiRequest& request, ServerContext& context) {
    const auto id = pageId(request.path, kProductPrefix);
    if (!id) {
        return notFound();
    }
    const auto rows = context.store.query(
        QStringLiteral("SELECT b.title, b.author, p.isbn, p.price FROM paper_books p"
                       " JOIN books b ON b.id = p.ebook_id WHERE p.paper_book_id = ?"),
        {*id});
    if (!rows || rows->empty()) {
        return notFound();
    }
    const QVariantMap& row = rows->front();
    const QString title = row.value(QStringLiteral("title")).toString();
    return HtmlPage::page(
        title,
        paragraph(QStringLiteral("author"), row.value(QStringLiteral("author")).toString()) +
            paragraph(QStringLiteral("isbn"), row.value(QStringLiteral("isbn")).toString()) +
            paragraph(QStringLiteral("price"), price(row.value(QStringLiteral("price")))) +
            paragraph(QStringLiteral("user"), whoOpens(request)));
}

// The same server under its other loopback name: a host the app does not know as the store's.
QString otherOrigin(const ApiRequest& request) {
    QString host = QString::fromLatin1(request.host);
    if (host.startsWith(QLatin1String(kLoopback))) {
        host.replace(0, qsizetype(qstrlen(kLoopback)), text(kLocalhost));
    } else if (host.startsWith(QLatin1String(kLocalhost))) {
        host.replace(0, qsizetype(qstrlen(kLocalhost)), text(kLoopback));
    }
    return request.scheme + QStringLiteral("://") + host;
}

// The first two priced books of the catalogue, by id.
QList<qint64> pricedBooks(Store& store) {
    QList<qint64> ids;
    const auto rows =
        store.query(QStringLiteral("SELECT id FROM books WHERE price > 0 ORDER BY id LIMIT 2"));
    for (const QVariantMap& row : rows.value_or(std::vector<QVariantMap>{})) {
        ids.append(row.value(QStringLiteral("id")).toLongLong());
    }
    return ids;
}

// The app's links a campaign page offers.
QString appLinks(Store& store) {
    const QString app = text(kAppScheme);
    const QList<qint64> books = pricedBooks(store);
    QStringList ids;
    for (qint64 id : books) {
        ids << QString::number(id);
    }
    const qint64 detail = books.isEmpty() ? 1 : books.first();
    return link(QStringLiteral("store"), app + QStringLiteral("comeToBookStore"),
                QStringLiteral("回到书城")) +
           link(QStringLiteral("shelf"), app + QStringLiteral("comeToBookShelfAlreadyBought"),
                QStringLiteral("已购图书")) +
           link(QStringLiteral("praise"),
                app + QStringLiteral("highPraise?&bookIds=%1").arg(detail),
                QStringLiteral("好评赠书")) +
           link(QStringLiteral("buy"),
                app + QStringLiteral("oneClickBuy?bookIds=%1&t=1").arg(ids.join(u',')),
                QStringLiteral("一键购买")) +
           link(QStringLiteral("buy-login"), app + QStringLiteral("oneClickBuy?t=1"),
                QStringLiteral("登录后购买")) +
           link(QStringLiteral("detail"),
                app + QStringLiteral("openBookDetail?bookId=%1").arg(detail),
                QStringLiteral("图书详情"));
}

// "/activity/page?type=<kind>": the campaign's title, who opens it, the app's links and a link
// to a page on another host.
ApiReply campaignPage(const ApiRequest& request, ServerContext& context) {
    const QString kind = request.fields.value(QStringLiteral("type")).toString();
    const QString title = StoreCampaigns::title(kind);
    return HtmlPage::page(title, paragraph(QStringLiteral("user"), whoOpens(request)) +
                                     appLinks(context.store) +
                                     link(QStringLiteral("elsewhere"),
                                          otherOrigin(request) + QLatin1String(kElsewherePath),
                                          QStringLiteral("站外活动")));
}

// "/activity/elsewhere": a page that is not the store's, with the app's links all the same.
ApiReply elsewherePage(const ApiRequest&, ServerContext& context) {
    return HtmlPage::page(text(kElsewhereTitle), appLinks(context.store));
}

} // namespace

void registerStoreSitePagesApi(ApiRegistry& registry) {
    const QString get = QStringLiteral("GET");
    registry.addPageBelow(QString::fromLatin1(kEbookPrefix), ebookPage);
    registry.addPageBelow(QString::fromLatin1(kProductPrefix), productPage);
    registry.addPage(get, QString::fromLatin1(StoreCampaigns::kPagePath), campaignPage);
    registry.addPage(get, QString::fromLatin1(kElsewherePath), elsewherePage);
}

} // namespace storeserver
