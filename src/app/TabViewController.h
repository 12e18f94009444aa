#pragma once
// The base of the shelf and community tab roots: a back item when pushed, and the targets
// community cells report (posts, users, books, links, book searches) opened as pages, that is
// slid in on a tablet and pushed on a phone.

#include "src/net/WithRXRequestViewController.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>

class BookModel;
class RXTweetInfo;
class RXUser;

namespace platform {
class Control;
}

class TabViewController : public WithRXRequestViewController {
    Q_OBJECT

public:
    explicit TabViewController(QObject* parent = nullptr);
    ~TabViewController() override;

    // Disables the sender and goes back one page (the drag-back controller's animated step
    // when there is one).
    void onTapBackItem(platform::Control* sender);

    // ---- What community cells report ----
    virtual void onDidSelectSingleTweet(const std::shared_ptr<RXTweetInfo>& tweet);
    virtual void onUserBtnPressed(QObject* sender, const std::shared_ptr<RXUser>& user);
    virtual void onBookBtnPressed(QObject* sender, const std::shared_ptr<BookModel>& book);
    // http and https open in the in-app web page; other schemes go to the application when it
    // can open them.
    virtual void onHyperLinkPressed(const QUrl& url);
    // An empty name does nothing.
    virtual void searchBook(const QString& bookName);

protected:
    void viewDidLoad() override;
    // Shows `page` as a page of this screen.
    void revealPage(std::unique_ptr<platform::ViewController> page);
};
