#pragma once
// The receipts of the in-app purchase provider: what one transaction was (its id, the first
// purchase it stands for, the product, the store account that paid, when), signed with the
// provider's own Ed25519 key. The key is made at the server's first start in its data folder
// (readable by the owner only) and read again on every later one. A receipt is opaque bytes
// to the app; the servers that credit or grant on it take it Base64-encoded and trust only
// what its signature covers.

#include "tools/store-server/ServerContext.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace storeserver {

class ApiRegistry;

struct ProviderReceipt {
    QString transactionId;         // the provider's transaction id
    QString originalTransactionId; // == transactionId for a first purchase; the first purchase's id
                                   // for a restore
    QString productId;
    QString storeAccount;   // the layer's store account that paid
    qint64 purchasedAt = 0; // unix seconds

    bool operator==(const ProviderReceipt&) const = default;
};

class ProviderReceipts {
public:
    // The key file in the data folder.
    static constexpr char kKeyFile[] = "provider-ed25519-key.pem";
    // The longest Base64 text and the longest id a receipt is read with.
    static constexpr qsizetype kMaxBase64 = 4096;
    static constexpr qsizetype kMaxIdLength = 128;

    // Makes the key at the first start and loads it on every start.
    static void registerKeyTask(ApiRegistry& registry);

    // Signs with the provider's own key (made at the server's first start, file 0600 in its data
    // dir). Empty when the key cannot be had or the receipt has an empty or overlong field.
    static QByteArray issue(ServerContext& context,
                            const ProviderReceipt& receipt); // opaque bytes (not Base64)
    // The receipt sent Base64-encoded by the app: nothing for malformed Base64, a wrong signature
    // or bad contents.
    static std::optional<ProviderReceipt> verifyBase64(ServerContext& context,
                                                       const QByteArray& base64);
    // The same for the receipt's bytes.
    static std::optional<ProviderReceipt> verify(ServerContext& context, const QByteArray& receipt);
};

} // namespace storeserver
