/*
 * Presents the modules of a store page as collection sections and answers for their item counts,
 * cells, sizes, spacing and taps. Each group of filtered modules is one section; registerCells
 * derives a kind from the group's first module and keeps it in sectionInfo_, and most answers
 * start from that kind. Loading goes module by module: startToLoadModuleData starts the next
 * fetch, and moduleDidLoad may then turn a cover grid into a book list. registerCells therefore
 * has to run before items are asked for, and again when the groups change.
 */
#include "src/store/StoreModuleSections.h"

#include "src/app/RXRightSlide.h"
#include "src/app/ScreenFactory.h"
#include "src/data/BookModel.h"
#include "src/store/BSBanner.h"
#include "src/store/BSBasicModule.h"
#include "src/store/BSBookCoverCell.h"
#include "src/store/BSBookListCell.h"
#include "src/store/BSBookListTitleCell.h"
#include "src/store/BSBookSet.h"
#include "src/store/BSBookSetTitleCell.h"
#include "src/store/BSBookSetWithImageAndTitleCell.h"
#include "src/store/BSBooksInfo.h"
#include "src/store/BSCellClassTable.h"
#include "src/store/BSScrollBannerCell.h"
#include "src/store/BSScrollBookCoverCell.h"
#include "src/store/BSSectionBackgroud.h"
#include "src/store/BSSectionHeader.h"
#include "src/store/BSSpecialCollectionCell.h"
#include "src/store/BSTag.h"
#include "src/store/BSTagCell.h"
#include "src/store/BSTopModule.h"
#include "src/store/GSKSectionBackgroundFlowLayout.h"
#include "src/store/RXTimeLabelView.h"
#include "src/store/StoreBannerRouter.h"
#include "src/ui/ListCellStyle.h"
#include "src/util/QEBConstants.h"

#include "platform/core/Clock.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/CollectionView.h"
#include "platform/views/FlowLayout.h"
#include "platform/views/ViewController.h"

#include <algorithm>

namespace {

QString sectionsText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

bool sectionsOnPad() {
    return ListCellStyle::isPad();
}

constexpr char kSectionsListFunction[] = "getBookRelate";
constexpr char kSectionsCountdownHint[] = "countdown";
// The screen kind of the 1242-pixel-wide phone, whose grids hold four covers a row.
constexpr qint32 kSectionsLargePhoneType = 3;
constexpr qint64 kSectionsSpecialPriceModule = 10;
constexpr qint64 kSectionsCategoryModule = 9;

// Covers in a grid row.
int sectionsCoversInRow() {
    // numberOfItems trims each cover grid to whole rows of this length.
    if (sectionsOnPad()) {
        return 5;
    }
    return QEBConstants::deviceType() == kSectionsLargePhoneType ? 4 : 3;
}

bool sectionDrawsNoLines(StoreModuleSections::SectionKind kind) {
    // This is not the opposite of showsLines: SpecialPrice is in neither set. bgKindAtSection
    // applies it to the neighbours of a section.
    return kind == StoreModuleSections::NoKind || kind == StoreModuleSections::TagGrid ||
           kind == StoreModuleSections::Carousel;
}

} // namespace

StoreModuleSections::StoreModuleSections(std::shared_ptr<BSTopModule> topModule,
                                         platform::ViewController& page, StoreBannerRouter& router,
                                         bool homePage)
    : topModule_(std::move(topModule))
    , page_(page)
    , router_(router)
    , homePage_(homePage) {}

StoreModuleSections::~StoreModuleSections() {
    // The modules are shared and can outlive this object, so the delegate given to them in
    // startToLoadModuleData is taken back here.
    if (topModule_) {
        for (const auto& module : topModule_->subModules()) {
            module->setDelegate(nullptr);
        }
    }
}

const QList<std::shared_ptr<BSBasicModule>>* StoreModuleSections::group(int section) const {
    // A missing top module, a section out of range and an empty group all give null. A non-null
    // result thus holds at least one module, which is why callers use front() unchecked.
    if (!topModule_ || section < 0) {
        return nullptr;
    }
    const auto& groups = topModule_->filteredSubModules();
    if (section >= int(groups.size()) || groups[qsizetype(section)].empty()) {
        return nullptr;
    }
    return &groups[qsizetype(section)];
}

int StoreModuleSections::moduleSectionCount() const {
    // Empty groups are counted too, so that section numbers stay equal to the indexes of the
    // filtered list.
    return topModule_ ? int(topModule_->filteredSubModules().size()) : 0;
}

StoreModuleSections::SectionKind StoreModuleSections::kindOfModuleType(qint64 type) const {
    // BookList does not come from here: a module's type cannot tell a list from a grid, so
    // moduleDidLoad sets it once the books info is there.
    switch (type) {
    case 1:
    case 2:
    case 3:
    case 4:
        return TagGrid;
    case 5:
    case 8:
        return CoverGrid;
    case 6:
        return SpecialCollection;
    case 7:
        return Carousel;
    case kSectionsSpecialPriceModule:
        return homePage_ ? SpecialPrice : NoKind;
    case kSectionsCategoryModule:
    default:
        return NoKind;
    }
}

void StoreModuleSections::registerCells(platform::CollectionView& collection) {
    collection.registerCellClass<platform::CollectionViewCell>(sectionsText(kBlankCellIdentifier));
    // Headers and footers share one class and one identifier, so viewForSupplementaryElement can
    // dequeue either by its kind alone.
    for (const char* kind : {platform::FlowLayout::kElementKindSectionHeader,
                             platform::FlowLayout::kElementKindSectionFooter}) {
        collection.registerSupplementaryClass(QString::fromLatin1(kind),
                                              sectionsText(kHeaderIdentifier),
                                              [] { return new BSSectionHeader(QRectF()); });
    }
    collection.registerSupplementaryClass(
        QString::fromLatin1(GSKSectionBackgroundFlowLayout::kElementKindSectionBackground),
        sectionsText(kBackgroundIdentifier), [] { return new BSSectionBackgroud(QRectF()); });
    BSCellClassTable::shared().registerCells(collection);
    // The kinds are built again from the module types, so a section that had become a BookList is
    // a CoverGrid until moduleDidLoad is called for its module once more.
    sectionInfo_.clear();
    for (int section = 0; section < moduleSectionCount(); ++section) {
        const auto* modules = group(section);
        const SectionKind kind =
            modules ? kindOfModuleType(modules->front()->moduleType()) : NoKind;
        if (kind != NoKind) {
            sectionInfo_[section] = kind;
        }
    }
}

// ---- Loading ----

bool StoreModuleSections::startToLoadModuleData(BSBasicModuleDelegate* delegate) {
    // True means that a fetch was started; false means that the page is not shown or that no
    // module is left to load.
    if (!isViewAppear_ || !topModule_) {
        return false;
    }
    for (const auto& module : topModule_->subModules()) {
        // One fetch is started per call, in module order. A failed module is passed over until
        // clearFailures resets it, so it does not hold up the modules behind it.
        if (!module->hasFailedLoadData() && (!module->hasFetchedData() || module->needRefresh())) {
            module->fetchChildModuleData();
            module->setDelegate(delegate);
            return true;
        }
    }
    return false;
}

bool StoreModuleSections::clearFailures() {
    bool shownAgain = false;
    if (topModule_) {
        for (const auto& module : topModule_->subModules()) {
            // The failure flag has to be read before the next line clears it. The result is true
            // when at least one failed module holds fetched data, as after a refresh that failed.
            shownAgain = shownAgain || (module->hasFailedLoadData() && module->hasFetchedData());
            module->setHasFailedLoadData(false);
        }
    }
    return shownAgain;
}

bool StoreModuleSections::markAllForRefresh() {
    if (topModule_) {
        for (const auto& module : topModule_->subModules()) {
            module->setNeedRefresh(true);
        }
    }
    // The refresh mark alone would not reach a failed module, because startToLoadModuleData skips
    // those; their failure has to be cleared as well.
    return clearFailures();
}

bool StoreModuleSections::allModulesDone() const {
    if (!topModule_) {
        return true;
    }
    const auto& modules = topModule_->subModules();
    // This is the exact opposite of the test in startToLoadModuleData, with a failed module
    // counted as done. The two have to change together, or the page could count as finished while
    // a module still waits.
    return std::all_of(modules.begin(), modules.end(), [](const auto& module) {
        return module->hasFailedLoadData() || (module->hasFetchedData() && !module->needRefresh());
    });
}

bool StoreModuleSections::isLastModule(const BSBasicModule& module) const {
    if (!topModule_ || topModule_->subModules().empty()) {
        return false;
    }
    // Last means last in loading order, not last on the screen. The comparison is by address,
    // unlike sectionIndexOfModule, which goes by sid.
    return topModule_->subModules().back().get() == &module;
}

int StoreModuleSections::moduleDidLoad(const BSBasicModule& module) {
    const int section = sectionIndexOfModule(module);
    // A module that is in none of the filtered groups has no section; the caller gets the negative
    // index back.
    if (section < 0) {
        return section;
    }
    const auto& set = module.bookset();
    // The show type comes with the loaded books info, so the section starts as a CoverGrid and
    // changes here. Item counts, sizes and lines follow the kind, so the layout of the section
    // changes with it.
    if (sectionKindAtSection(section) == CoverGrid && set && set->booksInfo() &&
        set->booksInfo()->showType() == kListShowType) {
        sectionInfo_[section] = BookList;
    }
    return section;
}

// ---- Look-ups ----

StoreModuleSections::SectionKind StoreModuleSections::sectionKindAtSection(int section) const {
    const auto found = sectionInfo_.find(section);
    // Sections left out by registerCells and indexes outside the page read as NoKind, so callers
    // may ask for section - 1 or section + 1 without a range check.
    return found == sectionInfo_.end() ? NoKind : found->second;
}

int StoreModuleSections::sectionIndexOfModule(const BSBasicModule& module) const {
    for (int section = 0; section < moduleSectionCount(); ++section) {
        if (const auto* modules = group(section)) {
            for (const auto& member : *modules) {
                // Matching by sid finds the section even for another object with the same sid; the
                // first match wins.
                if (member->sid() == module.sid()) {
                    return section;
                }
            }
        }
    }
    return -1;
}

std::shared_ptr<BSBasicModule>
StoreModuleSections::moduleAtIndexPath(const platform::IndexPath& indexPath) const {
    const auto* modules = group(indexPath.section());
    if (!modules) {
        return nullptr;
    }
    switch (sectionKindAtSection(indexPath.section())) {
    case TagGrid: {
        // A tag grid strings its modules together, four items to each: item 9 gives 9 / 4 = 2, the
        // third module of the group. Past the last module there is none.
        const int index = indexPath.item() / 4;
        return index < int(modules->size()) ? (*modules)[qsizetype(index)] : nullptr;
    }
    case Carousel:
    case CoverGrid:
    case BookList:
    case SpecialPrice:
        // Sections of these kinds draw their content from the first module of the group only.
        return modules->front();
    case SpecialCollection:
        // Here each module is one item, so the item number is the module's index.
        return indexPath.item() < int(modules->size()) ? (*modules)[qsizetype(indexPath.item())]
                                                       : nullptr;
    default:
        return nullptr;
    }
}

QString StoreModuleSections::classTypeAtIndexPath(const platform::IndexPath& indexPath) const {
    // The name is more than a cell class: sizes, insets and spacing are looked up under it too. An
    // empty name stands for an item without an entry in the cell table.
    const int item = indexPath.item();
    switch (sectionKindAtSection(indexPath.section())) {
    case TagGrid:
        // On a tablet the outer two of each four tags take the other cell class: items 0, 3, 4, 7
        // and so on.
        return sectionsOnPad() && (item % 4 == 0 || item % 4 == 3) ? QStringLiteral("BSFatTagCell")
                                                                   : QStringLiteral("BSTagCell");
    case Carousel:
        return QStringLiteral("BSScrollBannerCell");
    case CoverGrid:
        return item == 0 ? QStringLiteral("BSBookSetTitleCell") : QStringLiteral("BSBookCoverCell");
    case SpecialCollection:
        return QStringLiteral("BSSpecialCollectionCell");
    case SpecialPrice:
        return item == 0 ? QStringLiteral("BSBookSetWithImageAndTitleCell")
                         : QStringLiteral("BSScrollBookCoverCell");
    case BookList:
        return item == 0 ? QStringLiteral("BSBookListTitleCell") : QStringLiteral("BSBookListCell");
    case Recommendations:
        return QStringLiteral("BSBookCoverCell");
    default:
        return {};
    }
}

// ---- Data source ----

int StoreModuleSections::numberOfItems(int section) const {
    const auto* modules = group(section);
    if (!modules) {
        return 0;
    }
    qint64 n = 0;
    for (const auto& module : *modules) {
        n += module->cellItmeConut();
    }
    switch (sectionKindAtSection(section)) {
    case CoverGrid:
        // The count includes the title, so n - 1 covers are cut to whole rows and the title is
        // added back. With 3 in a row, n = 9 means 8 covers, of which 6 stay, giving 7; n = 3
        // leaves only the title. Zero is kept out because the formula would turn it into 1.
        if (n > 0) {
            const int r = sectionsCoversInRow();
            n = r * ((n - 1) / r) + 1;
        }
        break;
    case BookList:
        if (sectionsOnPad()) {
            // The total is made odd, so that an even number of books follows the title and the
            // list cells pair up: 5 stays 5, 6 becomes 5, and 2 becomes 1, the title alone. An
            // empty section also gives 1.
            n = n >= 1 ? ((n - 1) | 1) : 1;
        }
        break;
    case SpecialPrice:
        // The two items are the title and a single strip that holds all the books of the set.
        n = n > 0 ? 2 : 0;
        break;
    case NoKind:
        // On the home page a section without a kind shows nothing. Elsewhere it keeps its count,
        // filled with blank cells to which sizeForItem gives a size of 1 by 1.
        if (homePage_) {
            n = 0;
        }
        break;
    default:
        break;
    }
    return int(n);
}

platform::CollectionViewCell*
StoreModuleSections::cellForItem(platform::CollectionView& collection,
                                 const platform::IndexPath& indexPath) {
    const SectionKind kind = sectionKindAtSection(indexPath.section());
    const auto module = moduleAtIndexPath(indexPath);
    const int item = indexPath.item();
    // The static_casts below rely on the cell table making the class that the name stands for; a
    // BSFatTagCell must therefore be a BSTagCell as well.
    auto dequeue = [&](const char* name) {
        return BSCellClassTable::shared().dequeueCell(collection, QString::fromLatin1(name),
                                                      indexPath);
    };
    // The set or its books info may be missing, so the cases below have to cope with null and fall
    // back to an empty title or a null book.
    const std::shared_ptr<BSBookSet> set = module ? module->bookset() : nullptr;
    const std::shared_ptr<BSBooksInfo> info = set ? set->booksInfo() : nullptr;
    switch (kind) {
    case TagGrid: {
        // Item i of the grid shows object i mod 4 of module i div 4.
        auto* cell = static_cast<BSTagCell*>(dequeue(qPrintable(classTypeAtIndexPath(indexPath))));
        const int index = item % 4;
        if (module && index < int(module->objects().size())) {
            cell->setObj(module->objects()[qsizetype(index)]);
        }
        // Set to false as well as to true, because a reused cell would otherwise keep the
        // alignment of its last place.
        cell->setRightAlignment(sectionsOnPad() && index == 0);
        return cell;
    }
    case SpecialCollection: {
        auto* cell = static_cast<BSSpecialCollectionCell*>(dequeue("BSSpecialCollectionCell"));
        cell->updateViewWithBSBookSet(set);
        // Each item but the last of the section draws its lower line.
        cell->setDrawUnderLine(item + 1 < numberOfItems(indexPath.section()));
        return cell;
    }
    case Carousel: {
        // The carousel shows the module's banners and reports taps to the page; push routing
        // finds the cell by its tag.
        auto* cell = static_cast<BSScrollBannerCell*>(dequeue("BSScrollBannerCell"));
        cell->setBanners(module ? module->banners() : ScrollAdSectionView::Banners());
        // The page is known here only as a view controller. If it does not implement the delegate
        // interface, the cast gives null and the carousel is left without a delegate.
        cell->scrollAdView()->setDelegate(dynamic_cast<ScrollAdViewDelegate*>(&page_));
        cell->setTag(kCarouselTag);
        return cell;
    }
    case CoverGrid:
    case BookList: {
        // The cell follows the show type of the books info, whereas its size follows the section
        // kind. The two agree once moduleDidLoad has run for the module, so that call belongs
        // before the section is reloaded.
        const bool list = info && info->showType() == kListShowType;
        if (item == 0) {
            auto* cell = static_cast<BSBookSetTitleCell*>(list ? dequeue("BSBookListTitleCell")
                                                               : dequeue("BSBookSetTitleCell"));
            cell->setTitle(info ? info->name() : QString());
            return cell;
        }
        std::shared_ptr<BookModel> book;
        // The title takes item 0, so item 3 shows book 2. An item past the last book gets a null
        // book.
        if (set && item - 1 < int(set->books().size())) {
            book = set->books()[qsizetype(item - 1)];
        }
        if (list) {
            auto* cell = static_cast<BSBookListCell*>(dequeue("BSBookListCell"));
            // On a tablet the even items are the second of their pair: items 1 and 2 share the
            // first pair, 3 and 4 the next.
            cell->setListCellPosition(sectionsOnPad() && item % 2 == 0);
            cell->setBook(book);
            return cell;
        }
        auto* cell = static_cast<BSBookCoverCell*>(dequeue("BSBookCoverCell"));
        cell->setBook(book, info ? info->showInfo() : QString());
        return cell;
    }
    case SpecialPrice: {
        if (item == 0) {
            auto* cell = static_cast<BSBookSetWithImageAndTitleCell*>(
                dequeue("BSBookSetWithImageAndTitleCell"));
            cell->setTitle(info ? info->name() : QString());
            if (info && set && info->showInfo().contains(QLatin1String(kSectionsCountdownHint))) {
                const double nowMs = double(platform::Clock::current().now().toMSecsSinceEpoch());
                // Counting starts from the later of the set's own time and the device clock, both
                // in milliseconds, so a set loaded a while ago does not show too much time. With
                // an end at 100000, a set time of 40000 and a clock at 45000, the cell gets 55
                // seconds.
                const double from = std::max(set->currentTime(), nowMs);
                cell->timeL()->setHidden(false);
                cell->setTime((set->endTime() - from) / 1000.0);
            } else {
                // Hidden explicitly, because a reused cell may still show the countdown of another
                // set.
                cell->timeL()->setHidden(true);
            }
            return cell;
        }
        // The cover strip of the set's books, given the whole module.
        auto* cell = static_cast<BSScrollBookCoverCell*>(dequeue("BSScrollBookCoverCell"));
        cell->setModule(module);
        return cell;
    }
    default:
        return collection.dequeueReusableCell(sectionsText(kBlankCellIdentifier), indexPath);
    }
}

platform::CollectionReusableView*
StoreModuleSections::viewForSupplementaryElement(platform::CollectionView& collection,
                                                 const QString& kind,
                                                 const platform::IndexPath& indexPath) {
    if (kind == QLatin1String(GSKSectionBackgroundFlowLayout::kElementKindSectionBackground)) {
        auto* background =
            static_cast<BSSectionBackgroud*>(collection.dequeueReusableSupplementaryView(
                kind, sectionsText(kBackgroundIdentifier), indexPath));
        background->setShouldShowLines(showsLines(indexPath.section()));
        if (sectionsOnPad()) {
            const unsigned bits = bgKindAtSection(indexPath.section());
            // A reused background is redrawn only when its bits differ from those of its last
            // section. On a phone the bits are not touched and only the line flag is set.
            if (background->bgKind() != bits) {
                background->setBgKind(quint8(bits));
                background->setNeedsDisplay();
            }
        }
        return background;
    }
    return collection.dequeueReusableSupplementaryView(kind, sectionsText(kHeaderIdentifier),
                                                       indexPath);
}

// ---- Layout ----

QSizeF StoreModuleSections::sizeForItem(const platform::CollectionView& collection,
                                        const platform::IndexPath& indexPath) const {
    const QString name = classTypeAtIndexPath(indexPath);
    if (name.isEmpty()) {
        return {1, 1};
    }
    // Covers are sized by the same hint that cellForItem passes to setBook, so both have to take
    // it from the module's books info. The title at item 0 is sized by its class and the
    // collection's size instead.
    if (sectionKindAtSection(indexPath.section()) == CoverGrid && indexPath.item() != 0) {
        const auto module = moduleAtIndexPath(indexPath);
        const auto set = module ? module->bookset() : nullptr;
        const QString hint = set && set->booksInfo() ? set->booksInfo()->showInfo() : QString();
        return BSCellClassTable::shared().itemSizeInsizeWithShowInfo(name, hint);
    }
    return BSCellClassTable::shared().itemSizeInsize(name, collection.bounds().size());
}

platform::EdgeInsets StoreModuleSections::insetForSection(int section) const {
    // The class of the first item speaks for the whole section, here and for the spacing below: a
    // cover grid takes the insets stored under its title cell, not under its covers.
    const QString name = classTypeAtIndexPath(platform::IndexPath::forItem(0, section));
    return name.isEmpty() ? platform::EdgeInsets{} : BSCellClassTable::shared().edgeInsets(name);
}

double StoreModuleSections::minimumInteritemSpacingForSection(int section) const {
    const QString name = classTypeAtIndexPath(platform::IndexPath::forItem(0, section));
    return name.isEmpty() ? 0 : BSCellClassTable::shared().minimumInteritemSpacing(name);
}

QSizeF StoreModuleSections::referenceSizeForHeader(const platform::CollectionView& collection,
                                                   int section) const {
    // The bands between sections are headers on a phone and footers on a tablet, so each of the
    // two methods turns the other idiom away first.
    if (sectionsOnPad()) {
        return {};
    }
    const SectionKind kind = sectionKindAtSection(section);
    if (kind == Carousel || (homePage_ && kind == NoKind)) {
        return {};
    }
    // The section right below the carousel joins it without a band, unless it is a tag grid.
    if (section > 0 && sectionKindAtSection(section - 1) == Carousel && kind != TagGrid) {
        return {};
    }
    return {collection.bounds().width(), kPhoneHeaderHeight};
}

QSizeF StoreModuleSections::referenceSizeForFooter(const platform::CollectionView& collection,
                                                   int section) const {
    if (!sectionsOnPad()) {
        return {};
    }
    const SectionKind kind = sectionKindAtSection(section);
    // The band appears only where a section with lines is followed by a special collection. After
    // the last section the look-up gives NoKind, so no footer follows it.
    if ((kind == CoverGrid || kind == SpecialCollection || kind == BookList) &&
        sectionKindAtSection(section + 1) == SpecialCollection) {
        return {collection.bounds().width(), kTabletFooterHeight};
    }
    return {};
}

bool StoreModuleSections::showsLines(int section) const {
    const SectionKind kind = sectionKindAtSection(section);
    return kind == CoverGrid || kind == SpecialCollection || kind == BookList;
}

unsigned StoreModuleSections::bgKindAtSection(int section) const {
    // Bit 8 marks a book list, bit 1 a section that is first or follows one without lines, bit 4 a
    // section with no lines below it and bit 2 the opposite of 4. A book list alone on the page
    // gives 8 + 1 + 4 = 13; a cover grid between two others gives 2.
    unsigned bits = 0;
    if (showsLines(section) && sectionKindAtSection(section) == BookList) {
        bits |= 8;
    }
    if (section == 0 || sectionDrawsNoLines(sectionKindAtSection(section - 1))) {
        bits |= 1;
    }
    bits |= sectionDrawsNoLines(sectionKindAtSection(section + 1)) ? 4 : 2;
    return bits;
}

// ---- Taps ----

void StoreModuleSections::openBook(qint64 bookId) {
    // An id of 0 stands for no book and opens nothing.
    if (bookId != 0) {
        RXRightSlide::revealSlideVC(page_,
                                    ScreenFactory::shared().makeBookSlideVC2(bookId).release());
    }
}

void StoreModuleSections::openModuleList(const BSBasicModule& module, bool specialPrice) {
    const auto set = module.bookset();
    const auto info = set ? set->booksInfo() : nullptr;
    const QString name = info ? info->name() : QString();
    // A set without a name opens no list, though the tap is still recorded below with an empty
    // label. A name that is not empty also proves that the set and its info exist, so set can be
    // used unchecked inside.
    if (!name.isEmpty()) {
        ScreenFactory::MoreBooksList list;
        list.booksInfo = info;
        list.netWorkParams = set->bookReleteParams();
        list.functionId = sectionsText(kSectionsListFunction);
        list.title = name;
        list.isSpecialPriceType = specialPrice;
        RXRightSlide::revealSlideVC(page_,
                                    ScreenFactory::shared().makeBSMoreBooksVC(list).release());
    }
    platform::AnalyticsClient::eventsAndPages().event(sectionsText(kEventCategory), name);
}

void StoreModuleSections::didSelectItem(const platform::IndexPath& indexPath) {
    // Sections outside the range of the module groups are not handled here.
    if (indexPath.section() < 0 || indexPath.section() >= moduleSectionCount()) {
        return;
    }
    const auto module = moduleAtIndexPath(indexPath);
    if (!module) {
        return;
    }
    const int item = indexPath.item();
    switch (sectionKindAtSection(indexPath.section())) {
    case TagGrid: {
        const auto& objects = module->objects();
        const int index = item % 4;
        if (index >= int(objects.size())) {
            return;
        }
        const auto& object = objects[qsizetype(index)];
        // The objects of a tag module may be banners or tags, told apart by the cast; anything
        // else is ignored. The router records the analytics event for both, so none is sent here.
        if (auto banner = std::dynamic_pointer_cast<BSBanner>(object)) {
            router_.onTapBanner(banner);
        } else if (auto tag = std::dynamic_pointer_cast<BSTag>(object)) {
            router_.onTapTag(tag);
        }
        return;
    }
    case CoverGrid:
    case BookList: {
        const auto set = module->bookset();
        // The title opens the full list and a cover opens its book, with the same shift by one as
        // in cellForItem. Items past the last book do nothing.
        if (item == 0) {
            openModuleList(*module, false);
        } else if (set && item - 1 < int(set->books().size())) {
            openBook(set->books()[qsizetype(item - 1)]->bookID());
        }
        return;
    }
    case SpecialCollection:
        openModuleList(*module, false);
        return;
    case SpecialPrice:
        // The title and the strip both lead to the full list, which is marked as a special-price
        // one.
        openModuleList(*module, true);
        return;
    default:
        return;
    }
}
