#pragma once
// The base of the shelf and community tab roots: a back item when pushed, and the targets
// community cells report (posts, users, books, links, book searches) opened as pages, that is
// slid in on a tablet and pushed on a phone.

#include "src/community/feed/TweetCellActionDelegate.h"
#include "src/net/WithRXRequestViewController.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>

class BookModel;
class RXTweetInfo;
class RXUser;

namespace platform {
class Control;
class View;
} // namespace platform

class TabViewController : public WithRXRequestViewController, public TweetCellActionDelegate {
    Q_OBJECT

public:
    explicit TabViewController(QObject* parent = nullptr);
    ~TabViewController() override;

    // Disables the sender and goes back one page (the drag-back controller's animated step
    // when there is one).
    void onTapBackItem(platform::Control* sender);

    // ---- What community cells report ----
    void onDidSelectSingleTweet(const std::shared_ptr<RXTweetInfo>& tweet) override;
    void onUserBtnPressed(platform::Control* sender, const std::shared_ptr<RXUser>& user) override;
    // A book without an id (an imported document) has no detail page.
    void onBookBtnPressed(platform::View* sender, const std::shared_ptr<BookModel>& book) override;
    // As CommunityLinkPolicy says: web addresses in the in-app page, mail after a dialog.
    void onHyperLinkPressed(const QUrl& url) override;
    // Opens the post's photos full screen from the tapped one.
    void onTweetImageClicked(RXTweetImageThumbnailDisplayer* displayer,
                             const std::shared_ptr<RXTweetInfo>& tweet, QSizeF boxSize) override;
    // An empty name does nothing.
    void searchBook(const QString& bookName) override;

protected:
    void viewDidLoad() override;
    // Reveals `page`: slid in on a tablet, pushed on a phone.
    void revealPage(std::unique_ptr<platform::ViewController> page);
};
