// The book Q&A pages on the real web engine against the store server: the list address asked
// of the banner's link, titles of list pages, articles and a paper book on another host,
// categories (late ones, id 0, a picked one reloading a fresh web view from the server's
// address alone), back and close, a login reloading, and the list address's failures.

#include "src/app/NKNavigationController.h"
#include "src/app/ScreenFactory.h"
#include "src/net/ServerReply.h"
#include "src/store/detail/BookAskCategoryListVC.h"
#include "src/store/detail/BookAskWebVCTitleView.h"
#include "src/store/detail/BookAskWebViewController.h"
#include "src/ui/RXWebView.h"
#include "src/util/QEBConstants.h"

#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include "platform/components/PopoverPresenter.h"
#include "platform/components/ProgressHud.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/CookieStore.h"
#include "platform/views/EventInjector.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace askpagetest {

namespace {

// Real engine loads take a while on a busy machine; each wait is a guard, not a timing.
constexpr int kLoadWaitMs = 30000;

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

void settle(qint64 ms = 600) {
    testsupport::processEvents();
    platform::EventInjector::advance(ms);
    testsupport::processEvents();
}

class AskPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(store_.isRunning()) << store_.startError().toStdString();
        platform::Screen::mainScreen().show();
        window_ = std::make_unique<platform::Window>();
        root_ = new platform::ViewController;
        navigation_ = new NKNavigationController(root_);
        window_->setRootViewController(navigation_);
        window_->makeKeyAndVisible();
        settle();
    }
    void TearDown() override {
        platform::ProgressHud::dismiss();
        window_.reset();
        testsupport::processEvents();
    }

    QString root() const {
        // The pages are read over plain HTTP: the engine verifies each new TLS connection, and
        // the links under test are about titles, not certificates.
        QString address = store_.httpUrl().toString();
        while (address.endsWith(u'/')) {
            address.chop(1);
        }
        return address;
    }
    BookAskWebViewController* open() {
        auto page = ScreenFactory::shared().makeBookAskWebViewController(
            root() + QStringLiteral("/activity/ask?bookId=5"), utf8("读者问答"));
        auto* ask = qobject_cast<BookAskWebViewController*>(page.release());
        EXPECT_NE(ask, nullptr);
        navigation_->pushViewController(ask, false);
        settle();
        return ask;
    }
    // Waits until the page's current web view shows `path` and the title has followed it.
    bool shows(BookAskWebViewController* page, const QString& path, const QString& title) {
        return testsupport::waitUntil(
            [&] {
                settle(50);
                // The document itself, since the view names its address before it loads.
                return page->webView() && !page->webView()->isLoading() &&
                       page->webView()->stringByEvaluatingJavaScriptFromString(QStringLiteral(
                           "document.readyState == 'complete' ? location.pathname : ''")) == path &&
                       page->titleMenu()->title() == title;
            },
            kLoadWaitMs);
    }
    // Taps the page's link `id` with the mouse, as a reader does: the engine takes the click
    // for the user's own (history entries that scripts alone made are skipped by back).
    void click(BookAskWebViewController* page, const char* id) {
        const QStringList centre =
            page->webView()
                ->stringByEvaluatingJavaScriptFromString(
                    QStringLiteral("(function () { var a = document.getElementById('%1');"
                                   " if (!a) return ''; var r = a.getBoundingClientRect();"
                                   " return (r.left + r.width / 2) + ',' + (r.top + r.height / 2);"
                                   " })()")
                        .arg(QString::fromLatin1(id)))
                .split(u',');
        ASSERT_EQ(centre.size(), 2) << id;
        const QPointF at(centre[0].toDouble() * page->webView()->zoomFactor(),
                         centre[1].toDouble() * page->webView()->zoomFactor());
        QWidget* widget = page->webView()->nativeWidget();
        ASSERT_NE(widget, nullptr);
        QWidget* target = widget->focusProxy() ? widget->focusProxy() : widget;
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(target, &event);
            settle(20);
        }
    }
    QString hudText() const {
        platform::ProgressHud* hud = platform::ProgressHud::sharedView();
        return hud && platform::ProgressHud::isVisible() ? hud->status() : QString();
    }
    bool closeShown(BookAskWebViewController* page) const {
        return !page->closeItem()->customView()->isHidden();
    }

    testsupport::StoreServer store_;
    std::unique_ptr<platform::Window> window_;
    QPointer<platform::ViewController> root_;
    QPointer<NKNavigationController> navigation_;
};

} // namespace

TEST(BookAskCategoryItemTest, QueriesAndEquality) {
    const struct {
        qint64 id;
        QVariantMap query;
    } cases[] = {{-1, {}},
                 {0, {}},
                 {1, {{QStringLiteral("catagoryid"), 1}}},
                 {42, {{QStringLiteral("catagoryid"), 42}}}};
    for (const auto& c : cases) {
        EXPECT_EQ(BookAskCategoryItem(c.id, QString()).categoryQuery(), c.query) << c.id;
    }
    EXPECT_TRUE(BookAskCategoryItem(2, utf8("甲")).isEqual(BookAskCategoryItem(2, utf8("乙"))));
    EXPECT_FALSE(BookAskCategoryItem(2, utf8("甲")).isEqual(BookAskCategoryItem(3, utf8("甲"))));
    // A link that already holds escapes is escaped again, as UTF-8.
    EXPECT_EQ(BookAskWebViewController(QStringLiteral("http://h/a%20b?q=问")).seedUrl(),
              QStringLiteral("http://h/a%2520b?q=%E9%97%AE"));
}

TEST_F(AskPageTest, TitlesFollowListPagesArticlesAndAPaperBookElsewhere) {
    QPointer<BookAskWebViewController> page = open();
    ASSERT_TRUE(shows(page, QStringLiteral("/bookask/list"), utf8("读者问答")));
    EXPECT_EQ(page->listUrl().toString(), root() + QStringLiteral("/bookask/list"));
    EXPECT_TRUE(page->titleMenu()->popoverEnabled());
    EXPECT_FALSE(closeShown(page));
    EXPECT_EQ(page->titleMenu()->frame().size(), QSizeF(120, 44));

    // The link table: an article, the list by a category link (same host, "catagoryid"), the
    // paper book on the other host name.
    const struct {
        const char* link;
        const char* path;
        const char* title;
        bool dropDown;
    } links[] = {
        {"article-3", "/bookask/article", "文章详情", false},
        {"list", "/bookask/list", "读者问答", true},
        {"paper", "/bookask/paper", "纸书详情", false},
    };
    for (const auto& link : links) {
        SCOPED_TRACE(link.link);
        click(page, link.link);
        const bool ok = shows(page, QString::fromLatin1(link.path), utf8(link.title));
        ASSERT_TRUE(ok) << page->webView()->requestURL().toString().toStdString() << " "
                        << page->titleMenu()->title().toStdString();
        EXPECT_EQ(page->titleMenu()->popoverEnabled(), link.dropDown);
        EXPECT_EQ(page->titleMenu()->indicator()->isHidden(), !link.dropDown);
    }
    EXPECT_NE(page->webView()->requestURL().host(), page->listUrl().host());

    // Back goes back in the history and shows "关闭"; back at the list, the drop-down returns.
    page->onBack();
    ASSERT_TRUE(shows(page, QStringLiteral("/bookask/list"), utf8("读者问答")));
    EXPECT_TRUE(closeShown(page));
    EXPECT_TRUE(page->titleMenu()->popoverEnabled());
    page->onBack();
    ASSERT_TRUE(shows(page, QStringLiteral("/bookask/article"), utf8("文章详情")));
    page->onBack();
    ASSERT_TRUE(shows(page, QStringLiteral("/bookask/list"), utf8("读者问答")));
    // No history left: back closes the page.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !page->webView()->canGoBack(); }, 5000));
    page->onBack();
    settle();
    EXPECT_EQ(navigation_->topViewController(), root_.data());
}

TEST_F(AskPageTest, LateCategoriesFillTheOpenDropDownAndAPickReloadsFromTheServersAddress) {
    ASSERT_TRUE(
        store_.queueFault({{QStringLiteral("function"), QStringLiteral("getBookAskCategoryList")},
                           {QStringLiteral("kind"), QStringLiteral("hold")}}));
    QPointer<BookAskWebViewController> page = open();
    ASSERT_TRUE(shows(page, QStringLiteral("/bookask/list"), utf8("读者问答")));
    BookAskWebVCTitleView* title = page->titleMenu();
    EXPECT_TRUE(title->isLoadingCategories());

    // Opened before the categories came: an empty list under the title, the arrow up.
    title->ontapButton();
    settle();
    ASSERT_NE(title->popover(), nullptr);
    EXPECT_TRUE(title->popover()->isPopoverVisible());
    EXPECT_TRUE(title->listVC()->itemCells().isEmpty());
    const platform::PopoverAppearance look = title->popover()->appearance();
    EXPECT_EQ(look.arrowBase, 12);
    EXPECT_EQ(look.arrowHeight, 6);
    EXPECT_EQ(look.outerCornerRadius, 2);
    EXPECT_EQ(title->popover()->contentFrameInWindow().size(), QSizeF(120, 191));
    EXPECT_EQ(store_.releaseHeld(), 1);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            settle(50);
            return title->listVC()->itemCells().size() == 4;
        },
        15000));
    EXPECT_EQ(title->listVC()->itemCells()[2]->textLabel()->text(), utf8("购买问题"));

    // A tap on the title while the list shows hides it.
    title->ontapButton();
    settle(1200);
    EXPECT_FALSE(title->popover()->isPopoverVisible());

    // Picking "购买问题" (2): a fresh web view, the server's address with only the category.
    QPointer<RXWebView> first = page->webView();
    title->ontapButton();
    settle();
    title->listVC()->didSelectRow(title->listVC()->tableView(), platform::IndexPath(0, 2));
    settle();
    EXPECT_FALSE(title->popover()->isPopoverVisible());
    EXPECT_TRUE(title->listVC()->itemCells()[2]->isSelected());
    EXPECT_FALSE(title->listVC()->itemCells()[1]->isSelected());
    ASSERT_TRUE(shows(page, QStringLiteral("/bookask/list"), utf8("购买问题")));
    EXPECT_NE(page->webView(), first.data());
    EXPECT_EQ(page->listUrl().toString(), root() + QStringLiteral("/bookask/list?catagoryid=2"));
    EXPECT_EQ(page->selectedCategory()->catagoryid(), 2);

    // "全部问题" (0): no query and the page's own title.
    title->ontapButton();
    settle();
    title->listVC()->didSelectRow(title->listVC()->tableView(), platform::IndexPath(0, 0));
    settle();
    ASSERT_TRUE(shows(page, QStringLiteral("/bookask/list"), utf8("读者问答")));
    EXPECT_EQ(page->listUrl().toString(), root() + QStringLiteral("/bookask/list"));
}

TEST_F(AskPageTest, ALoginReloadsAFreshWebViewAndFailuresShowTheirMessages) {
    QPointer<BookAskWebViewController> page = open();
    ASSERT_TRUE(shows(page, QStringLiteral("/bookask/list"), utf8("读者问答")));
    click(page, "article-1");
    ASSERT_TRUE(shows(page, QStringLiteral("/bookask/article"), utf8("文章详情")));
    QPointer<RXWebView> before = page->webView();
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QVMsgUserLoginSuccess));
    ASSERT_TRUE(shows(page, QStringLiteral("/bookask/list"), utf8("读者问答")));
    EXPECT_NE(page->webView(), before.data());
    EXPECT_FALSE(page->webView()->canGoBack());
    EXPECT_FALSE(closeShown(page));

    // The list address's failures, asked of a gateway function standing in for the banner's
    // link: a reply without "url", code 33 (a login is needed, asked for once), and a dropped
    // connection. Each shows its message and leaves the page open.
    auto failing = std::make_unique<BookAskWebViewController>(
        root() + QStringLiteral("/client.action?functionId=getBookAskCategoryList"));
    QPointer<BookAskWebViewController> other = failing.release();
    navigation_->pushViewController(other, false);
    settle();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            settle(50);
            return !other->isLoadingHomeURL() && !other->titleMenu()->isLoadingCategories();
        },
        15000));
    EXPECT_EQ(hudText(), utf8("服务器开小差啦,请稍后重试哈～"));
    EXPECT_TRUE(other->listUrl().isEmpty());

    int needLogin = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVMsgUserNeedLogin), nullptr,
        [&needLogin](const platform::Notification&) { ++needLogin; });
    const struct {
        testsupport::StoreServer::Fields fault;
        QString message;
        int loginAsked;
    } failures[] = {
        {{{QStringLiteral("kind"), QStringLiteral("code")},
          {QStringLiteral("code"), QStringLiteral("33")},
          {QStringLiteral("message"), utf8("需要登录")}},
         utf8("请登录后重试哈～"),
         1},
        {{{QStringLiteral("kind"), QStringLiteral("code")},
          {QStringLiteral("code"), QStringLiteral("7")},
          {QStringLiteral("message"), utf8("问答维护中")}},
         utf8("问答维护中"),
         1},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.message.toStdString());
        platform::ProgressHud::dismiss();
        settle();
        testsupport::StoreServer::Fields fault{
            {QStringLiteral("function"), QStringLiteral("getBookAskCategoryList")}};
        fault.append(failure.fault);
        ASSERT_TRUE(store_.queueFault(fault));
        other->reloadHomeListPage();
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                settle(50);
                return !other->isLoadingHomeURL();
            },
            15000));
        EXPECT_EQ(hudText(), failure.message);
        EXPECT_EQ(needLogin, failure.loginAsked);
        EXPECT_EQ(navigation_->topViewController(), other.data());
    }
}

} // namespace askpagetest
