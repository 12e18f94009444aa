#pragma once
// The module sections of a store page, shared by the module page and the home page: the
// section kinds built from the top module's groups of modules, the one-at-a-time module loading,
// and for each section its item count, cells, sizes (asked of the cell classes), insets,
// headers, footers and backgrounds, and what a tap on an item opens. The page owns it, owns the
// collection view and hands on the calls of the collection's data source and flow-layout
// delegate for the module sections. Main thread.

#include "platform/core/EdgeInsets.h"
#include "platform/views/IndexPath.h"

#include <QtCore/QList>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <map>
#include <memory>
#include <vector>

class BSBasicModule;
class BSBasicModuleDelegate;
class BSTopModule;
class StoreBannerRouter;

namespace platform {
class CollectionReusableView;
class CollectionView;
class CollectionViewCell;
class ViewController;
} // namespace platform

class StoreModuleSections {
public:
    // What a section shows, from the type of its first module.
    enum SectionKind : int {
        NoKind = 0,            // the category marker, or the special-price set off the home page
        TagGrid = 1,           // small squares (module types 1 to 4), rows of four
        Carousel = 2,          // type 7
        CoverGrid = 3,         // types 5 and 8: a title and covers
        SpecialCollection = 4, // type 6, one cell per module
        SpecialPrice = 5,      // type 10 on the home page: a title with countdown and a strip
        BookList = 6,          // a cover grid whose set asks for a list, once loaded
        Recommendations = 7,   // the home page's own last section
    };

    static constexpr char kBlankCellIdentifier[] = "BSBlankCell_identifier";
    static constexpr char kHeaderIdentifier[] = "BSSectionHeader_identifier";
    static constexpr char kBackgroundIdentifier[] = "BSSectionBackgroud_identifier";
    static constexpr char kEventCategory[] = "书城_子模块";
    // The carousel cell's view tag, by which push routing finds it.
    static constexpr int kCarouselTag = 1094992466;
    // Book sets that ask to be laid out as a list.
    static constexpr qint64 kListShowType = 2;
    static constexpr double kPhoneHeaderHeight = 8;
    static constexpr double kTabletFooterHeight = 24;

    // `page` (the owner) shows the pages a tap opens through `router`; `homePage` adds the
    // special-price kind.
    StoreModuleSections(std::shared_ptr<BSTopModule> topModule, platform::ViewController& page,
                        StoreBannerRouter& router, bool homePage);
    ~StoreModuleSections();

    const std::shared_ptr<BSTopModule>& topModule() const { return topModule_; }
    bool isHomePage() const { return homePage_; }
    // The number of module sections.
    int moduleSectionCount() const;
    // Registers the cells and views of every kind and builds the section kinds.
    void registerCells(platform::CollectionView& collection);

    // ---- Loading, one module at a time in load order ----
    // Whether the page is on screen; loads start only then.
    bool isViewAppear() const { return isViewAppear_; }
    void setViewAppear(bool appear) { isViewAppear_ = appear; }
    // Starts the next module that has not failed and has no content or wants a refresh, with
    // `delegate` told of its result; false when none qualifies or the page is off screen.
    bool startToLoadModuleData(BSBasicModuleDelegate* delegate);
    // Allows failed modules to load again. True when a failed module had content from before,
    // which its section shows again, so the collection must be reloaded.
    bool clearFailures();
    // Every module wants fresh content; failures are cleared, with the same answer.
    bool markAllForRefresh();
    // Every module has content or failed.
    bool allModulesDone() const;
    bool isLastModule(const BSBasicModule& module) const;
    // After a module's content arrived: a cover grid whose set asks for a list becomes a list;
    // answers the module's section (or -1).
    int moduleDidLoad(const BSBasicModule& module);

    // ---- Look-ups ----
    SectionKind sectionKindAtSection(int section) const;
    // The first section holding a module equal to `module`, or -1.
    int sectionIndexOfModule(const BSBasicModule& module) const;
    std::shared_ptr<BSBasicModule> moduleAtIndexPath(const platform::IndexPath& indexPath) const;
    // The name of the cell class that sizes the item; empty for none.
    QString classTypeAtIndexPath(const platform::IndexPath& indexPath) const;

    // ---- Data source and layout of the module sections ----
    int numberOfItems(int section) const;
    platform::CollectionViewCell* cellForItem(platform::CollectionView& collection,
                                              const platform::IndexPath& indexPath);
    platform::CollectionReusableView*
    viewForSupplementaryElement(platform::CollectionView& collection, const QString& kind,
                                const platform::IndexPath& indexPath);
    QSizeF sizeForItem(const platform::CollectionView& collection,
                       const platform::IndexPath& indexPath) const;
    platform::EdgeInsets insetForSection(int section) const;
    double minimumInteritemSpacingForSection(int section) const;
    QSizeF referenceSizeForHeader(const platform::CollectionView& collection, int section) const;
    QSizeF referenceSizeForFooter(const platform::CollectionView& collection, int section) const;
    // Whether the section draws its background and lines.
    bool showsLines(int section) const;
    // The tablet's line flags of the section's background.
    unsigned bgKindAtSection(int section) const;

    // ---- Taps ----
    void didSelectItem(const platform::IndexPath& indexPath);

private:
    SectionKind kindOfModuleType(qint64 moduleType) const;
    const QList<std::shared_ptr<BSBasicModule>>* group(int section) const;
    void openBook(qint64 bookId);
    void openModuleList(const BSBasicModule& module, bool specialPrice);

    std::shared_ptr<BSTopModule> topModule_;
    platform::ViewController& page_;
    StoreBannerRouter& router_;
    const bool homePage_;
    std::map<int, SectionKind> sectionInfo_;
    bool isViewAppear_ = false;
};
