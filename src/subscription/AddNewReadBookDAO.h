#pragma once
// Adds one book to card reading on the card service, through the reader's, the device's or
// the team service's add (PersonZestReadDAO::addFunctionId), and tells the owner. The five
// answers 0, 10, 11, 14 and 80 all count as replies: `resultDic` "code" says which. An answer
// 11 carries the card that now covers the book, kept in `cards` as a ReadCardModel of the
// current reader. A failure leaves the error's code and the message "<code's text>
// <reply's message>" in `resultDic`. Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <QtCore/QList>
#include <QtCore/QVariantMap>

#include <memory>

struct ReadCardModel;
class QVHttpRequest;

class AddNewReadBookDAO : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    static constexpr char kBookIdKey[] = "ebook_id";
    static constexpr char kCodeKey[] = "code";
    static constexpr char kMessageKey[] = "message";
    // The answers of an add.
    static constexpr qint64 kAdded = 0;
    static constexpr qint64 kNoRights = 10;
    static constexpr qint64 kAddedWithCard = 11;
    static constexpr qint64 kUnsupportedBook = 14;
    static constexpr qint64 kUnavailable = 80;

    // The card of an answer 11 for the reader `userPin` through `functionId`: type 1 for the
    // team service's add, else 0; expired unless "expire" is 1. Nothing for a reply without
    // a card (neither "cardNO" nor "cardEndTime").
    static std::shared_ptr<ReadCardModel>
    cardOfReply(const QVariant& reply, const QString& functionId, const QString& userPin);

    AddNewReadBookDAO();
    // Cancels the request in flight and detaches from it.
    ~AddNewReadBookDAO() override;

    const QVariantMap& resultDic() const { return resultDic_; }
    // The cards of the answers 11 so far, oldest first (never emptied): the list the base's
    // `dataArr` would hold, kept typed.
    const QList<std::shared_ptr<ReadCardModel>>& cards() const { return cards_; }

    void requestAddZestreadWithBookID(qint64 bookID);

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    std::shared_ptr<QVHttpRequest> request_;
    QVariantMap resultDic_;
    QList<std::shared_ptr<ReadCardModel>> cards_;
};
