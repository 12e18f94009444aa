/*
 * Turns an enterprise reply into a store book by way of one table of bindings, each joining a
 * property name, a reply key and a setter of the base book class. The table is built on first use
 * and shared by later calls. For each type of value a small helper adds the binding, and its
 * conversion step either calls the setter or reports failure. A property left out of the table is
 * not filled from a reply.
 */
#include "src/enterprise/store/ToB_LBookModel.h"

#include "platform/components/ModelMapper.h"

namespace {

using Mapper = platform::ModelMapper<ToB_LBookModel>;

// A binding that converts the value to T and hands it to the book's setter.
template <class T, class Setter>
Mapper::Setter through(Setter setter) {
    // The setter is captured by value because the binding is stored in the table and runs long
    // after this function has returned. It points to a member of the base class, which C++ lets
    // you call on the derived book.
    return [setter](ToB_LBookModel& book, const QVariant& value) {
        std::optional<T> converted = platform::ModelValue::convert<T>(value);
        // The optional keeps a failed conversion apart from a real 0, false or empty text. On
        // failure the setter is not called, so the book keeps the value it had; a converted 0 is
        // written like any other number.
        if (!converted) {
            return false;
        }
        (book.*setter)(*converted);
        return true;
    };
}

} // namespace

const platform::ModelMapper<ToB_LBookModel>& ToB_LBookModel::mapper() {
    // The helpers below hold the table under construction by reference. That works because they
    // are used only inside this initializer and none of them is stored; what the table keeps are
    // the bindings made by the conversion function.
    static const auto made = [] {
        Mapper mapping;
        // To add a property, pick the helper whose type suits the setter, and give a third
        // argument only when the reply's key differs from the property's name.
        const auto text = [&mapping](const char* property, auto setter, const char* key = nullptr) {
            mapping.mapWith(QLatin1String(property), QLatin1String(key ? key : property),
                            through<QString>(setter));
        };
        // Whole numbers are converted to 64 bits first; C++ then converts them to whatever
        // parameter type the setter has.
        const auto integer = [&mapping](const char* property, auto setter,
                                        const char* key = nullptr) {
            mapping.mapWith(QLatin1String(property), QLatin1String(key ? key : property),
                            through<qint64>(setter));
        };
        // This helper and the two after it take no separate key, so a number, flag or date whose
        // key differs from its property needs the helper extended first.
        const auto real = [&mapping](const char* property, auto setter) {
            mapping.mapWith(QLatin1String(property), QLatin1String(property),
                            through<double>(setter));
        };
        const auto flag = [&mapping](const char* property, auto setter) {
            mapping.mapWith(QLatin1String(property), QLatin1String(property),
                            through<bool>(setter));
        };
        const auto date = [&mapping](const char* property, auto setter) {
            mapping.mapWith(QLatin1String(property), QLatin1String(property),
                            through<QDateTime>(setter));
        };
        // The enterprise service's own keys.
        integer("bookID", &BookModel::setBookID, "ebookId");
        // The title is bound to "ebookName" alone; "title" is not a key of this table, and the
        // same goes for "bookDescription" and "coverURL".
        text("title", &BookModel::setTitle, "ebookName");
        text("bookDescription", &BookModel::setBookDescription, "summary");
        text("coverURL", &BookModel::setCoverURL, "imageUrl");
        // Two bindings may share a key: one "imageUrl" value fills both the normal and the large
        // cover address, so the two start out equal.
        text("largeCoverURL", &BookModel::setLargeCoverURL, "imageUrl");
        // The store book's other descriptive, price, reading and borrowing properties by their
        // own names. Where the book lives on this device (source, paths, download and sync
        // state) is never taken from a reply.
        text("orderID", &BookModel::setOrderID);
        integer("bookFormat", &BookModel::setBookFormat);
        text("readCardNo", &BookModel::setReadCardNo);
        text("author", &BookModel::setAuthor);
        text("authorInfo", &BookModel::setAuthorInfo);
        text("publisher", &BookModel::setPublisher);
        text("publishTime", &BookModel::setPublishTime);
        text("isbn", &BookModel::setIsbn);
        text("edition", &BookModel::setEdition);
        text("catalog", &BookModel::setCatalog);
        text("promotion", &BookModel::setPromotion);
        text("adWords", &BookModel::setAdWords);
        real("size", &BookModel::setSize);
        integer("starLevel", &BookModel::setStarLevel);
        // The second use of this key. A reply with "ebookId" 12 sets both the book id, bound
        // above, and this property to 12; removing either binding leaves the other property at its
        // default.
        integer("ebookId", &BookModel::setEbookId);
        integer("paperBookId", &BookModel::setPaperBookId);
        flag("isEBook", &BookModel::setIsEBook);
        real("qvPrice", &BookModel::setQvPrice);
        real("price", &BookModel::setPrice);
        real("orgQvPrice", &BookModel::setOrgQvPrice);
        text("iapBookID", &BookModel::setIapBookID);
        real("iapPrice", &BookModel::setIapPrice);
        flag("isFreeBook", &BookModel::setIsFreeBook);
        flag("isCanBuy", &BookModel::setIsCanBuy);
        flag("isAlreadyBuy", &BookModel::setIsAlreadyBuy);
        flag("pass", &BookModel::setPass);
        flag("isFluentRead", &BookModel::setIsFluentRead);
        flag("isUserCanFluentRead", &BookModel::setIsUserCanFluentRead);
        flag("isUserFluentReadAddToCard", &BookModel::setIsUserFluentReadAddToCard);
        flag("isTryRead", &BookModel::setIsTryRead);
        text("tryDownLoadUrl", &BookModel::setTryDownLoadUrl);
        flag("isStoreBorrow", &BookModel::setIsStoreBorrow);
        flag("isAlreadyStoreBorrow", &BookModel::setIsAlreadyStoreBorrow);
        // Start and end are bound separately, here and for the bought loan below, so a start that
        // cannot be converted keeps its default while the end is still set.
        date("storeBorrowStartTime", &BookModel::setStoreBorrowStartTime);
        date("storeBorrowEndTime", &BookModel::setStoreBorrowEndTime);
        integer("canStoreBorrowDays", &BookModel::setCanStoreBorrowDays);
        flag("isBuyBorrow", &BookModel::setIsBuyBorrow);
        flag("isAlreadyBuyBorrow", &BookModel::setIsAlreadyBuyBorrow);
        date("buyBorrowStartTime", &BookModel::setBuyBorrowStartTime);
        date("buyBorrowEndTime", &BookModel::setBuyBorrowEndTime);
        integer("canBuyBorrowDays", &BookModel::setCanBuyBorrowDays);
        date("borrowEndTime", &BookModel::setBorrowEndTime);
        date("currentTime", &BookModel::setCurrentTime);
        text("giftMessage", &BookModel::setGiftMessage);
        text("sentor", &BookModel::setSentor);
        return mapping;
    }();
    return made;
}

std::shared_ptr<ToB_LBookModel> ToB_LBookModel::modelWithDictionary(const QVariantMap& dictionary) {
    return mapper().modelWithDictionary(dictionary);
}
