/*
 * Extends the module page with one more collection section, placed right after the module sections
 * and filled from the guess-you-like request. The section callbacks compare the index with
 * recommendationsSection(): a match is handled here and other sections go to the base class.
 * finishedLoadModulesData_ gates the flow: moduleLoadingEnded() sets it when the modules are done,
 * and until then loadMoreRecommendations() requests nothing. didFinishDAO() inserts or reloads the
 * arrived page in that section. The title bar is a separate subview, placed and retitled by
 * delayed main-queue tasks that hold weak pointers.
 */
#include "src/store/BookStoreHomePageVC.h"

#include "src/app/RXRightSlide.h"
#include "src/app/ScreenFactory.h"
#include "src/data/BookModel.h"
#include "src/net/NetError.h"
#include "src/store/BSBookCoverCell.h"
#include "src/store/BSCellClassTable.h"
#include "src/store/BSSectionBackgroud.h"
#include "src/store/BSSectionWithImageAndTitle.h"
#include "src/store/GSKSectionBackgroundFlowLayout.h"
#include "src/store/GuessYouLikeDAO.h"
#include "src/store/StoreModuleSections.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/RXExtention.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/views/Button.h"
#include "platform/views/CollectionView.h"
#include "platform/views/Screen.h"

#include <vector>

namespace {

QString homeText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

bool homeOnPad() {
    return ListCellStyle::isPad();
}

const QColor kHomeButtonBackground(252, 252, 252);
const QColor kHomeRecommendationsBackground(252, 252, 252);
constexpr double kHomeTabletSideBar = 64;
constexpr char kHomeCodeKey[] = "code";
constexpr char kHomeFunctionIdKey[] = "functionId";
constexpr char kHomeBookCoverCellClass[] = "BSBookCoverCell";
// The recommendations take their insets and spacing from this class's entry in the table, although
// their cells are of kHomeBookCoverCellClass.
constexpr char kHomeBookSetTitleCellClass[] = "BSBookSetTitleCell";
// The second failure code that counts as a lost connection.
constexpr qint64 kHomeOtherConnectionFailure = -1;

// On a tablet the side bar's 64 is taken off, so a screen 1024 wide gives 960; elsewhere the full
// width is used. The title bar uses the same width, which keeps it level with the collection's
// edges.
double homeCollectionWidth() {
    const double width = platform::Screen::mainScreen().bounds().width();
    return homeOnPad() ? width - kHomeTabletSideBar : width;
}

} // namespace

BookStoreHomePageVC::BookStoreHomePageVC(std::shared_ptr<BSTopModule> topModule, QObject* parent)
    : BookStoreBaseVC(std::move(topModule), true, parent)
    , guessYouLikeDAO_(std::make_unique<GuessYouLikeDAO>()) {
    guessYouLikeDAO_->setDelegate(this);
    // loadMoreRecommendations() raises the page before it asks, so starting at 0 makes the first
    // request ask for page 1.
    guessYouLikeDAO_->setCurrentPage(0);
}

BookStoreHomePageVC::~BookStoreHomePageVC() {
    // Cleared before the members go, so the request holds no pointer to a page that is being torn
    // down.
    guessYouLikeDAO_->setDelegate(nullptr);
}

// Sections count from zero, so the number of module sections is also the index of the section
// after them: with 5 module sections, 0 to 4 are modules and 5 is the recommendations. It is
// worked out on each call, so the index must not be kept across a change of the modules.
int BookStoreHomePageVC::recommendationsSection() const {
    return sections().moduleSectionCount();
}

QRectF BookStoreHomePageVC::collectionFrame() const {
    return {0, 0, homeCollectionWidth(), platform::Screen::mainScreen().bounds().height()};
}

double BookStoreHomePageVC::bottomContentInset() const {
    return homeOnPad() ? 72 : 108;
}

QString BookStoreHomePageVC::pageViewName() const {
    return homeText(kPageViewName);
}

// Used both for the recommendations' header and for the bar made in placeTitleBar(); the two
// heights have to stay equal for the bar to fit the room the header reserves.
double BookStoreHomePageVC::titleBarHeight() const {
    return homeOnPad() ? 72 : 60;
}

void BookStoreHomePageVC::viewDidLoad() {
    // Has to run first: the lines below use collectionView() without a null check.
    BookStoreBaseVC::viewDidLoad();
    platform::CollectionView* collection = collectionView();
    collection->setAutoresizingMask(platform::View::AutoresizingNone);
    collection->setScrollsToTop(true);

    // The two scroll handlers are stored with the collection, so they reach the page through a
    // weak pointer and do nothing once it is gone.
    QPointer<BookStoreHomePageVC> weak(this);
    platform::PullToRefresh::of(collection)->setAction([weak] {
        if (!weak) {
            return;
        }
        // Read at the moment of the pull, so an action set after the view has loaded still takes
        // effect.
        if (weak->refreshAll_) {
            weak->refreshAll_(weak);
        } else {
            weak->reloadModuleData();
        }
    });
    platform::InfiniteScroll::addTo(collection, [weak] {
        if (weak) {
            weak->loadMoreRecommendations();
        }
    });

    const QRectF screen = platform::Screen::mainScreen().bounds();
    const double side = homeOnPad() ? 56 : 44;
    // The position is computed once from the screen size. On a 390 by 844 phone the side is 44, x
    // is 390 - 44 - 16 = 330 and y is 844 - 44 * 4.5 = 646.
    auto* button = new platform::Button(platform::Button::Type::Custom,
                                        QRectF(screen.width() - side - (homeOnPad() ? 88 : 16),
                                               screen.height() - side * (homeOnPad() ? 3.1 : 4.5),
                                               side, side));
    // Half the side as the radius turns the square into a circle.
    button->setCornerRadius(side / 2);
    button->setBackgroundColor(kHomeButtonBackground);
    const platform::Image arrow =
        platform::Image::named(homeText(kUpArrowImage))
            .withRenderingMode(platform::Image::RenderingMode::AlwaysTemplate);
    button->setBackgroundImage(arrow, platform::Control::StateNormal);
    button->setBackgroundImage(arrow, platform::Control::StateHighlighted);
    // Starts hidden because the page opens at the top; scrollViewDidScroll() shows it further
    // down.
    button->setHidden(true);
    button->addTarget(this, &BookStoreHomePageVC::toTopBtn, platform::Control::TouchUpInside);
    view()->addSubview(button);
    toUpBtn_ = button;
}

// ---- Modules ----

void BookStoreHomePageVC::reloadModuleData() {
    // Cleared before the base class starts loading, so the infinite scroll requests no
    // recommendations while modules are on their way and moduleLoadingEnded() can pass its check
    // again.
    finishedLoadModulesData_ = false;
    BookStoreBaseVC::reloadModuleData();
}

void BookStoreHomePageVC::moduleLoadingEnded() {
    BookStoreBaseVC::moduleLoadingEnded();
    // Lets only the first call after all modules are done go on. Earlier calls stop because
    // modules are still pending, later ones because the flag is already set, so the bar is placed
    // once per load.
    if (finishedLoadModulesData_ || !sections().allModulesDone()) {
        return;
    }
    // Set before the delay, so a recommendations request may start while the bar does not exist
    // yet; the retitling task in didFinishDAO() therefore checks mainFooter_.
    finishedLoadModulesData_ = true;
    QPointer<BookStoreHomePageVC> weak(this);
    platform::DispatchQueue::after(kTitleBarDelayMs, platform::DispatchQueue::main(), [weak] {
        if (weak) {
            weak->placeTitleBar();
        }
    });
}

// Makes the bar on the first call and only moves it on later ones, so a title set by
// didFinishDAO() survives a reload of the modules.
void BookStoreHomePageVC::placeTitleBar() {
    platform::CollectionView* collection = collectionView();
    if (!collection) {
        return;
    }
    if (!mainFooter_) {
        auto* footer = new BSSectionWithImageAndTitle(
            QRectF(0, 0, homeCollectionWidth(), titleBarHeight()), homeText(kRecommendationsTitle));
        collection->addSubview(footer);
        mainFooter_ = footer;
    }
    // The layout has to be brought up to date first, because the content height read below decides
    // where the bar goes.
    collection->layoutElements();
    QRectF frame = mainFooter_->frame();
    // Lines the bar's bottom edge up with the end of the content: with a content height of 2000
    // and a bar of 60, its top is at 1940.
    frame.moveTop(collection->contentSize().height() - frame.height());
    mainFooter_->setFrame(frame);
}

// ---- Recommendations ----

void BookStoreHomePageVC::loadMoreRecommendations() {
    // The user can reach the bottom while modules are still loading; asking then would add books
    // below sections that are still changing.
    if (!finishedLoadModulesData_) {
        return;
    }
    guessYouLikeDAO_->setCurrentPage(guessYouLikeDAO_->currentPage() + 1);
    guessYouLikeDAO_->requestGuessYouLikeBookList();
}

// Ends both the pull-down and the bottom spinner, since the callers do not track which gesture was
// in progress. The bottom one is looked up and checked, as the collection may be gone.
void BookStoreHomePageVC::stopAnimations() {
    stopPullToRefresh();
    if (platform::CollectionView* collection = collectionView()) {
        if (platform::InfiniteScroll* more = platform::InfiniteScroll::of(collection)) {
            more->stopAnimating();
        }
    }
}

void BookStoreHomePageVC::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) {
    // Goes on only for this page's own request and only when the reply names the expected
    // function; a reply without user info is ignored.
    if (&dao != guessYouLikeDAO_.get() || !userInfo ||
        userInfo->value(QLatin1String(kHomeFunctionIdKey)).toString() !=
            QLatin1String(GuessYouLikeDAO::kFunctionId)) {
        return;
    }
    QPointer<BookStoreHomePageVC> weak(this);
    // The bar and the clock are both read when the task runs, not when the reply arrives. At 14:05
    // local time the title becomes "14:05" followed by the text of kUpdatedText.
    platform::DispatchQueue::after(kTitleUpdateDelayMs, platform::DispatchQueue::main(), [weak] {
        if (weak && weak->mainFooter_) {
            const QString time = platform::Clock::current().now().toLocalTime().toString(
                QString::fromLatin1(kTimeFormat));
            weak->mainFooter_->setTitle(homeText(kUpdatedFormat).arg(time, homeText(kUpdatedText)));
        }
    });
    stopAnimations();
    platform::CollectionView* collection = collectionView();
    if (!collection) {
        return;
    }
    const int section = recommendationsSection();
    // The collection's own count is what is on screen, while the request's list already holds the
    // new page. With 20 shown and 40 books, items 20 to 39 are inserted and the first 20 are left
    // alone.
    const int shown = collection->numberOfItems(section);
    const int books = int(guessYouLikeDAO_->dataArr().size());
    if (shown > 0 && books > shown) {
        // A further page adds its books after those shown: the rows in view keep their cells
        // rather than being made again and faded over.
        std::vector<platform::IndexPath> added;
        for (int item = shown; item < books; ++item) {
            added.push_back(platform::IndexPath::forItem(item, section));
        }
        // A batch that does not add up reloads the whole collection by itself.
        collection->insertItems(added);
        return;
    }
    // Reached when nothing was shown yet, as with the first page, or when the list did not grow;
    // there is no tail to insert, so the section is built anew.
    collection->reloadSections({section});
}

void BookStoreHomePageVC::didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) {
    if (&dao != guessYouLikeDAO_.get()) {
        return;
    }
    // A missing code reads as 0. Only the two connection codes bring up a message; other failures
    // just end the animations below.
    const qint64 code = userInfo.value(QLatin1String(kHomeCodeKey)).toLongLong();
    if (code == NetError::kConnectionFailure || code == kHomeOtherConnectionFailure) {
        RXExtention::showErrorWithStatusDuration(
            platform::localizedString(homeText(kConnectionFailureKey)), 1);
    }
    stopAnimations();
}

// ---- Back to top ----

void BookStoreHomePageVC::toTopBtn() {
    platform::CollectionView* collection = collectionView();
    if (!collection) {
        return;
    }
    QPointer<BookStoreHomePageVC> weak(this);
    // The offset is set without an animation of its own, because the surrounding block supplies
    // the duration. The completion runs later, when the page may be gone, so it checks the weak
    // pointer before touching the button or the collection.
    platform::View::animate(
        kToTopSeconds, [collection] { collection->setContentOffset(QPointF(0, 0), false); },
        [weak](bool) {
            if (weak && weak->toUpBtn_) {
                weak->toUpBtn_->setHidden(true);
                if (weak->collectionView()) {
                    weak->collectionView()->setBounces(true);
                }
            }
        });
}

void BookStoreHomePageVC::scrollViewDidScroll(platform::ScrollView* scrollView) {
    if (toUpBtn_ && scrollView) {
        // On a screen 844 high the threshold is 1.2 * 844 = 1012.8, so an offset of 1012 keeps the
        // button hidden and 1013 shows it.
        const double threshold = kToTopThreshold * platform::Screen::mainScreen().bounds().height();
        toUpBtn_->setHidden(scrollView->contentOffset().y() < threshold);
    }
}

// ---- The collection ----

int BookStoreHomePageVC::numberOfSections(platform::CollectionView* collectionView) {
    // The extra section is counted even while it has no books, so its header is there before the
    // first page arrives. The base count has to equal moduleSectionCount(), or
    // recommendationsSection() would point at the wrong section.
    return BookStoreBaseVC::numberOfSections(collectionView) + 1;
}

int BookStoreHomePageVC::numberOfItems(platform::CollectionView* collectionView, int section) {
    if (section == recommendationsSection()) {
        return int(guessYouLikeDAO_->dataArr().size());
    }
    return BookStoreBaseVC::numberOfItems(collectionView, section);
}

platform::CollectionViewCell*
BookStoreHomePageVC::cellForItem(platform::CollectionView* collectionView,
                                 const platform::IndexPath& indexPath) {
    if (indexPath.section() != recommendationsSection()) {
        return BookStoreBaseVC::cellForItem(collectionView, indexPath);
    }
    // The cast is unchecked: it relies on the class table making a BSBookCoverCell for this name.
    auto* cell = static_cast<BSBookCoverCell*>(BSCellClassTable::shared().dequeueCell(
        *collectionView, homeText(kHomeBookCoverCellClass), indexPath));
    const auto books = guessYouLikeDAO_->books();
    // An item past the end of the list gets a null book instead of an out-of-range read.
    cell->setBook(indexPath.item() < books.size() ? books[indexPath.item()] : nullptr);
    return cell;
}

platform::CollectionReusableView*
BookStoreHomePageVC::viewForSupplementaryElement(platform::CollectionView* collectionView,
                                                 const QString& kind,
                                                 const platform::IndexPath& indexPath) {
    if (indexPath.section() != recommendationsSection()) {
        return BookStoreBaseVC::viewForSupplementaryElement(collectionView, kind, indexPath);
    }
    if (kind == QLatin1String(GSKSectionBackgroundFlowLayout::kElementKindSectionBackground)) {
        auto* background =
            static_cast<BSSectionBackgroud*>(collectionView->dequeueReusableSupplementaryView(
                kind, homeText(StoreModuleSections::kBackgroundIdentifier), indexPath));
        // The view comes from a reuse queue and may have served another section, so its lines and
        // colour are set every time.
        background->setShouldShowLines(false);
        background->setBackgroundColor(kHomeRecommendationsBackground);
        // The kind is reset on tablets only, and the redraw is asked for only when it really
        // changes.
        if (homeOnPad() && background->bgKind() != 0) {
            background->setBgKind(0);
            background->setNeedsDisplay();
        }
        return background;
    }
    // Any kind other than the background is answered with the header view.
    return collectionView->dequeueReusableSupplementaryView(
        kind, homeText(StoreModuleSections::kHeaderIdentifier), indexPath);
}

std::optional<QSizeF> BookStoreHomePageVC::sizeForItem(platform::CollectionView* collectionView,
                                                       platform::CollectionViewLayout* layout,
                                                       const platform::IndexPath& indexPath) {
    if (indexPath.section() != recommendationsSection()) {
        return BookStoreBaseVC::sizeForItem(collectionView, layout, indexPath);
    }
    // The item index plays no part, so all recommendations have one size.
    return BSCellClassTable::shared().itemSizeInsizeWithShowInfo(homeText(kHomeBookCoverCellClass),
                                                                 QString());
}

std::optional<platform::EdgeInsets>
BookStoreHomePageVC::insetForSection(platform::CollectionView* collectionView,
                                     platform::CollectionViewLayout* layout, int section) {
    if (section != recommendationsSection()) {
        return BookStoreBaseVC::insetForSection(collectionView, layout, section);
    }
    return BSCellClassTable::shared().edgeInsets(homeText(kHomeBookSetTitleCellClass));
}

std::optional<qreal> BookStoreHomePageVC::minimumInteritemSpacingForSection(
    platform::CollectionView* collectionView, platform::CollectionViewLayout* layout, int section) {
    if (section != recommendationsSection()) {
        return BookStoreBaseVC::minimumInteritemSpacingForSection(collectionView, layout, section);
    }
    return BSCellClassTable::shared().minimumInteritemSpacing(homeText(kHomeBookSetTitleCellClass));
}

std::optional<QSizeF>
BookStoreHomePageVC::referenceSizeForHeader(platform::CollectionView* collectionView,
                                            platform::CollectionViewLayout* layout, int section) {
    if (section != recommendationsSection()) {
        return BookStoreBaseVC::referenceSizeForHeader(collectionView, layout, section);
    }
    // Reserves a strip as high as the title bar, which is laid over the content rather than
    // supplied as this header.
    return QSizeF(collectionView->bounds().width(), titleBarHeight());
}

std::optional<QSizeF>
BookStoreHomePageVC::referenceSizeForFooter(platform::CollectionView* collectionView,
                                            platform::CollectionViewLayout* layout, int section) {
    if (section != recommendationsSection()) {
        return BookStoreBaseVC::referenceSizeForFooter(collectionView, layout, section);
    }
    // This section has no footer of its own; despite its name, mainFooter_ is a plain subview and
    // takes no room in the layout.
    return QSizeF();
}

void BookStoreHomePageVC::didSelectItem(platform::CollectionView* collectionView,
                                        const platform::IndexPath& indexPath) {
    if (indexPath.section() != recommendationsSection()) {
        BookStoreBaseVC::didSelectItem(collectionView, indexPath);
        return;
    }
    const auto books = guessYouLikeDAO_->books();
    // Checks both ends before indexing, so a tap on an item the list no longer holds is dropped.
    if (indexPath.item() < 0 || indexPath.item() >= books.size()) {
        return;
    }
    const qint64 bookId = books[indexPath.item()]->bookID();
    // A book ID of 0 opens nothing. Otherwise the new page's unique_ptr is released and
    // revealSlideVC() receives the raw pointer.
    if (bookId != 0) {
        RXRightSlide::revealSlideVC(*this,
                                    ScreenFactory::shared().makeBookSlideVC2(bookId).release());
    }
}
