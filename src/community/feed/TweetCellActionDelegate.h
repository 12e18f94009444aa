#pragma once
// What a community post cell asks of the screen showing it: open the post, its author, a book
// named in it, a book search or a link, and like or unlike it. Every operation is optional.

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>

class BookModel;
class DuoStateButton;
class RXTweetInfo;
class RXUser;

namespace platform {
class Control;
}

class TweetCellActionDelegate {
public:
    virtual ~TweetCellActionDelegate() = default;

    virtual void onDidSelectSingleTweet(const std::shared_ptr<RXTweetInfo>& tweet) {}
    virtual void onUserBtnPressed(platform::Control* sender, const std::shared_ptr<RXUser>& user) {}
    // A 《》 link of a post: the title inside the marks.
    virtual void searchBook(const QString& bookName) {}
    virtual void onBookBtnPressed(platform::Control* sender,
                                  const std::shared_ptr<BookModel>& book) {}
    virtual void onHyperLinkPressed(const QUrl& url) {}
    virtual void onRecommendBtnPressed(DuoStateButton* button,
                                       const std::shared_ptr<RXTweetInfo>& tweet) {}
};
