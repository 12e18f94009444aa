#include "src/util/ChineseConverter.h"

#include "platform/core/IcuBridge.h"

#include <unicode/translit.h>

#include <memory>
#include <mutex>

namespace {

constexpr char kToTraditional[] = "Hans-Hant";
constexpr char kToSimplified[] = "Hant-Hans";

// One transliterator per direction, made on first use; ICU transliterators are not safe to
// share between threads, so calls take turns.
struct Transliterators {
    std::mutex mutex;
    std::unique_ptr<icu::Transliterator> toTraditional;
    std::unique_ptr<icu::Transliterator> toSimplified;
    bool made = false;
};

Transliterators& transliterators() {
    static Transliterators instance;
    return instance;
}

std::unique_ptr<icu::Transliterator> make(const char* id) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> transliterator(icu::Transliterator::createInstance(
        icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, status));
    return U_SUCCESS(status) ? std::move(transliterator) : nullptr;
}

} // namespace

void ChineseConverter::convert(QString& text, Type type) {
    if (text.isEmpty()) {
        return;
    }
    Transliterators& all = transliterators();
    const std::lock_guard lock(all.mutex);
    if (!all.made) {
        all.toTraditional = make(kToTraditional);
        all.toSimplified = make(kToSimplified);
        all.made = true;
    }
    icu::Transliterator* transliterator =
        type == Type::TW || type == Type::HK ? all.toTraditional.get() : all.toSimplified.get();
    if (!transliterator) {
        return;
    }
    icu::UnicodeString converted = platform::IcuBridge::toIcu(text);
    transliterator->transliterate(converted);
    text = platform::IcuBridge::fromIcu(converted);
}
