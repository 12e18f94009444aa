#pragma once
// The content of a book-set store module: the list header, its books, and for a special-price
// offer the server's time and the offer's end (milliseconds since 1970).

#include "src/store/BSBasicObject.h"

class BSBooksInfo;

class BSBookSet : public BSBasicObject {
public:
    static constexpr char kSpecialPriceType[] = "specialPrice";

    // From a whole "getModuleChildInfo" reply; never rejects.
    static std::shared_ptr<BSBookSet> initWithDic(const QVariantMap& dic);

    // Set by the module of a special-price offer when it takes the set.
    bool specialPrices() const { return specialPrices_; }
    void setSpecialPrices(bool special) { specialPrices_ = special; }
    // Null when the reply had no "moduleBookChild".
    const std::shared_ptr<BSBooksInfo>& booksInfo() const { return booksInfo_; }
    void setBooksInfo(std::shared_ptr<BSBooksInfo> info) { booksInfo_ = std::move(info); }
    const Books& books() const { return books_; }
    void setBooks(const Books& books) { books_ = books; }
    qint64 amount() const { return amount_; }
    void setAmount(qint64 amount) { amount_ = amount; }
    double currentTime() const { return currentTime_; }
    void setCurrentTime(double milliseconds) { currentTime_ = milliseconds; }
    double endTime() const { return endTime_; }
    void setEndTime(double milliseconds) { endTime_ = milliseconds; }

    // The parameters of the set's more-books list ("getBookRelate"): "fid" the list's id,
    // "ftype" "2", "relationType" "1", and "type" "specialPrice" for a special-price set.
    QVariantMap bookReleteParams() const;

private:
    bool specialPrices_ = false;
    std::shared_ptr<BSBooksInfo> booksInfo_;
    Books books_;
    qint64 amount_ = 0;
    double currentTime_ = 0;
    double endTime_ = 0;
};
