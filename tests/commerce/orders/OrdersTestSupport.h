#pragma once
// What the order tests share: a device profile for one case (with the app's cached screen kind
// forgotten around it), UTF-8 texts and books made in a line.

#include "src/data/BookModel.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"

#include <QtCore/QString>

#include <memory>

namespace orderstest {

inline QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The device for one case.
class Device {
public:
    explicit Device(const char* name)
        : override_(QString::fromLatin1(name)) {
        QEBConstants::forgetDeviceType();
    }
    ~Device() { QEBConstants::forgetDeviceType(); }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

private:
    platform::DeviceProfile::Override override_;
};

inline std::shared_ptr<BookModel> makeBook(qint64 id, const char* title, float qvPrice = 0,
                                           const char* promotion = "") {
    auto book = std::make_shared<BookModel>();
    book->setBookID(id);
    book->setTitle(utf8(title));
    book->setQvPrice(qvPrice);
    book->setPromotion(utf8(promotion));
    return book;
}

} // namespace orderstest
