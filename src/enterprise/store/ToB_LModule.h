#pragma once
// One module of the enterprise reading room: its kind (`moduleId`), its own content request
// ("getTobModuleData") and the items of its section, each tagged with the name of the cell class
// that shows it. Modules come from the room's module list (keys of the same names; "yn" marks a
// withdrawn module). Main thread only.

#include "src/enterprise/store/ToB_LBanner.h"
#include "src/enterprise/store/ToB_LHeadLine.h"
#include "src/enterprise/store/ToB_LReadStatistic.h"
#include "src/net/NetError.h"
#include "src/ui/QVReusableCellMapping.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class BookModel;
class ToB_LCatalog;

namespace platform {
template <class Model>
class ModelMapper;
} // namespace platform

// One item of a module's section: a module name, or the banners, notices, statistics,
// categories, books or one book that a cell shows. Its reuse identifier names the cell class.
class ToB_LCellContent : public QVReusableCellMapping {
public:
    using Banners = QList<std::shared_ptr<ToB_LBanner>>;
    using HeadLines = QList<std::shared_ptr<ToB_LHeadLine>>;
    using Catalogs = QList<std::shared_ptr<ToB_LCatalog>>;
    using Books = QList<std::shared_ptr<BookModel>>;
    using Value = std::variant<QString, Banners, HeadLines, std::shared_ptr<ToB_LReadStatistic>,
                               Catalogs, Books, std::shared_ptr<BookModel>>;

    ToB_LCellContent(Value value, const QString& cellClassName);

    const Value& value() const { return value_; }
    // The item as that kind; empty or null for an item of another kind.
    QString text() const;
    Banners banners() const;
    HeadLines headLines() const;
    std::shared_ptr<ToB_LReadStatistic> readStatistic() const;
    Catalogs catalogs() const;
    Books books() const;
    std::shared_ptr<BookModel> book() const;
    // The cell class's name, "" when none is set.
    QString cellClassName() const;

private:
    Value value_;
};

class ToB_LModule : public std::enable_shared_from_this<ToB_LModule> {
public:
    using Content = std::shared_ptr<ToB_LCellContent>;
    using Contents = QList<Content>;
    // Runs with the module after its content request succeeded or failed.
    using Completion = std::function<void(const std::shared_ptr<ToB_LModule>& module)>;

    static constexpr char kFunctionId[] = "getTobModuleData";
    static constexpr char kModuleIdKey[] = "moduleId";
    static constexpr char kCurrentPageKey[] = "currentPage";
    static constexpr char kPageSizeKey[] = "pageSize";
    // A book-list module asks page 1 of this many books.
    static constexpr qint64 kBookListPageSize = 6;
    static constexpr char kEmptyDataMessage[] = "数据为空";
    static constexpr qint64 kEmptyDataCode = -1;

    // Kinds of module.
    enum Kind : qint64 {
        BannerKind = 1,
        HeadLineKind = 2,
        ReadStatisticKind = 3,
        HorizontalBooksKind = 5,
        CategoryKind = 8,
        BookListKind = 9,
    };

    // Null when `dictionary` maps to nothing; wrong or missing values read 0, false or empty.
    static std::shared_ptr<ToB_LModule> modelWithDictionary(const QVariantMap& dictionary);

    ToB_LModule() = default;
    // Cancels the running content request.
    ~ToB_LModule();
    ToB_LModule(const ToB_LModule&) = delete;
    ToB_LModule& operator=(const ToB_LModule&) = delete;

    // Cancels the running request and asks the module's content again; `completion` runs on
    // success and failure, never for a cancelled request nor after the module went away.
    void fetchContentComplete(Completion completion);
    // Builds `cellContents` from a content reply; false with `error` set when the reply holds
    // no content for the module's kind (the contents then stay as they were).
    bool handleResponse(const QVariantMap& reply, NetError* error);
    // Takes `content` as this module's last item when `from` is this module's sub-module; a
    // second delivery replaces the first.
    void acceptCellContent(const Content& content, const ToB_LModule& from);

    bool isInvalid() const { return invalid_; }
    void setInvalid(bool invalid) { invalid_ = invalid; }
    bool isFetchingContent() const { return isFetchingContent_; }
    bool fetchContentFailed() const { return fetchContentFailed_; }
    void setFetchContentFailed(bool failed) { fetchContentFailed_ = failed; }
    qint64 moduleId() const { return moduleId_; }
    void setModuleId(qint64 id) { moduleId_ = id; }
    qint64 parentModuleId() const { return parentModuleId_; }
    void setParentModuleId(qint64 id) { parentModuleId_ = id; }
    const QString& moduleName() const { return moduleName_; }
    void setModuleName(const QString& name) { moduleName_ = name; }
    const QVariantList& childModules() const { return childModules_; }
    void setChildModules(const QVariantList& modules) { childModules_ = modules; }
    const Contents& cellContents() const { return cellContents_; }
    // The module whose content joins this module's section, and the item it gave.
    std::shared_ptr<ToB_LModule> subModule() const { return subModule_.lock(); }
    void setSubModule(const std::shared_ptr<ToB_LModule>& module) { subModule_ = module; }
    Content subModuleContent() const { return subModuleContent_.lock(); }
    // The module whose section receives this module's content.
    std::shared_ptr<ToB_LModule> parentModule() const { return parentModule_.lock(); }
    void setParentModule(const std::shared_ptr<ToB_LModule>& module) { parentModule_ = module; }
    // The running request's id, 0 for none.
    quint64 task() const { return task_; }

    // Names of the cell classes that show the items.
    static constexpr char kScrollBannerCell[] = "ToB_LScrollBannerCell";
    static constexpr char kHeadLinesCell[] = "ToB_LHeadLinesCell";
    static constexpr char kPadHeadLinesCell[] = "ToB_LPadHeadLinesCell";
    static constexpr char kReadStatisticsCell[] = "ToB_LReadStatisticsCell";
    static constexpr char kPadReadStatisticsCell[] = "ToB_LPadReadStatisticsCell";
    static constexpr char kGridCell[] = "ToB_LGridCell";
    static constexpr char kModuleTitleCell[] = "ToB_LModuleTitleCell";
    static constexpr char kHorizontalScrollBooksCell[] = "ToB_LHorizontalScrollBooksCell";
    static constexpr char kBookListStyleCell[] = "ToB_LBookListStyleCell";

private:
    static const platform::ModelMapper<ToB_LModule>& mapper();
    // The contents for the module's kind and the chain of kinds after it; false for none.
    bool buildContents(const std::optional<QVariantMap>& content);
    void finishFetch(bool failed, const Completion& completion);
    void cancelTask();

    bool invalid_ = false;
    bool isFetchingContent_ = false;
    bool fetchContentFailed_ = false;
    qint64 moduleId_ = 0;
    qint64 parentModuleId_ = 0;
    QString moduleName_;
    QVariantList childModules_;
    Contents cellContents_;
    std::weak_ptr<ToB_LModule> subModule_;
    std::weak_ptr<ToB_LCellContent> subModuleContent_;
    std::weak_ptr<ToB_LModule> parentModule_;
    quint64 task_ = 0;
};
