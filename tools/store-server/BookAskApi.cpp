// The book Q&A area: the address of its list page (answered to a POST on the banner's link
// "/activity/ask", as {"url"}), its categories ("getBookAskCategoryList"), the list page
// (filtered by "catagoryid"), the articles, and a paper book's page that the list links on
// another host name of this server (127.0.0.1 and localhost name each other).

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/HtmlPage.h"

#include <QtCore/QJsonDocument>

namespace storeserver {

namespace {

constexpr char kAskPath[] = "/activity/ask";
constexpr char kListPath[] = "/bookask/list";
constexpr char kArticlePath[] = "/bookask/article";
constexpr char kPaperPath[] = "/bookask/paper";
constexpr char kAskCategoryKey[] = "catagoryid";
constexpr char kAskListTitle[] = "读者问答";
constexpr char kAskPaperTitle[] = "纸书：红楼梦";
constexpr char kAskNoArticles[] = "暂无问答";
constexpr char kAskNoArticle[] = "问答不存在";

struct AskCategory {
    qint64 id;
    const char* name;
};

// Id 0 stands for every question.
constexpr AskCategory kAskCategories[] = {
    {0, "全部问题"}, {1, "借阅问题"}, {2, "购买问题"}, {3, "阅读问题"}};

struct AskArticle {
    qint64 id;
    qint64 category;
    const char* title;
    const char* askText;
};

constexpr AskArticle kAskArticles[] = {
    {1, 1, "怎样借阅图书？", "在图书详情页点“借阅”，借到的书在书架的借阅列表里。"},
    {2, 1, "借阅到期后怎么办？", "到期的图书不能再打开，可以再次借阅或购买。"},
    {3, 2, "购买后在哪里找到图书？", "买到的图书在书架的已购列表里，下载后即可阅读。"},
    {4, 3, "怎样调整字号？", "阅读时点屏幕中间，在设置里拖动字号。"},
    {5, 3, "夜间模式在哪里？", "阅读时点屏幕中间，点月亮图标切换夜间模式。"},
};

QString askText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QString askKey(const char* name) {
    return QString::fromLatin1(name);
}

// The same server under the other loopback name: a host the pages do not share.
QString askOtherOrigin(const ApiRequest& request) {
    const QString host = QString::fromLatin1(request.host);
    const qsizetype colon = host.lastIndexOf(u':');
    const QString name = colon < 0 ? host : host.left(colon);
    const QString port = colon < 0 ? QString() : host.mid(colon);
    const QString other = name == u"localhost" ? QStringLiteral("127.0.0.1") : askKey("localhost");
    return request.scheme + QStringLiteral("://") + other + port;
}

// POST on the banner's link: {"code": "0", "url": the list page}.
ApiReply askListAddress(const ApiRequest& request, ServerContext&) {
    const QVariantMap reply{{askKey("code"), askKey("0")},
                            {askKey("message"), QString()},
                            {askKey("url"), QString(request.origin() + askKey(kListPath))}};
    return ApiReply::raw(QJsonDocument::fromVariant(reply).toJson(QJsonDocument::Compact),
                         "application/json; charset=utf-8");
}

// "getBookAskCategoryList" (no parameters): "categoriesdata", [{"catagoryid", "catagoryname"}].
ApiReply askCategoryList(const ApiRequest&, ServerContext&) {
    QVariantList categories;
    for (const AskCategory& category : kAskCategories) {
        categories.append(QVariantMap{{askKey(kAskCategoryKey), category.id},
                                      {askKey("catagoryname"), askText(category.name)}});
    }
    return ApiReply::ok({{askKey("categoriesdata"), categories}});
}

// GET with an optional "catagoryid": the category links, the questions of the category (all
// of them without one or for 0) and the paper book on the other host.
ApiReply askListPage(const ApiRequest& request, ServerContext&) {
    bool numeric = false;
    const QString asked = request.fields.value(askKey(kAskCategoryKey)).toString();
    const qint64 category = asked.isEmpty() ? 0 : asked.toLongLong(&numeric);
    QString body = QStringLiteral("<p id=\"categories\">");
    for (const AskCategory& each : kAskCategories) {
        body += QStringLiteral("<a class=\"category\" href=\"%1?%2=%3\">%4</a> ")
                    .arg(askKey(kListPath), askKey(kAskCategoryKey))
                    .arg(each.id)
                    .arg(HtmlPage::escape(askText(each.name)));
    }
    body += QStringLiteral("</p><ul id=\"articles\">");
    int shown = 0;
    for (const AskArticle& article : kAskArticles) {
        if (category <= 0 || article.category == category) {
            body += QStringLiteral("<li><a id=\"article-%1\" href=\"%2?id=%1\">%3</a></li>")
                        .arg(article.id)
                        .arg(askKey(kArticlePath), HtmlPage::escape(askText(article.title)));
            ++shown;
        }
    }
    body += QStringLiteral("</ul>");
    if (shown == 0 || (!asked.isEmpty() && !numeric)) {
        body += QStringLiteral("<p>%1</p>").arg(askText(kAskNoArticles));
    }
    body += QStringLiteral("<p><a id=\"paper\" href=\"%1%2?id=6\">%3</a></p>")
                .arg(askOtherOrigin(request), askKey(kPaperPath),
                     HtmlPage::escape(askText(kAskPaperTitle)));
    return HtmlPage::page(askText(kAskListTitle), body);
}

// GET with "id": one question and its answer, with a link back to the list.
ApiReply askArticlePage(const ApiRequest& request, ServerContext&) {
    const qint64 id = request.fields.value(askKey("id")).toString().toLongLong();
    for (const AskArticle& article : kAskArticles) {
        if (article.id == id) {
            return HtmlPage::page(
                askText(article.title),
                QStringLiteral("<h1>%1</h1><p>%2</p><p><a id=\"list\" href=\"%3\">%4</a></p>")
                    .arg(HtmlPage::escape(askText(article.title)),
                         HtmlPage::escape(askText(article.askText)), askKey(kListPath),
                         askText(kAskListTitle)));
        }
    }
    return HtmlPage::message(askText(kAskNoArticle), askText(kAskNoArticle), 404);
}

// GET: the paper book's page.
ApiReply askPaperPage(const ApiRequest&, ServerContext&) {
    return HtmlPage::page(
        askText(kAskPaperTitle),
        QStringLiteral("<h1>%1</h1>").arg(HtmlPage::escape(askText(kAskPaperTitle))));
}

} // namespace

void registerBookAskApi(ApiRegistry& registry) {
    const QString get = QStringLiteral("GET");
    registry.addPage(QStringLiteral("POST"), askKey(kAskPath), askListAddress);
    registry.addFunction({}, QStringLiteral("getBookAskCategoryList"), askCategoryList);
    registry.addPage(get, askKey(kListPath), askListPage);
    registry.addPage(get, askKey(kArticlePath), askArticlePage);
    registry.addPage(get, askKey(kPaperPath), askPaperPage);
}

} // namespace storeserver
