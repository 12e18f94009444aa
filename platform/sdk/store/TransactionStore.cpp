/*
 * Builds PaymentTransaction objects, changes their state and converts them to and from the JSON of
 * the queue's file. Provider reports enter through fromProvider and saved entries through
 * fromVariant; both use create and withOriginal, and toVariant is the way back out for save. The
 * parsing helpers return no value for malformed input, but an empty or invalid one for a permitted
 * absence. Nothing is cached or locked here, and a state change reaches the disk only when the
 * caller passes the contents to save.
 */
#include "platform/sdk/store/TransactionStore.h"

#include "platform/core/Json.h"
#include "platform/core/Paths.h"
#include "platform/core/StoredFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace platform::store {

namespace {

constexpr char kFolder[] = "StoreKit";
constexpr char kFileName[] = "PaymentQueue.json";
constexpr char kUnreadableSuffix[] = ".unreadable";
constexpr int kVersion = 1;
constexpr qsizetype kMaxText = 256;
constexpr qsizetype kMaxReceiptBase64 = 16384;

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// A text of at most kMaxText characters under `name`, or nothing.
std::optional<QString> text(const QVariantMap& object, const char* name, bool required) {
    const QVariant value = object.value(key(name));
    if (!value.isValid() || Json::isNull(value)) {
        // JSON null is treated like a missing key: malformed if required, otherwise an empty
        // string. A present but empty string passes even when required, so callers test isEmpty
        // themselves.
        return required ? std::nullopt : std::optional<QString>(QString());
    }
    if (value.typeId() != QMetaType::QString || value.toString().size() > kMaxText) {
        return std::nullopt;
    }
    return value.toString();
}

// A date in whole seconds since 1970 under `name`; an invalid date when absent; nothing when
// it is not a number of seconds.
std::optional<QDateTime> date(const QVariantMap& object, const char* name) {
    const QVariant value = object.value(key(name));
    if (!value.isValid() || Json::isNull(value)) {
        return QDateTime();
    }
    // Only integer types pass; a quoted number or one held as a double is malformed.
    if (value.typeId() != QMetaType::LongLong && value.typeId() != QMetaType::Int) {
        return std::nullopt;
    }
    const qint64 seconds = value.toLongLong();
    // The upper bound is 2^40 = 1,099,511,627,776, which also catches present-day times in
    // milliseconds: 1,700,000,000 passes, 1,700,000,000,000 does not.
    if (seconds <= 0 || seconds > (qint64(1) << 40)) {
        return std::nullopt;
    }
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// Receipt bytes from Base64; empty when absent; nothing when malformed.
std::optional<QByteArray> receipt(const QVariantMap& object) {
    const QVariant value = object.value(key("receipt"));
    if (!value.isValid() || Json::isNull(value)) {
        return QByteArray();
    }
    // 16384 Base64 characters decode to at most 12288 bytes; the length is checked before any
    // decoding.
    if (value.typeId() != QMetaType::QString || value.toString().size() > kMaxReceiptBase64) {
        return std::nullopt;
    }
    // Without the abort flag Qt skips invalid characters, and a damaged receipt would decode to
    // different bytes.
    auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    return *decoded;
}

// An invalid date leaves the key out, which date() reads back as an invalid date. Fractions of a
// second are not kept.
void putDate(QVariantMap& object, const char* name, const QDateTime& value) {
    if (value.isValid()) {
        object.insert(key(name), value.toSecsSinceEpoch());
    }
}

} // namespace

QString TransactionStore::path() {
    return QDir(Paths::library()).filePath(key(kFolder) + u'/' + key(kFileName));
}

TransactionStore::Contents TransactionStore::load() {
    Contents contents;
    const QString file = path();
    // A missing file is the normal first start and returns before the handling of unreadable
    // files.
    if (!QFileInfo::exists(file)) {
        return contents;
    }
    StorageError error;
    const auto bytes = StoredFile::read(file, &error);
    // Without bytes the result is a default one; readable then turns false on bytes alone, before
    // ok() is asked.
    const auto parsed = bytes ? Json::parseObject(*bytes) : JsonResult<QVariantMap>{};
    // A missing version reads as 0 and fails like any number other than 1.
    bool readable =
        bytes && parsed.ok() && parsed.value.value(key("version")).toLongLong() == kVersion;
    const QVariantList transactions = parsed.value.value(key("transactions")).toList();
    const QVariantList finishes = parsed.value.value(key("pendingFinishes")).toList();
    // The counts are checked before any entry is parsed; exactly 1000 still passes.
    readable = readable && transactions.size() <= kMaxEntries && finishes.size() <= kMaxEntries;
    // One bad entry ends the loop and makes the whole file unreadable. An element that is not an
    // object becomes an empty map, which fromVariant refuses for lack of "local".
    for (qsizetype i = 0; readable && i < transactions.size(); ++i) {
        const auto transaction = fromVariant(transactions.at(i).toMap());
        readable = transaction.has_value();
        if (transaction) {
            contents.transactions.append(*transaction);
        }
    }
    for (qsizetype i = 0; readable && i < finishes.size(); ++i) {
        const QVariant id = finishes.at(i);
        readable = id.typeId() == QMetaType::QString && !id.toString().isEmpty() &&
                   id.toString().size() <= kMaxText;
        contents.pendingFinishes.append(id.toString());
    }
    if (!readable) {
        // Kept for a person to look at; never overwritten by the next save.
        const QString aside = file + key(kUnreadableSuffix);
        // QFile::rename does not replace an existing file, so an earlier copy set aside has to go
        // first.
        QFile::remove(aside);
        QFile::rename(file, aside);
        // Entries already read are dropped as well, so the caller does not get part of a queue.
        return {};
    }
    return contents;
}

// Replaces the file's whole contents: an entry the caller leaves out is gone after a successful
// save. False means that serializing, making the folder or writing failed.
bool TransactionStore::save(const Contents& contents) {
    QVariantList transactions;
    for (const TransactionPtr& transaction : contents.transactions) {
        transactions.append(toVariant(*transaction));
    }
    const QVariantMap object{{key("version"), kVersion},
                             {key("transactions"), transactions},
                             {key("pendingFinishes"), contents.pendingFinishes}};
    const auto bytes = Json::serialize(object);
    const QString file = path();
    if (!bytes.ok() || !Paths::ensureDirectory(QFileInfo(file).absolutePath())) {
        return false;
    }
    return StoredFile::writeAtomically(bytes.value, file, nullptr);
}

// The quantity becomes 1 whatever the payment says; toVariant stores none, and fromVariant also
// rebuilds with 1. The state stays at its default, Purchasing, until changed.
TransactionPtr TransactionStore::create(const Payment& payment, const QString& localId) {
    auto transaction = std::make_shared<PaymentTransaction>();
    transaction->payment_ = payment;
    transaction->payment_.quantity = 1;
    transaction->localId_ = localId;
    return transaction;
}

std::optional<TransactionPtr> TransactionStore::fromProvider(const QVariantMap& object,
                                                             PaymentTransaction::State state,
                                                             const QString& localId) {
    const auto identifier = text(object, "id", true);
    const auto product = text(object, "product", true);
    const auto when = date(object, "date");
    const auto bytes = receipt(object);
    // An absent date or receipt is accepted, but a malformed one refuses the whole object.
    if (!identifier || identifier->isEmpty() || !product || product->isEmpty() || !when || !bytes) {
        return std::nullopt;
    }
    TransactionPtr transaction = create(Payment{*product, 1}, localId);
    setPurchased(*transaction, *identifier, *when, *bytes);
    // Must follow setPurchased, which sets the state to Purchased and would otherwise overwrite a
    // Restored passed in.
    transaction->state_ = state;
    return withOriginal(transaction, object) ? std::optional(transaction) : std::nullopt;
}

bool TransactionStore::withOriginal(const TransactionPtr& transaction, const QVariantMap& object) {
    const QVariant value = object.value(key("original"));
    if (!value.isValid() || Json::isNull(value)) {
        return true;
    }
    const QVariantMap original = value.toMap();
    const auto firstId = text(original, "id", true);
    const auto firstDate = date(original, "date");
    // An original without a date is accepted, with an invalid date; one without an id makes the
    // caller refuse the entire transaction.
    if (value.typeId() != QMetaType::QVariantMap || !firstId || firstId->isEmpty() || !firstDate) {
        return false;
    }
    // The earlier purchase takes its product from the new transaction and has no receipt or local
    // id. toVariant therefore needs to store only its id and date.
    auto earlier = std::make_shared<PaymentTransaction>();
    earlier->payment_ = transaction->payment_;
    earlier->identifier_ = *firstId;
    earlier->date_ = *firstDate;
    earlier->state_ = PaymentTransaction::State::Purchased;
    transaction->original_ = earlier;
    return true;
}

void TransactionStore::setPurchased(PaymentTransaction& transaction, const QString& identifier,
                                    const QDateTime& date, const QByteArray& receipt) {
    transaction.identifier_ = identifier;
    transaction.date_ = date;
    transaction.receipt_ = receipt;
    // Clears the error of an earlier failure, keeping the rule that only a failed transaction has
    // one.
    transaction.error_.reset();
    transaction.state_ = PaymentTransaction::State::Purchased;
}

// Identifier, date and receipt stay as they were; only the error and the state change.
void TransactionStore::setFailed(PaymentTransaction& transaction, const PaymentError& error) {
    transaction.error_ = error;
    transaction.state_ = PaymentTransaction::State::Failed;
}

void TransactionStore::setDeferred(PaymentTransaction& transaction) {
    transaction.state_ = PaymentTransaction::State::Deferred;
}

// Optional values are written only when present, matching what fromVariant takes as absent. The
// state is stored as its number, Restored as 3 for example, so renumbering State would change the
// meaning of saved files.
QVariantMap TransactionStore::toVariant(const PaymentTransaction& transaction) {
    QVariantMap object{{key("local"), transaction.localId_},
                       {key("state"), int(transaction.state_)},
                       {key("product"), transaction.payment_.productIdentifier}};
    if (!transaction.identifier_.isEmpty()) {
        object.insert(key("id"), transaction.identifier_);
    }
    putDate(object, "date", transaction.date_);
    if (transaction.error_) {
        object.insert(key("error"),
                      QVariantMap{{key("code"), transaction.error_->code},
                                  {key("message"), transaction.error_->localizedDescription}});
    }
    if (!transaction.receipt_.isEmpty()) {
        object.insert(key("receipt"), QString::fromLatin1(transaction.receipt_.toBase64()));
    }
    if (transaction.original_) {
        QVariantMap original{{key("id"), transaction.original_->identifier_}};
        putDate(original, "date", transaction.original_->date_);
        object.insert(key("original"), original);
    }
    return object;
}

std::optional<TransactionPtr> TransactionStore::fromVariant(const QVariantMap& object) {
    const auto localId = text(object, "local", true);
    const auto product = text(object, "product", true);
    // Not required, because a transaction can be saved before the provider has given it an id.
    const auto identifier = text(object, "id", false);
    const auto when = date(object, "date");
    const auto bytes = receipt(object);
    // A missing state becomes -1 and fails the range check below, which accepts 0 to 4. That check
    // has to come before the cast to State.
    const qint64 state = object.value(key("state"), -1).toLongLong();
    if (!localId || localId->isEmpty() || !product || product->isEmpty() || !identifier || !when ||
        !bytes || state < int(PaymentTransaction::State::Purchasing) ||
        state > int(PaymentTransaction::State::Deferred)) {
        return std::nullopt;
    }
    TransactionPtr transaction = create(Payment{*product, 1}, *localId);
    // The fields are set one by one because setPurchased would also clear the error and force the
    // state to Purchased.
    transaction->identifier_ = *identifier;
    transaction->date_ = *when;
    transaction->receipt_ = *bytes;
    transaction->state_ = PaymentTransaction::State(state);
    if (object.contains(key("error"))) {
        const QVariantMap error = object.value(key("error")).toMap();
        const auto message = text(error, "message", false);
        if (!message) {
            return std::nullopt;
        }
        transaction->error_ = PaymentError{int(error.value(key("code")).toLongLong()), *message};
    }
    return withOriginal(transaction, object) ? std::optional(transaction) : std::nullopt;
}

} // namespace platform::store
