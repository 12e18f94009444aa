/*
 * Turns the content reply of one module into the items its section shows, each tagged with a cell
 * class name. A fetch sends the module's id; the reply passes through handleResponse, which
 * updates the name, has buildContents choose the items by kind and puts back the item a sub-module
 * gave earlier. finishFetch then records the outcome and runs the completion. A notices module
 * with a parent delivers its item to that parent and keeps none itself. A module must be owned by
 * a std::shared_ptr before it fetches, because the callbacks reach it through weak_from_this.
 */
#include "src/enterprise/store/ToB_LModule.h"

#include "src/data/BookModel.h"
#include "src/enterprise/ToB_LCatalog.h"
#include "src/enterprise/store/ToB_LBookModel.h"
#include "src/net/ZODOdevAPIClient.h"
#include "src/util/qeb_Array.h"

#include "platform/components/ModelMapper.h"
#include "platform/core/DeviceProfile.h"
#include "platform/net/HttpClient.h"

namespace {

// A missing parse result becomes an empty list, so the callers in buildContents need to test only
// isEmpty().
template <class Model>
QList<std::shared_ptr<Model>> listOf(const QVariant& raw) {
    const auto models = qeb_Array::qeb_ObjectsFromRawArray<Model>(raw);
    return models ? QList<std::shared_ptr<Model>>(models->begin(), models->end())
                  : QList<std::shared_ptr<Model>>();
}

// The elements are parsed as ToB_LBookModel but stored as BookModel pointers. They are appended
// one by one because a list of derived pointers does not convert to a list of base pointers.
QList<std::shared_ptr<BookModel>> booksOf(const QVariant& raw) {
    const auto books = qeb_Array::qeb_ObjectsFromRawArray<ToB_LBookModel>(raw);
    QList<std::shared_ptr<BookModel>> list;
    if (books) {
        list.reserve(qsizetype(books->size()));
        for (const auto& book : *books) {
            list.append(book);
        }
    }
    return list;
}

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

} // namespace

ToB_LCellContent::ToB_LCellContent(Value value, const QString& cellClassName)
    : value_(std::move(value)) {
    setQeb_cellReuseIdetifier(cellClassName);
}

// std::get_if gives null, not an exception, when the variant holds another kind; the other getters
// rely on the same. One book and a list of books are separate kinds, so an item made from a single
// book answers book() while its books() is empty.
QString ToB_LCellContent::text() const {
    const auto* text = std::get_if<QString>(&value_);
    return text ? *text : QString();
}

ToB_LCellContent::Banners ToB_LCellContent::banners() const {
    const auto* banners = std::get_if<Banners>(&value_);
    return banners ? *banners : Banners();
}

ToB_LCellContent::HeadLines ToB_LCellContent::headLines() const {
    const auto* headLines = std::get_if<HeadLines>(&value_);
    return headLines ? *headLines : HeadLines();
}

std::shared_ptr<ToB_LReadStatistic> ToB_LCellContent::readStatistic() const {
    const auto* statistic = std::get_if<std::shared_ptr<ToB_LReadStatistic>>(&value_);
    return statistic ? *statistic : nullptr;
}

ToB_LCellContent::Catalogs ToB_LCellContent::catalogs() const {
    const auto* catalogs = std::get_if<Catalogs>(&value_);
    return catalogs ? *catalogs : Catalogs();
}

ToB_LCellContent::Books ToB_LCellContent::books() const {
    const auto* books = std::get_if<Books>(&value_);
    return books ? *books : Books();
}

std::shared_ptr<BookModel> ToB_LCellContent::book() const {
    const auto* book = std::get_if<std::shared_ptr<BookModel>>(&value_);
    return book ? *book : nullptr;
}

QString ToB_LCellContent::cellClassName() const {
    return qeb_cellReuseIdetifier().value_or(QString());
}

const platform::ModelMapper<ToB_LModule>& ToB_LModule::mapper() {
    static const auto made = [] {
        platform::ModelMapper<ToB_LModule> mapping;
        // Only `invalid_` is read from a key that differs from its name, "yn".
        mapping.map(QStringLiteral("invalid"), &ToB_LModule::invalid_, QStringLiteral("yn"))
            .map(QStringLiteral("moduleId"), &ToB_LModule::moduleId_)
            .map(QStringLiteral("parentModuleId"), &ToB_LModule::parentModuleId_)
            .map(QStringLiteral("moduleName"), &ToB_LModule::moduleName_)
            .map(QStringLiteral("childModules"), &ToB_LModule::childModules_);
        return mapping;
    }();
    return made;
}

std::shared_ptr<ToB_LModule> ToB_LModule::modelWithDictionary(const QVariantMap& dictionary) {
    return mapper().modelWithDictionary(dictionary);
}

ToB_LModule::~ToB_LModule() {
    cancelTask();
}

void ToB_LModule::cancelTask() {
    // 0 stands for no request, and resetting the id makes a second call do nothing.
    if (task_ != 0) {
        platform::HttpClient::shared().cancel(task_);
        task_ = 0;
    }
}

void ToB_LModule::fetchContentComplete(Completion completion) {
    // Dropping the earlier request first keeps its late reply from overwriting the newer one.
    // cancelTask leaves the fetching flag alone, so the flag is set after it.
    cancelTask();
    isFetchingContent_ = true;
    QVariantMap parameters{{QString::fromLatin1(kModuleIdKey), moduleId_}};
    // Only kind 9 sends paging values, and the page is always 1, so a repeated fetch replaces the
    // books and does not extend them.
    if (moduleId_ == BookListKind) {
        parameters.insert(QString::fromLatin1(kCurrentPageKey), 1);
        parameters.insert(QString::fromLatin1(kPageSizeKey), kBookListPageSize);
    }
    // The callbacks hold the module weakly: a module that went away is not called back, and
    // a cancelled request calls nothing.
    const std::weak_ptr<ToB_LModule> weak = weak_from_this();
    task_ = ZODOdevAPIClient::defaultClient().GET(
        QString::fromLatin1(kFunctionId), parameters,
        [weak, completion](const QVariant& reply) {
            const std::shared_ptr<ToB_LModule> module = weak.lock();
            if (!module) {
                return;
            }
            // The id is cleared before the completion runs, so a completion that fetches again
            // does not cancel a request that has already ended.
            module->task_ = 0;
            NetError error;
            const bool handled = module->handleResponse(reply.toMap(), &error);
            module->finishFetch(!handled, completion);
        },
        [weak, completion](const NetError&, const QVariant&) {
            const std::shared_ptr<ToB_LModule> module = weak.lock();
            if (!module) {
                return;
            }
            module->task_ = 0;
            module->finishFetch(true, completion);
        });
}

// Both flags are settled before the completion is called: it can read the outcome, and if it
// starts a new fetch, the fetching flag that fetch sets is not reset afterwards.
void ToB_LModule::finishFetch(bool failed, const Completion& completion) {
    isFetchingContent_ = false;
    fetchContentFailed_ = failed;
    if (completion) {
        completion(shared_from_this());
    }
}

bool ToB_LModule::handleResponse(const QVariantMap& reply, NetError* error) {
    // `content` stays optional because the statistics kind treats a missing "data" differently
    // from an empty one; the other kinds read the empty map in its place.
    const std::optional<QVariantMap> content =
        platform::ModelValue::toDictionary(reply.value(QStringLiteral("data")));
    const QVariantMap data = content.value_or(QVariantMap());
    const QString name =
        platform::ModelValue::toText(data.value(QStringLiteral("moduleName"))).value_or(QString());
    // The name has to be taken over before the items are built, since the title item and the
    // statistic use it. A reply without a name keeps the earlier one.
    if (!name.isEmpty()) {
        moduleName_ = name;
    }
    // The sub-module's item stays after this module's own items when they are built again.
    const Content joined = subModule() ? subModuleContent() : nullptr;
    // `joined` is a strong pointer taken before this call: subModuleContent_ is only weak, and
    // building replaces the list that may hold the item's last owner.
    if (!buildContents(content)) {
        if (error) {
            *error = NetError{QString::fromLatin1(ZODOdevAPIErrorDomain), kEmptyDataCode,
                              QString::fromUtf8(kEmptyDataMessage)};
        }
        return false;
    }
    // buildContents has assigned a new list, so appending does not duplicate the item: title and
    // grid become title, grid, joined item.
    if (joined) {
        cellContents_.append(joined);
    }
    return true;
}

bool ToB_LModule::buildContents(const std::optional<QVariantMap>& content) {
    const QVariantMap data = content.value_or(QVariantMap());
    const auto item = [](ToB_LCellContent::Value value, const char* cellClass) {
        return std::make_shared<ToB_LCellContent>(std::move(value), QLatin1String(cellClass));
    };
    // The module name's item, in front of the contents that show one.
    const auto titled = [this, &item](Contents contents) {
        if (!moduleName_.isEmpty()) {
            contents.prepend(item(moduleName_, kModuleTitleCell));
        }
        return contents;
    };
    // A kind whose list is empty goes on with the next kind of its chain on the same reply:
    // 1 -> 2 -> 3, and 8 -> 9 -> 5 -> none.
    qint64 kind = moduleId_;
    // `continue` starts the loop again with the new kind. Only the local `kind` moves along the
    // chain; moduleId_ stays, so the next reply starts from the module's own kind again.
    for (;;) {
        switch (kind) {
        case BannerKind: {
            const auto banners = listOf<ToB_LBanner>(data.value(QStringLiteral("bannerList")));
            if (!banners.isEmpty()) {
                cellContents_ = {item(banners, kScrollBannerCell)};
                return true;
            }
            kind = HeadLineKind;
            continue;
        }
        case HeadLineKind: {
            const auto headLines = listOf<ToB_LHeadLine>(data.value(QStringLiteral("noticeList")));
            if (!headLines.isEmpty()) {
                const Content headLineItem =
                    item(headLines, isPad() ? kPadHeadLinesCell : kHeadLinesCell);
                // With a parent, the item belongs in the parent's section, so this module's own
                // list is emptied.
                if (const std::shared_ptr<ToB_LModule> parent = parentModule()) {
                    cellContents_.clear();
                    parent->acceptCellContent(headLineItem, *this);
                } else {
                    cellContents_ = {headLineItem};
                }
                return true;
            }
            kind = ReadStatisticKind;
            continue;
        }
        // The chain from kinds 1 and 2 ends here and returns true whatever the reply holds. With
        // neither a title item nor a statistic, the contents become empty and the reply still
        // counts as handled.
        case ReadStatisticKind: {
            Contents contents;
            // Only off the pad does the name get a row of its own; the statistic receives the name
            // on both.
            if (!isPad() && !moduleName_.isEmpty()) {
                contents.append(item(moduleName_, kModuleTitleCell));
            }
            const auto statistic =
                content ? ToB_LReadStatistic::modelWithDictionary(*content) : nullptr;
            if (statistic) {
                statistic->setModuleName(moduleName_);
                contents.append(
                    item(statistic, isPad() ? kPadReadStatisticsCell : kReadStatisticsCell));
            }
            cellContents_ = contents;
            return true;
        }
        case CategoryKind: {
            const auto catalogs = listOf<ToB_LCatalog>(data.value(QStringLiteral("categoryList")));
            if (!catalogs.isEmpty()) {
                cellContents_ = titled({item(catalogs, kGridCell)});
                return true;
            }
            kind = BookListKind;
            continue;
        }
        case BookListKind: {
            const auto books = booksOf(data.value(QStringLiteral("bookList")));
            if (!books.isEmpty()) {
                // One item per book, unlike kind 5, which puts the whole list into one item. Six
                // books under a named module give 7 items here and 2 there.
                Contents contents;
                for (const std::shared_ptr<BookModel>& book : books) {
                    contents.append(item(book, kBookListStyleCell));
                }
                cellContents_ = titled(contents);
                return true;
            }
            kind = HorizontalBooksKind;
            continue;
        }
        case HorizontalBooksKind: {
            const auto books = booksOf(data.value(QStringLiteral("bookList")));
            if (!books.isEmpty()) {
                cellContents_ = titled({item(books, kHorizontalScrollBooksCell)});
                return true;
            }
            return false;
        }
        // Ids outside the enum, such as the default 0, yield no items and leave the earlier
        // contents in place.
        default:
            return false;
        }
    }
}

void ToB_LModule::acceptCellContent(const Content& content, const ToB_LModule& from) {
    // The sender is compared by address with the current sub-module, so a module that has since
    // been replaced, or a sub-module that is gone, cannot add an item.
    if (!content || subModule().get() != &from) {
        return;
    }
    // Removal goes by pointer, so only the item delivered before is taken out: title, grid, old
    // becomes title, grid, new.
    if (const Content previous = subModuleContent()) {
        cellContents_.removeAll(previous);
    }
    cellContents_.append(content);
    // The list above owns the item; this weak pointer only remembers which entry came from the
    // sub-module.
    subModuleContent_ = content;
}
