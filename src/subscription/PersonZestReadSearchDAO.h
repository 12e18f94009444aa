#pragma once
// The card-read books whose title or author holds a text, from the same lists as
// PersonZestReadDAO and paged the same way, asked by GET with the text as "bookNameOrAuthor".
// Every failure is reported: {"errorCode": 1} when the connection failed, else nothing more.
// Main thread.

#include "src/subscription/PersonZestReadDAO.h"

#include <QtCore/QString>

#include <optional>

class PersonZestReadSearchDAO : public PersonZestReadDAO {
public:
    static constexpr char kSearchKey[] = "bookNameOrAuthor";
    static constexpr char kErrorCodeKey[] = "errorCode";

    const std::optional<QString>& searchKey() const { return searchKey_; }
    void setSearchKey(const QString& key) { searchKey_ = key; }

protected:
    QVariantMap pageParameters() const override;
    QString requestMethod() const override;
    std::optional<QVariantMap> failureInfo(const NetError& errorMsg) const override;

private:
    std::optional<QString> searchKey_;
};
