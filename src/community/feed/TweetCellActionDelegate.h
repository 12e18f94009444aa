#pragma once
// What a community post cell asks of the screen showing it: open the post, its author, a book
// named in it, a book search or a link, and like or unlike it. Every operation is optional.

#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>

class BookModel;
class DuoStateButton;
class RXTweetImageThumbnailDisplayer;
class RXTweetInfo;
class RXUser;
class RXUserCell;

namespace platform {
class Button;
class Control;
class View;
} // namespace platform

class TweetCellActionDelegate {
public:
    virtual ~TweetCellActionDelegate() = default;

    // A photo of a post: open the image browser on it, the thumbnails sized for `boxSize`.
    virtual void onTweetImageClicked(RXTweetImageThumbnailDisplayer* displayer,
                                     const std::shared_ptr<RXTweetInfo>& tweet, QSizeF boxSize) {}

    virtual void onDidSelectSingleTweet(const std::shared_ptr<RXTweetInfo>& tweet) {}
    virtual void onUserBtnPressed(platform::Control* sender, const std::shared_ptr<RXUser>& user) {}
    // A 《》 link of a post: the title inside the marks.
    virtual void searchBook(const QString& bookName) {}
    virtual void onBookBtnPressed(platform::View* sender, const std::shared_ptr<BookModel>& book) {}
    virtual void onHyperLinkPressed(const QUrl& url) {}
    virtual void onRecommendBtnPressed(DuoStateButton* button,
                                       const std::shared_ptr<RXTweetInfo>& tweet) {}
    // The follow button of a user row.
    virtual void onFollowBtnPressed(RXUserCell* cell, platform::Button* button) {}
    // The large like button of a post's detail (it knows its post).
    virtual void onRecommendBtnPressed(DuoStateButton* button) {}
};
