#pragma once
// What the reply composer hands back when its owner sends the text itself (the timeline lists
// and the post detail page): the post's guid, the trimmed text, the comment answered (below 1:
// none), the repost type (0 comment, 1 comment shared to the community, 2 forward shared, 3
// forward), the quoted text and the users mentioned.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <memory>
#include <vector>

class RXUser;

class ReplyCommentDelegate {
public:
    virtual ~ReplyCommentDelegate() = default;
    virtual void commentTweet(const QString& guid, const QString& commentContent,
                              qint64 replyCommentID, qint32 repostType,
                              const QString& originalContent,
                              const std::vector<std::shared_ptr<RXUser>>& atUsers) = 0;
};
