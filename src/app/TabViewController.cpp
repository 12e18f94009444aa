#include "src/app/TabViewController.h"
#include "src/community/posts/TweetImageBrowser.h"

#include "src/app/CommunityLinkPolicy.h"
#include "src/app/NKNavigationController.h"
#include "src/app/RXRightSlide.h"
#include "src/app/ScreenFactory.h"
#include "src/data/BookModel.h"
#include "src/ui/NaviBarItem.h"

#include "platform/views/Application.h"
#include "platform/views/Control.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"

TabViewController::TabViewController(QObject* parent)
    : WithRXRequestViewController(parent) {}

TabViewController::~TabViewController() = default;

void TabViewController::viewDidLoad() {
    WithRXRequestViewController::viewDidLoad();
    const platform::NavigationController* navigation = navigationController();
    if (navigation && navigation->viewControllers().size() >= 2) {
        navigationItem()->setLeftBarButtonItem(NaviBarItem::backItemWithTarget(
            this, [this](platform::Control* sender, platform::Event*) { onTapBackItem(sender); }));
    }
}

void TabViewController::onTapBackItem(platform::Control* sender) {
    if (sender) {
        sender->setEnabled(false);
    }
    platform::NavigationController* navigation = navigationController();
    if (!navigation || navigation->viewControllers().size() <= 1) {
        return;
    }
    if (auto* dragBack = dynamic_cast<NKNavigationController*>(navigation)) {
        dragBack->backToPreviousWithAnimation();
    } else {
        navigation->popViewControllerAnimated(true);
    }
}

void TabViewController::revealPage(std::unique_ptr<platform::ViewController> page) {
    RXRightSlide::revealSlideVC(*this, page.release());
}

void TabViewController::onDidSelectSingleTweet(const std::shared_ptr<RXTweetInfo>& tweet) {
    revealPage(ScreenFactory::shared().makeDynamicDetailsVC(tweet, false));
}

void TabViewController::onUserBtnPressed(platform::Control* sender,
                                         const std::shared_ptr<RXUser>& user) {
    revealPage(ScreenFactory::shared().makeUserProfileSlideVC(user));
}

void TabViewController::onBookBtnPressed(platform::View* sender,
                                         const std::shared_ptr<BookModel>& book) {
    // An imported document (id 0) has no detail page.
    if (!book || book->bookID() == 0) {
        return;
    }
    revealPage(ScreenFactory::shared().makeBookSlideVC2(book->bookID()));
}

void TabViewController::onTweetImageClicked(RXTweetImageThumbnailDisplayer* displayer,
                                            const std::shared_ptr<RXTweetInfo>& tweet,
                                            QSizeF boxSize) {
    TweetImageBrowser::onTweetImageClicked(this, displayer, tweet, boxSize);
}

void TabViewController::onHyperLinkPressed(const QUrl& url) {
    CommunityLinkPolicy::open(url, [this](const QUrl& page) {
        revealPage(ScreenFactory::shared().makeQEBWebViewController(page, this));
    });
}

void TabViewController::searchBook(const QString& bookName) {
    if (bookName.isEmpty()) {
        return;
    }
    revealPage(ScreenFactory::shared().makeSearchBookToOpenVC(bookName));
}
