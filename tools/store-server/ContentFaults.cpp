/*
 * Keeps a mutex-guarded queue of faults, each with the number of uses it has left. A request takes
 * the first entry whose conditions all fit, in the order added; entries that do not fit stay
 * queued for later ones. One name table serves both directions between kinds and text.
 */
#include "tools/store-server/ContentFaults.h"

#include <array>
#include <utility>

namespace storeserver {

namespace {

const std::array<std::pair<ContentFaultKind, const char*>, 9> kKindNames{{
    {ContentFaultKind::WrongRange, "wrong_range"},
    {ContentFaultKind::UnknownTotal, "unknown_total"},
    {ContentFaultKind::NoContentRange, "no_content_range"},
    {ContentFaultKind::IgnoreRange, "ignore_range"},
    {ContentFaultKind::Drop, "drop"},
    {ContentFaultKind::Stall, "stall"},
    {ContentFaultKind::NotFound, "not_found"},
    {ContentFaultKind::ServerError, "server_error"},
    {ContentFaultKind::Redirect, "redirect"},
}};

} // namespace

std::optional<ContentFaultKind> ContentFault::kindNamed(const QString& name) {
    for (const auto& [kind, text] : kKindNames) {
        if (name == QLatin1String(text)) {
            return kind;
        }
    }
    return std::nullopt;
}

QString ContentFault::kindName() const {
    for (const auto& [known, text] : kKindNames) {
        if (known == kind) {
            return QString::fromLatin1(text);
        }
    }
    return {};
}

void ContentFaults::add(const ContentFault& fault, int times) {
    const std::lock_guard lock(mutex_);
    queued_.append({fault, times});
}

std::optional<ContentFault> ContentFaults::take(const QString& key, qint64 start, bool probe) {
    const std::lock_guard lock(mutex_);
    for (auto it = queued_.begin(); it != queued_.end(); ++it) {
        const ContentFault& fault = it->fault;
        // A fault with an offset skips probes even when from is 0. With from 100, a start of 99 is
        // passed over and 100 fits.
        if ((!fault.key.isEmpty() && fault.key != key) || (fault.probe && !probe) ||
            (fault.from >= 0 && (probe || start < fault.from))) {
            continue;
        }
        // Copied first, because erasing the entry would leave the reference dangling.
        const ContentFault taken = fault;
        // With times 2 the first take leaves 1, and the second reaches 0 and removes the entry.
        if (--it->times <= 0) {
            queued_.erase(it);
        }
        return taken;
    }
    return std::nullopt;
}

void ContentFaults::clear() {
    const std::lock_guard lock(mutex_);
    queued_.clear();
}

} // namespace storeserver
