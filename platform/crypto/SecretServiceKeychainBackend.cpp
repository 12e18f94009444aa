/*
 * Stores keychain items in the desktop's Secret Service with libsecret's blocking calls. Each
 * operation takes the object's mutex, turns service and account into UTF-8 attributes that
 * identify the item, makes its calls and maps libsecret's answer or GError to a KeychainResult.
 * add() and update() look the item up first, because storing alone does not tell new from
 * replaced. probe() needs no object and tells whether the service answers at all. Without
 * libsecret the same methods exist, but the item operations report failure.
 */
#include "platform/crypto/SecretServiceKeychainBackend.h"

#if ZOZURU_HAVE_LIBSECRET
#include <gio/gio.h>
#include <libsecret/secret.h>

#include <memory>
#endif

namespace platform {

#if ZOZURU_HAVE_LIBSECRET

namespace {

// How long the probe waits for the service (and its start on demand) to answer.
constexpr int kProbeTimeoutMs = 2000;
const char kContentType[] = "application/octet-stream";

// Look-ups match the schema name as well as the two attributes, so changing either makes items
// already stored impossible to find. The null entry ends the attribute list.
const SecretSchema& schema() {
    static const SecretSchema schema = {
        "org.zozuru.Keychain",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return schema;
}

// unique_ptr does not call its deleter on null, so this and the deleters below need no null check
// of their own.
struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct ValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

struct GFree {
    void operator()(gchar* text) const { g_free(text); }
};

struct VariantUnref {
    void operator()(GVariant* variant) const { g_variant_unref(variant); }
};

// A null `error` is allowed here, for a call that fails without setting one.
KeychainResult failure(const char* what, const ErrorPtr& error) {
    return KeychainResult::failed(QString::fromUtf8(what) + QStringLiteral(": ") +
                                  QString::fromUtf8(error ? error->message : "unknown error"));
}

// The attribute values of one item, kept alive for the duration of a call.
struct Attributes {
    Attributes(const QString& service, const QString& account)
        : service(service.toUtf8())
        , account(account.toUtf8()) {}
    const QByteArray service;
    const QByteArray account;
};

// The item's value, nothing when there is none, or a failure.
KeychainResult lookup(const Attributes& item) {
    // GLib wants the error pointer null before a call; ErrorPtr takes it over right after, so each
    // return path frees it.
    GError* rawError = nullptr;
    // The binary call, because item data may contain zero bytes; the final null ends the attribute
    // list.
    const ValuePtr value(secret_password_lookup_binary_sync(
        &schema(), nullptr, &rawError, "service", item.service.constData(), "account",
        item.account.constData(), nullptr));
    const ErrorPtr error(rawError);
    // Tested before `value`: libsecret returns null both for a missing item and for a failure.
    if (error) {
        return failure("Secret Service look-up failed", error);
    }
    if (!value) {
        return KeychainResult::notFound();
    }
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    // The bytes belong to `value`, which is released on return, so they are copied out.
    return KeychainResult::ok(QByteArray(bytes, static_cast<qsizetype>(length)));
}

// Replaces an item that has the same attributes, so the caller must first have looked up whether
// one exists.
KeychainResult store(const Attributes& item, const QString& service, const QString& account,
                     const QByteArray& data) {
    const ValuePtr value(secret_value_new(data.constData(), data.size(), kContentType));
    // The label shows in keyring managers; it names the item, never its data.
    const QByteArray label = QStringLiteral("zozuru: %1 (%2)").arg(account, service).toUtf8();
    GError* rawError = nullptr;
    const gboolean stored = secret_password_store_binary_sync(
        &schema(), SECRET_COLLECTION_DEFAULT, label.constData(), value.get(), nullptr, &rawError,
        "service", item.service.constData(), "account", item.account.constData(), nullptr);
    const ErrorPtr error(rawError);
    if (!stored || error) {
        return failure("Secret Service store failed", error);
    }
    return KeychainResult::ok();
}

} // namespace

bool SecretServiceKeychainBackend::isBuiltIn() {
    return true;
}

bool SecretServiceKeychainBackend::probe() {
    // Without this variable GLib would look for a bus, or start one, by itself.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        return false;
    }
    // GLib ends the process when its shared bus connection closes unless told otherwise, and
    // libsecret uses that connection for every call.
    GError* rawError = nullptr;
    // GLib hands out one connection object to all callers; releasing it here drops our reference
    // and does not close it.
    const std::unique_ptr<GDBusConnection, ObjectUnref> shared(
        g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &rawError));
    ErrorPtr error(rawError);
    if (!shared || error) {
        return false;
    }
    g_dbus_connection_set_exit_on_close(shared.get(), FALSE);

    // The question goes over a connection of its own to the bus the environment names now: the
    // shared connection outlives its bus while anything (libsecret's service object) holds it,
    // so it may still point at a bus that has gone away.
    rawError = nullptr;
    const std::unique_ptr<gchar, GFree> address(
        g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &rawError));
    error.reset(rawError);
    if (!address || error) {
        return false;
    }
    rawError = nullptr;
    // As a message bus client this connection says Hello on opening, which the bus requires before
    // other calls.
    const std::unique_ptr<GDBusConnection, ObjectUnref> bus(g_dbus_connection_new_for_address_sync(
        address.get(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &rawError));
    error.reset(rawError);
    if (!bus || error) {
        return false;
    }
    rawError = nullptr;
    // Ping is part of the standard Peer interface, so it needs no keyring to be unlocked.
    // Auto-start is left on, so a service that is not yet running counts if it comes up within the
    // timeout.
    const std::unique_ptr<GVariant, VariantUnref> reply(g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.secrets", "/org/freedesktop/secrets",
        "org.freedesktop.DBus.Peer", "Ping", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE,
        kProbeTimeoutMs, nullptr, &rawError));
    error.reset(rawError);
    // Nobody else uses this connection, so it can be closed; the result does not matter once the
    // reply is in.
    g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
    return reply && !error;
}

// The lock is held from look-up to store, so two threads adding the same item through this object
// cannot both succeed.
KeychainResult SecretServiceKeychainBackend::add(const QString& service, const QString& account,
                                                 const QByteArray& data) {
    const std::lock_guard guard(mutex_);
    const Attributes item(service, account);
    const KeychainResult existing = lookup(item);
    if (existing.isOk()) {
        return KeychainResult::alreadyExists();
    }
    // A failed look-up ends the call: storing now could replace an item that was not seen.
    if (!existing.isNotFound()) {
        return existing;
    }
    return store(item, service, account, data);
}

KeychainResult SecretServiceKeychainBackend::update(const QString& service, const QString& account,
                                                    const QByteArray& data) {
    const std::lock_guard guard(mutex_);
    const Attributes item(service, account);
    const KeychainResult existing = lookup(item);
    if (!existing.isOk()) {
        return existing;
    }
    // Storing under the same attributes replaces the item's secret.
    return store(item, service, account, data);
}

KeychainResult SecretServiceKeychainBackend::read(const QString& service, const QString& account) {
    const std::lock_guard guard(mutex_);
    return lookup(Attributes(service, account));
}

KeychainResult SecretServiceKeychainBackend::remove(const QString& service,
                                                    const QString& account) {
    const std::lock_guard guard(mutex_);
    const Attributes item(service, account);
    GError* rawError = nullptr;
    const gboolean removed = secret_password_clear_sync(&schema(), nullptr, &rawError, "service",
                                                        item.service.constData(), "account",
                                                        item.account.constData(), nullptr);
    const ErrorPtr error(rawError);
    // A false result means either that nothing matched or that the call failed, so the error
    // decides first.
    if (error) {
        return failure("Secret Service delete failed", error);
    }
    return removed ? KeychainResult::ok() : KeychainResult::notFound();
}

#else // built without libsecret

namespace {
// Keychain::makeDefaultBackend() does not choose this class in such a build; a caller that makes
// one directly gets this failure.
KeychainResult unavailable() {
    return KeychainResult::failed(QStringLiteral("built without Secret Service support"));
}
} // namespace

bool SecretServiceKeychainBackend::isBuiltIn() {
    return false;
}
bool SecretServiceKeychainBackend::probe() {
    return false;
}

KeychainResult SecretServiceKeychainBackend::add(const QString&, const QString&,
                                                 const QByteArray&) {
    return unavailable();
}
KeychainResult SecretServiceKeychainBackend::update(const QString&, const QString&,
                                                    const QByteArray&) {
    return unavailable();
}
KeychainResult SecretServiceKeychainBackend::read(const QString&, const QString&) {
    return unavailable();
}
KeychainResult SecretServiceKeychainBackend::remove(const QString&, const QString&) {
    return unavailable();
}

#endif

} // namespace platform
