/*
 * Joins a host, read from user defaults on each call, to a fixed path, so a changed setting shows
 * in the next address built.
 */
#include "reader-tools/WordDictWebHosts.h"

#include "platform/core/UserDefaults.h"

namespace {

constexpr char kBaikePath[] = "/search/word?word=";
constexpr char kYoudaoPath[] = "/dict?q=";
constexpr char kIcibaPath[] = "/";

// The host stored under `key`, else `fallback`, without a trailing "/".
QString host(const char* key, const char* fallback) {
    QString value = platform::UserDefaults::standard().stringForKey(QLatin1String(key));
    if (value.trimmed().isEmpty()) {
        value = QLatin1String(fallback);
    }
    while (value.endsWith(u'/')) {
        value.chop(1);
    }
    return value;
}

} // namespace

QString WordDictWebHosts::baikeWordSearch() {
    return host(kBaikeHostKey, kBaikeDefaultHost) + QLatin1String(kBaikePath);
}

QString WordDictWebHosts::youdaoDict() {
    return host(kYoudaoHostKey, kYoudaoDefaultHost) + QLatin1String(kYoudaoPath);
}

QString WordDictWebHosts::icibaRoot() {
    return host(kIcibaHostKey, kIcibaDefaultHost) + QLatin1String(kIcibaPath);
}
