/*
 * Keeps one font family name for the whole process behind a mutex; readers get a copy made under
 * the lock, so a later change leaves it alone.
 */
#include "epub/ReaderFontFamilyName.h"

#include <mutex>

namespace {

struct FamilyName {
    std::mutex mutex;
    QString value = QString::fromLatin1(kDefaultReaderFontFamilyName);
};

FamilyName& familyName() {
    static FamilyName name;
    return name;
}

} // namespace

QString ReaderFontFamilyName() {
    FamilyName& name = familyName();
    const std::lock_guard lock(name.mutex);
    return name.value;
}

void setReaderFontFamilyName(const QString& family) {
    FamilyName& name = familyName();
    const std::lock_guard lock(name.mutex);
    name.value = family;
}
