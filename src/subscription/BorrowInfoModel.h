#pragma once
// The borrowing state of a book's try-and-borrow page: how many readers lend the book, the
// points a borrow costs, the lender the server offers, the server's time, and the result of
// the last borrow from a reader. Made empty with the page, kept for its life. Main thread.

#include "src/net/NetError.h"

#include <QtCore/QString>

#include <optional>

class BorrowInfoModel {
public:
    qint64 userCount() const { return userCount_; }
    void setUserCount(qint64 count) { userCount_ = count; }
    qint64 needScore() const { return needScore_; }
    void setNeedScore(qint64 score) { needScore_ = score; }
    // The lender's pin; null until a reply names one.
    QString buyBorrowUserPin() const { return buyBorrowUserPin_; }
    void setBuyBorrowUserPin(const QString& pin) { buyBorrowUserPin_ = pin; }
    // The server's time, "yyyy-MM-dd HH:mm:ss"; null until a reply gives it.
    QString currentDate() const { return currentDate_; }
    void setCurrentDate(const QString& date) { currentDate_ = date; }
    bool canBorrow() const { return canBorrow_; }
    void setCanBorrow(bool canBorrow) { canBorrow_ = canBorrow; }
    // The last borrow's result code; 0 until a failure arrives. Setting one ends the pending
    // state.
    qint64 borrowResultType() const { return borrowResultType_; }
    void setBorrowResultType(qint64 type) {
        borrowResultType_ = type;
        borrowResultPending_ = false;
    }
    // A borrow was sent and neither its reply nor its failure has come: no result to show yet.
    bool isBorrowResultPending() const { return borrowResultPending_; }
    // A new borrow: its result is pending, the last one's code and failure are forgotten.
    void markBorrowResultPending() {
        borrowResultType_ = 0;
        borrowError_.reset();
        borrowResultPending_ = true;
    }
    const std::optional<NetError>& borrowError() const { return borrowError_; }
    void setBorrowError(const std::optional<NetError>& error) { borrowError_ = error; }

private:
    qint64 userCount_ = 0;
    qint64 needScore_ = 0;
    QString buyBorrowUserPin_;
    QString currentDate_;
    bool canBorrow_ = false;
    qint64 borrowResultType_ = 0;
    bool borrowResultPending_ = false;
    std::optional<NetError> borrowError_;
};
