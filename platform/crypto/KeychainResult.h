#pragma once
// The outcome of a keychain call: done (with the item's data for a read), no such item, an
// item already there, or a failure of the store itself.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <utility>

namespace platform {

enum class KeychainStatus {
    Ok,
    NotFound,      // no item with that service and account
    AlreadyExists, // add() of an item that is there already
    Failed,        // the store could not be read or written
};

class KeychainResult {
public:
    static KeychainResult ok(QByteArray data = {}) {
        return KeychainResult(KeychainStatus::Ok, std::move(data), {});
    }
    static KeychainResult notFound() { return KeychainResult(KeychainStatus::NotFound, {}, {}); }
    static KeychainResult alreadyExists() {
        return KeychainResult(KeychainStatus::AlreadyExists, {}, {});
    }
    // `reason` names what went wrong with the store; it never carries item data.
    static KeychainResult failed(QString reason) {
        return KeychainResult(KeychainStatus::Failed, {}, std::move(reason));
    }

    KeychainStatus status() const { return status_; }
    bool isOk() const { return status_ == KeychainStatus::Ok; }
    bool isNotFound() const { return status_ == KeychainStatus::NotFound; }
    explicit operator bool() const { return isOk(); }
    // The item's data after a successful read; empty otherwise.
    const QByteArray& data() const { return data_; }
    const QString& errorMessage() const { return error_; }

private:
    KeychainResult(KeychainStatus status, QByteArray data, QString error)
        : status_(status)
        , data_(std::move(data))
        , error_(std::move(error)) {}

    KeychainStatus status_;
    QByteArray data_;
    QString error_;
};

} // namespace platform
