#pragma once
// One review of a book as the store's review list sends it: the reviewer, the stars, the
// body as HTML and, read on first use, the body as plain text.

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>

class BookCommentInfo {
public:
    BookCommentInfo() = default;
    // `initWithDict:`: one element of the reply's "list"; a null counts as missing.
    static std::shared_ptr<BookCommentInfo> initWithDict(const QVariantMap& dict);

    float score() const { return score_; }
    void setScore(float score) { score_ = score; }
    // The body without its markup and with its entities decoded; worked out once.
    const QString& plainContent() const;
    const QString& commentId() const { return commentId_; }
    void setCommentId(const QString& id) { commentId_ = id; }
    const QString& contents() const { return contents_; }
    // Also forgets the plain text worked out from the earlier body.
    void setContents(const QString& contents);
    // The avatar address without its scheme.
    const QString& userHead() const { return userHead_; }
    void setUserHead(const QString& head) { userHead_ = head; }
    const QString& userPin() const { return userPin_; }
    void setUserPin(const QString& pin) { userPin_ = pin; }
    const QDateTime& creationTime() const { return creationTime_; }
    void setCreationTime(const QDateTime& time) { creationTime_ = time; }
    const QString& referenceId() const { return referenceId_; }
    const QString& nickName() const { return nickName_; }
    void setNickName(const QString& name) { nickName_ = name; }
    qint64 userClient() const { return userClient_; }

private:
    float score_ = 0;
    mutable std::optional<QString> plainContent_;
    QString commentId_;
    QString contents_;
    QString userHead_;
    QString userPin_;
    QDateTime creationTime_;
    QString referenceId_;
    QString nickName_;
    qint64 userClient_ = 0;
};
