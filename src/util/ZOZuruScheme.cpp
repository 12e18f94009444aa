/*
 * Recognises book links by the start of the host, which QUrl lower-cases.
 */
#include "src/util/ZOZuruScheme.h"

namespace {
constexpr char kBooksHost[] = "books";
} // namespace

bool ZOZuruScheme::urlTypeForAppLauch(const QUrl& url) {
    return url.host().startsWith(QLatin1StringView(kBooksHost));
}
