// Screenshot entries of the book detail page's side pages: the book information rows, the
// summary in its web view, the same author's books from the store server, and a campaign page
// of the store server with its links.

#include "src/data/BookModel.h"
#include "src/store/BannerActivityDAO.h"
#include "src/store/SearchAuthorBooksDao.h"
#include "src/store/detail/AuthorMoreBooksVC.h"
#include "src/store/detail/BannerActivityVC.h"
#include "src/store/detail/BookInfoDetailsVC.h"
#include "src/store/detail/BookSummaryVC.h"
#include "src/ui/RXWebView.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/WebPageDrawn.h"
#include "tools/screenshot/entries/StoreStage.h"

#include "platform/views/NavigationController.h"
#include "platform/views/Screen.h"

namespace detailsidepagesentry {

namespace {

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Both web pages, the summary and the campaign page, pass this one limit to waitUntilTextDrawn.
constexpr int kDrawWaitMs = 20000;

// The model is filled in memory, so there is no loading state to poll. The page gets a fixed 200
// ms of event processing instead.
QImage detailInfo() {
    screenshot::StoreStage stage;
    auto book = std::make_shared<BookModel>();
    book->setTitle(
        utf8("呐喊（一部收录了十四篇短篇小说的集子，其中包括《狂人日记》《孔乙己》《阿Q正传》）"));
    book->setAuthor(utf8("鲁迅"));
    book->setPublisher(utf8("人民文学出版社"));
    book->setPublishTime(QStringLiteral("1973-03"));
    book->setIsbn(QStringLiteral("9787020000000"));
    book->setSize(2.5);
    book->setEdition(utf8("第1版"));
    stage.showPushed(new BookInfoDetailsVC(book));
    screenshot::StoreStage::processEventsFor(200);
    return stage.snapshot();
}

QImage detailSummary() {
    screenshot::StoreStage stage;
    // The sample text covers the awkward input: an empty paragraph, a line holding nothing but
    // spaces, a bold tag, and a script that would change the document's title to "x" if it ran.
    auto* page = new BookSummaryVC(
        utf8("《呐喊》是鲁迅的第一部短篇小说集，收录作者1918年至1922年所作小说十四篇。\n\n"
             "小说集真实地描绘了从辛亥革命到五四运动时期的社会生活，揭示了种种深层次的社会矛盾。\n"
             "<b>书中的标记照原样显示</b>，<script>document.title='x'</script>脚本从不运行。\n"
             "   \n"
             "作品对中国现代文学的发展产生了深远的影响。"),
        utf8("内容简介"));
    stage.showPushed(page);
    // Waits in two steps, because a height above zero shows that the page was measured, not that
    // its text is on screen.
    screenshot::StoreStage::processEventsUntil([&] { return page->webHeight() > 0; });
    screenshot::waitUntilTextDrawn(page->webView(), kDrawWaitMs);
    return stage.snapshot();
}

QImage detailAuthorList() {
    screenshot::StoreStage stage;
    // The string has a full-width space and a trailing 著. It goes through authorNames for the
    // search, while the page title keeps it unchanged.
    const QString author = utf8("鲁迅\u3000著");
    auto* page = new AuthorMoreBooksVC(SearchAuthorBooksDao::authorNames(author), {});
    page->setTitle(author);
    stage.showPushed(page);
    // Both conditions are needed. Before the request starts nothing is loading either, so the
    // loading flag alone could end the wait at once. An empty result does not satisfy the
    // condition.
    screenshot::StoreStage::processEventsUntil([&] {
        return !page->dataArray().isEmpty() && !page->searchAuthorBooksDao()->loadingData();
    });
    // Rows can be present before their covers, so the pictures are waited for last.
    screenshot::StoreStage::waitForPictures();
    return stage.snapshot();
}

QImage detailActivity() {
    screenshot::StoreStage stage;
    auto* page =
        new BannerActivityVC(platform::TableView::Style::Plain, BannerActivityDAO::kTypeOneClickBuy,
                             BannerActivityDAO::kOneClickBuySource);
    stage.showPushed(page);
    // webView() is tested before it is used, as it may still be null on early passes. The request
    // URL must be set too, since a page that has not begun to load also reports that it is not
    // loading.
    screenshot::StoreStage::processEventsUntil([&] {
        return !page->addressToLoad().isEmpty() && page->webView() &&
               !page->webView()->requestURL().isEmpty() && !page->isPageLoading() &&
               !page->webView()->isHidden();
    });
    screenshot::waitUntilTextDrawn(page->webView(), kDrawWaitMs);
    return stage.snapshot();
}

// The constant exists so that the call runs during static initialisation. Only the function
// pointers are handed over there, so no page is built at that point.
const bool kDetailSideRegistered = screenshot::addInBothEditions(
    {{"detail-info",
      "The book information page: title and author, then publisher, time, ISBN, size and edition",
      detailInfo},
     {"detail-summary",
      "The summary page: paragraphs of the server's text in a web view with scripts off (its "
      "markup shown, its script not run)",
      detailSummary},
     {"detail-author-list", "More books by the same author, from the store server's search",
      detailAuthorList},
     {"detail-activity",
      "The one-click campaign page of the store server, with the links of the app's scheme",
      detailActivity}});

} // namespace

} // namespace detailsidepagesentry
