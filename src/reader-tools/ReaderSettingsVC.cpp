/*
 * Runs the reader's settings table of fonts, a Wi-Fi upload row and page animations. fonts_ holds
 * the system font followed by the database's fonts, and row numbers index it, so list and table
 * must change together. A tapped font is kept in selectedFontID_ and reaches ReaderManager on
 * closing, while an animation is set at once. From appearing to disappearing this object is the
 * manager's delegate and shows download reports on the rows. isLockedRow decides which rows are
 * marked, and remarkSection brings the cells and the table's selection into line with it.
 */
#include "reader-tools/ReaderSettingsVC.h"

#include "app/NKNavigationController.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/RXDBManager.h"
#include "library/WifiUploadPageMaker.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/UserDefaults.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Application.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationBar.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "reader-tools/NavigationItem+ReaderLeftBackBtn.h"
#include "reader-tools/ReaderBaseCell.h"
#include "reader-tools/ReaderDownloadCell.h"
#include "ui/PopupNavigationBar.h"
#include "ui/QVBaseToastView.h"
#include "ui/QVOptionalToastView.h"
#include "ui/RXExtention.h"
#include "ui/RXSectionHeader.h"
#include "util/NetworkUtil.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <memory>

namespace {

using platform::IndexPath;
using Key = ReaderManager::ReaderColorKey;

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

qreal byIdiom(qreal phone, qreal pad) {
    return isPad() ? pad : phone;
}

constexpr qreal kPhoneRowHeight = 44;
constexpr qreal kPadRowHeight = 48;
// The sums give 52 on a phone and 78 on a tablet, against 32 and 48 for a header without a title.
constexpr qreal kPhoneTitledHeaderHeight = 8 + 12 + 32;
constexpr qreal kPadTitledHeaderHeight = 16 + 14 + 48;
constexpr qreal kPhoneUntitledHeaderHeight = 32;
constexpr qreal kPadUntitledHeaderHeight = 48;
constexpr qreal kFooterHeight = 4;
constexpr qreal kPhoneBottomInset = 32;
constexpr qreal kPadBottomInset = 48;
constexpr qreal kPhoneSeparatorInset = 16;
constexpr qreal kPadSeparatorInset = 24;

// A title's position is also the value handed to setTpAnimationType, so reordering this list
// changes what each row sets.
const char* const kAnimationTitles[ReaderSettingsVC::kAnimationRowCount] = {
    ReaderSettingsVC::kContinuousTitle,
    ReaderSettingsVC::kSlideTitle,
    ReaderSettingsVC::kCurlTitle,
    ReaderSettingsVC::kNoAnimationTitle,
};

QColor readerColor(qint64 key) {
    return ReaderManager::sharedManager().colorWithKey(key);
}

// The number a download button shows: its percentage, 0 while it reads "下载".
double shownProgress(const QString& title) {
    // "45%" loses its sign and parses as 45. Text that is no number counts as 0, so a first report
    // of 0 or more passes the comparison in readerFont.
    QString figure = title;
    figure.remove(QLatin1Char('%'));
    bool ok = false;
    const double value = figure.toDouble(&ok);
    return ok ? value : 0;
}

// Lines of a row: a top line on the first row, a full-width separator under the
// last one, an inset one under the others.
void placeRowLines(CustomSeperatorLineCell* cell, int row, int rowCount) {
    // A row that stands alone is first and last at once, so it gets both the top line and the
    // full-width separator.
    cell->setDrawHeadLine(row == 0);
    cell->setSeparatorLineInset(
        row == rowCount - 1 ? 0 : byIdiom(kPhoneSeparatorInset, kPadSeparatorInset));
    cell->setShouldDrawSeperatorLine(true);
}

// A file name of the fonts folder for a received file: the base name of what
// the sender called it, and, when a file of that name is there already, the
// first free "name-N.ext". Empty for a name that names no file.
QString freeFontFileName(const QString& sentName) {
    // Keeps what follows the last slash: "a/b/Kai.ttf" gives "Kai.ttf", and a name ending in a
    // slash gives an empty string.
    const QString base = QFileInfo(sentName).fileName();
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String("..")) {
        return {};
    }
    // A font object resolves the path here just as didAddFont does for its destination, so the
    // check looks where the file will be written.
    ReaderFont probe;
    probe.setPath(base);
    if (!QFileInfo::exists(probe.fullPath())) {
        return base;
    }
    const QFileInfo parts(base);
    // The stem runs to the last dot, so a taken "Kai.v2.ttf" is tried as "Kai.v2-1.ttf", then
    // "Kai.v2-2.ttf".
    const QString stem = parts.completeBaseName();
    const QString suffix = parts.suffix().isEmpty() ? QString() : QLatin1Char('.') + parts.suffix();
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(suffix);
        probe.setPath(candidate);
        if (!QFileInfo::exists(probe.fullPath())) {
            return candidate;
        }
    }
}

// Moves a file, copying across file systems.
bool moveFile(const QString& from, const QString& to) {
    if (QFile::rename(from, to)) {
        return true;
    }
    // QFile::copy, like rename, refuses a destination that exists, so a file already there is not
    // overwritten.
    if (!QFile::copy(from, to)) {
        return false;
    }
    // The result is not checked: once the copy exists the move counts as done, even if the source
    // stays behind.
    QFile::remove(from);
    return true;
}

} // namespace

// The style argument is ignored; loadView makes a grouped table.
ReaderSettingsVC::ReaderSettingsVC(platform::TableView::Style, QObject* parent)
    : ViewController(parent) {}

// The manager must not keep a destroyed object as its delegate. The comparison leaves the
// registration alone if another object has taken it over.
ReaderSettingsVC::~ReaderSettingsVC() {
    ReaderManager& reader = ReaderManager::sharedManager();
    if (reader.fdDelegate() == this) {
        reader.setFdDelegate(nullptr);
    }
}

platform::TableView* ReaderSettingsVC::tableView() const {
    return table_;
}

void ReaderSettingsVC::loadView() {
    auto* table = new platform::TableView(QRectF(), platform::TableView::Style::Grouped);
    table->setDataSource(this);
    table->setDelegate(this);
    table_ = table;
    setView(table);
}

void ReaderSettingsVC::viewDidLoad() {
    ViewController::viewDidLoad();
    RXDBManager::sharedInstance().initialDownloadableFonts();
    // The working choice starts from the stored id; dismiss later compares it with the manager's
    // font.
    selectedFontID_ = platform::UserDefaults::standard().integerForKey(
        QLatin1String(ReaderManager::kReaderFontIdKey));
    reloadFonts();

    platform::TableView* table = tableView();
    // cellForRow casts the dequeued cells to these classes and uses the result directly, so
    // identifier and class must change together in both places.
    table->registerCellClass<ReaderBaseCell>(QLatin1String(kWifiCellIdentifier));
    table->registerCellClass<ReaderDownloadCell>(QLatin1String(kAnimationCellIdentifier));
    table->registerCellClass<ReaderDownloadCell>(QLatin1String(kFontCellIdentifier));
    table->registerHeaderFooterClass(
        QLatin1String(kHeaderIdentifier),
        [](const QString& identifier) { return new RXSectionHeader(identifier); });

    styleNavigationBar();
    platform::Application::shared().setStatusBarHidden(
        false, platform::Application::StatusBarAnimation::Slide);
    ReaderLeftBackBtn::setupLeftBackBtnWithSel(
        *navigationItem(), [this](platform::Control*, platform::Event*) { dismiss(); }, this);
    setTitle(QString::fromUtf8(kTitle));

    table->setBackgroundColor(readerColor(Key::ReaderColorKeyFill));
    table->setBackgroundView(nullptr);
    table->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    platform::EdgeInsets inset = table->contentInset();
    inset.bottom = byIdiom(kPhoneBottomInset, kPadBottomInset);
    table->setContentInset(inset);
    // Lets a font row and an animation row stay selected side by side; remarkSection deselects the
    // outdated rows within each section.
    table->setAllowsMultipleSelection(true);
    // The table may have asked for its rows when it was made, before the fonts were read.
    table->reloadData();
}

void ReaderSettingsVC::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Again here: the navigation controller puts its own bar picture in place once it loads,
    // which comes after this screen loaded.
    styleNavigationBar();
    ReaderManager::sharedManager().setFdDelegate(this);
    // Rebuilds the marks at each appearance from selectedFontID_ and the manager's current
    // animation type.
    remarkSection(FontSection);
    remarkSection(AnimationSection);
}

void ReaderSettingsVC::styleNavigationBar() {
    if (platform::NavigationController* navigation = navigationController()) {
        // The background picture needs a PopupNavigationBar; the title colour is set on whatever
        // bar the controller has.
        if (auto* bar = qobject_cast<PopupNavigationBar*>(navigation->navigationBar())) {
            bar->setBGImage(ReaderManager::imageNamed(QLatin1String(kBarBackgroundImage),
                                                      Key::ReaderColorKeyBackground));
        }
        navigation->navigationBar()->setTitleColor(readerColor(Key::ReaderColorKeyText));
    }
}

void ReaderSettingsVC::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    platform::AnalyticsClient::pageViews().beginLogPageView(QString::fromUtf8(kPageViewName));
}

void ReaderSettingsVC::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    ReaderManager& reader = ReaderManager::sharedManager();
    // Another object may have become the delegate by now, and its registration must stay.
    if (reader.fdDelegate() == this) {
        reader.setFdDelegate(nullptr);
    }
    platform::AnalyticsClient::pageViews().endLogPageView(QString::fromUtf8(kPageViewName));
}

unsigned ReaderSettingsVC::supportedInterfaceOrientations() const {
    return MaskAll;
}

// ---- Fonts ----

void ReaderSettingsVC::reloadFonts() {
    // Built aside and swapped in: the table may ask for its rows while the database answers.
    std::vector<ReaderFont> fonts;
    // The system font must stay at index 0: willDeleteFont deletes only rows above 0 and falls
    // back to selecting row 0.
    ReaderFont system;
    system.setSid(ReaderFont::kSystemFontId);
    system.setName(QString::fromUtf8(kSystemFontName));
    fonts.push_back(system);
    for (const auto& font : RXDBManager::sharedInstance().allLocalFonts()) {
        // Null entries are skipped, so a row number is a position in fonts_ and not in the
        // database's result.
        if (font) {
            fonts.push_back(*font);
        }
    }
    fonts_ = std::move(fonts);
}

// Hands out a copy, which stays valid when fonts_ is replaced, and nothing for an index outside
// the list.
std::optional<ReaderFont> ReaderSettingsVC::fontAtIndex(qint64 index) const {
    if (index < 0 || index >= qint64(fonts_.size())) {
        return std::nullopt;
    }
    return fonts_[size_t(index)];
}

// Gives -1 for an id that is not listed; callers must test for it before indexing fonts_.
int ReaderSettingsVC::rowOfFont(qint64 fontId) const {
    const auto it = std::find_if(fonts_.cbegin(), fonts_.cend(),
                                 [&](const ReaderFont& font) { return font.sid() == fontId; });
    return it == fonts_.cend() ? -1 : int(it - fonts_.cbegin());
}

QString ReaderSettingsVC::titleForSection(int section) {
    switch (section) {
    case FontSection:
        return QString::fromUtf8(kFontSectionTitle);
    case AnimationSection:
        return QString::fromUtf8(kAnimationSectionTitle);
    default:
        return {};
    }
}

// Null covers an unlisted font, a table not yet made and a row without such a cell. The download
// reports take it as nothing to refresh.
ReaderDownloadCell* ReaderSettingsVC::cellNeedRefrsh(const ReaderFont& font) const {
    const int row = rowOfFont(font.sid());
    platform::TableView* table = tableView();
    if (row < 0 || !table) {
        return nullptr;
    }
    return qobject_cast<ReaderDownloadCell*>(table->cellForRow(IndexPath(FontSection, row)));
}

// Fonts are matched by id, since their row numbers shift when the list changes; an animation is
// matched by its row number, which is its type. The Wi-Fi row is not lockable.
bool ReaderSettingsVC::isLockedRow(const IndexPath& indexPath) const {
    if (indexPath.section() == FontSection) {
        const std::optional<ReaderFont> font = fontAtIndex(indexPath.row());
        return font && font->sid() == selectedFontID_;
    }
    if (indexPath.section() == AnimationSection) {
        return indexPath.row() == ReaderManager::sharedManager().tpAnimationType();
    }
    return false;
}

// Works in three passes: lock or unlock the visible cells, drop selections that are out of date,
// then select the locked row. When the choice goes from font row 1 to row 3, both cells are
// repainted if visible, row 1 is deselected and row 3 selected.
void ReaderSettingsVC::remarkSection(int section) {
    platform::TableView* table = tableView();
    if (!table) {
        return;
    }
    for (const IndexPath& path : table->indexPathsForVisibleRows()) {
        if (path.section() != section) {
            continue;
        }
        if (auto* cell = qobject_cast<ReaderDownloadCell*>(table->cellForRow(path))) {
            cell->setLocked(isLockedRow(path));
        }
    }
    // The table's own selection follows the marks, so that a later tap on a row
    // that lost its mark selects it again instead of deselecting it.
    for (const IndexPath& path : table->indexPathsForSelectedRows()) {
        if (path.section() == section && !isLockedRow(path)) {
            table->deselectRow(path, false);
        }
    }
    // Counts through all rows of the section because the chosen one may be off screen;
    // ScrollPosition::None keeps the table from scrolling to it.
    const int rows = table->numberOfRows(section);
    for (int row = 0; row < rows; ++row) {
        const IndexPath path(section, row);
        if (isLockedRow(path)) {
            table->selectRow(path, false, platform::TableView::ScrollPosition::None);
        }
    }
}

void ReaderSettingsVC::reloadTable() {
    if (platform::TableView* table = tableView()) {
        table->reloadData();
        remarkSection(FontSection);
        remarkSection(AnimationSection);
    }
}

// ---- Downloads ----

void ReaderSettingsVC::onTapDownload(RXSimpleDownloadCell* cell) {
    // Without a network the tap ends in a message. On Wi-Fi the download starts at once; on
    // another connection the user is asked first, and the yes button runs the same start function.
    if (!NetworkUtil::IsEnableNetwork()) {
        RXExtention::dismissWithError(QString::fromUtf8(kNoNetworkMessage));
        return;
    }
    // The answer may come after the row or the screen is gone, so both are held weakly. The index
    // path is looked up when the download starts, as rows may have moved since the tap.
    QPointer<RXSimpleDownloadCell> row(cell);
    QPointer<ReaderSettingsVC> self(this);
    auto start = [self, row] {
        if (self && row && self->tableView()) {
            self->startDownloadOfRow(self->tableView()->indexPathForCell(row));
        }
    };
    if (NetworkUtil::IsEnableWIFI()) {
        start();
        return;
    }
    std::unique_ptr<QVOptionalToastView> question(QVBaseToastView::toastViewOptionWithTitle(
        QString::fromUtf8(kNoWifiDownloadQuestion),
        QVToastButtonItem{QString::fromUtf8(kNoWifiDownloadNo), {}},
        QVToastButtonItem{QString::fromUtf8(kNoWifiDownloadYes), start}));
    question->show();
    // A shown dialog belongs to its window.
    if (question->superview()) {
        // If the dialog did not get a superview, the unique_ptr still owns it and deletes it on
        // return.
        question.release();
    }
}

void ReaderSettingsVC::startDownloadOfRow(const IndexPath& indexPath) {
    // The path comes from a lookup by cell that may run well after the tap, so it is checked
    // before it is used to find a font.
    if (!indexPath.isValid() || indexPath.section() != FontSection) {
        return;
    }
    if (const std::optional<ReaderFont> font = fontAtIndex(indexPath.row())) {
        ReaderManager::sharedManager().startToDownloadFont(*font);
    }
}

// Puts a progress report on the font's row when that row has a cell. With 40% on the button, a
// report of 35 is dropped, while 40 or 55 is applied.
void ReaderSettingsVC::readerFont(const ReaderFont& font, double progressUpdated) {
    ReaderDownloadCell* cell = cellNeedRefrsh(font);
    if (!cell) {
        return;
    }
    DownloadBtn* button = cell->downloadBtn();
    // Reports may arrive out of order; the figure never goes back.
    if (progressUpdated < shownProgress(button->currentTitle())) {
        return;
    }
    button->setCType(2);
    button->setDownloadProgress(progressUpdated);
}

void ReaderSettingsVC::readerFontDownloadFinished(const ReaderFont& font) {
    if (ReaderDownloadCell* cell = cellNeedRefrsh(font)) {
        cell->setDownloadBtnShow(false);
    }
}

void ReaderSettingsVC::readerFontDownloadFailed(const ReaderFont& font) {
    if (ReaderDownloadCell* cell = cellNeedRefrsh(font)) {
        // Puts the button back into the state cellForRow gives to a font that is not downloaded.
        cell->setDownloadBtnShow(true);
        cell->downloadBtn()->setCType(0);
        cell->downloadBtn()->setBtnType(DownloadBtn::TypeDownload);
    }
}

// ---- The Wi-Fi upload page ----

void ReaderSettingsVC::openWIFIUpload() {
    if (!NetworkUtil::IsEnableWIFI()) {
        RXExtention::showErrorWithStatusDuration(QString::fromUtf8(kNoWifiUploadMessage),
                                                 kNoWifiUploadMessageSeconds);
        return;
    }
    platform::ViewController* page =
        WifiUploadPageMaker::shared().initWithStartServerIsFont(true, this);
    if (!page) {
        return;
    }
    auto* navigation = new NKNavigationController(page);
    navigation->setModalPresentationStyle(isPad() ? ModalPresentationStyle::FormSheet
                                                  : ModalPresentationStyle::Custom);
    presentViewController(navigation, true);
}

bool ReaderSettingsVC::didAddFont(const QString& path, const QString& name) {
    // A file that yields no family name is refused before anything is moved, so it stays at its
    // path.
    const std::optional<QString> family = ReaderManager::parseFontFamilyName(path);
    if (!family || family->isEmpty()) {
        return false;
    }
    // The sender's name is only a wish: its folders are dropped and a taken name
    // is not overwritten.
    const QString fileName = freeFontFileName(name);
    if (fileName.isEmpty()) {
        return false;
    }
    ReaderFont font;
    font.setPath(fileName);
    font.setFamilyName(*family);
    const QString destination = font.fullPath();
    // The destination folder has to exist before the move, since neither renaming nor copying
    // creates it.
    QDir().mkpath(QFileInfo(destination).absolutePath());
    if (!moveFile(path, destination) || !QFileInfo(destination).isFile()) {
        return false;
    }
    if (!RXDBManager::sharedInstance().saveFont(font)) {
        // Takes the moved file away again when the record cannot be saved, so that no font file is
        // left without an entry in the list.
        QFile::remove(destination);
        return false;
    }
    // fonts_ is refreshed first because the table reads its row count and cells from it during the
    // reload.
    reloadFonts();
    reloadTable();
    return true;
}

void ReaderSettingsVC::willDeleteFont(const ReaderFont& font) {
    const int row = rowOfFont(font.sid());
    // Row 0 is the system font and -1 an unlisted one; neither is deleted.
    if (row > 0) {
        // Only the id of the passed font is used; the path comes from the listed entry. It is
        // copied so that it does not depend on fonts_ staying unchanged.
        const ReaderFont entry = fonts_[size_t(row)];
        ReaderManager& reader = ReaderManager::sharedManager();
        RXDBManager::sharedInstance().deleteFont(entry.sid());
        // When the font in use is the one deleted, the manager gets a default font before the old
        // one is unloaded, and the choice moves to the system font's row.
        if (reader.font().sid() == entry.sid()) {
            reader.setFont(ReaderFont());
            selectedFontID_ = ReaderFont::kSystemFontId;
            if (platform::TableView* table = tableView()) {
                table->selectRow(IndexPath(FontSection, 0), false,
                                 platform::TableView::ScrollPosition::None);
            }
        }
        reader.unloadFont(entry);
        if (!entry.fullPath().isEmpty()) {
            QFile::remove(entry.fullPath());
        }
    }
    reloadFonts();
    reloadTable();
}

// ---- Closing ----

void ReaderSettingsVC::dismiss() {
    ReaderManager& reader = ReaderManager::sharedManager();
    // The font is applied here, once, and only if it differs from the manager's. After taps on
    // three fonts only the last one is set; a choice that is no longer listed is skipped.
    if (selectedFontID_ != reader.font().sid()) {
        if (const int row = rowOfFont(selectedFontID_); row >= 0) {
            reader.setFont(fonts_[size_t(row)]);
        }
    }
    // On a phone this hides the status bar that viewDidLoad showed, provided the view is in a
    // window.
    if (!isPad() && isViewLoaded() && view()->window()) {
        platform::Application::shared().setStatusBarHidden(
            true, platform::Application::StatusBarAnimation::Slide);
    }
    dismissViewControllerAnimated(true);
}

// ---- The table ----

int ReaderSettingsVC::numberOfSections(platform::TableView*) {
    return SectionCount;
}

int ReaderSettingsVC::numberOfRows(platform::TableView*, int section) {
    switch (section) {
    case FontSection:
        // cellForRow indexes fonts_ by row without a range check, so a change in its size must
        // reach the table through reloadData or deleteRows.
        return int(fonts_.size());
    case WifiSection:
        return 1;
    case AnimationSection:
        return kAnimationRowCount;
    default:
        return 0;
    }
}

// Fills in the text, lines and download button; the locked mark is left to willDisplayCell.
platform::TableViewCell* ReaderSettingsVC::cellForRow(platform::TableView* tableView,
                                                      const IndexPath& indexPath) {
    const int row = indexPath.row();
    if (indexPath.section() == WifiSection) {
        auto* cell = qobject_cast<ReaderBaseCell*>(
            tableView->dequeueReusableCell(QLatin1String(kWifiCellIdentifier), indexPath));
        cell->textLabel()->setText(QString::fromUtf8(kWifiUploadTitle));
        cell->textLabel()->setTextColor(readerColor(Key::ReaderColorKeyAccent));
        placeRowLines(cell, 0, 1);
        return cell;
    }
    const bool fonts = indexPath.section() == FontSection;
    auto* cell = qobject_cast<ReaderDownloadCell*>(tableView->dequeueReusableCell(
        QLatin1String(fonts ? kFontCellIdentifier : kAnimationCellIdentifier), indexPath));
    placeRowLines(cell, row, numberOfRows(tableView, indexPath.section()));
    if (!fonts) {
        // Animation rows share the font rows' cell class but have nothing to download.
        cell->setDownloadBtnShow(false);
        cell->textLabel()->setText(QString::fromUtf8(kAnimationTitles[row]));
        return cell;
    }
    const ReaderFont& font = fonts_[size_t(row)];
    cell->updateTextLabelWithFontInfo(font);
    const bool missing = !font.hasDownloaded();
    cell->setDownloadBtnShow(missing);
    if (missing) {
        cell->downloadBtn()->setCType(0);
        cell->downloadBtn()->setBtnType(DownloadBtn::TypeDownload);
        // The cell keeps the callback and may outlast this controller; with the weak pointer a
        // late tap then does nothing.
        QPointer<ReaderSettingsVC> self(this);
        cell->setCallBack([self](RXSimpleDownloadCell* tapped) {
            if (self) {
                self->onTapDownload(tapped);
            }
        });
    }
    return cell;
}

bool ReaderSettingsVC::canEditRow(platform::TableView*, const IndexPath& indexPath) {
    if (indexPath.section() != FontSection) {
        return false;
    }
    const std::optional<ReaderFont> font = fontAtIndex(indexPath.row());
    // The system font has no file to give up, the chosen font must stay available until dismiss
    // applies it, and a font not yet downloaded has nothing to delete.
    return font && font->sid() != ReaderFont::kSystemFontId && font->sid() != selectedFontID_ &&
           font->hasDownloaded();
}

void ReaderSettingsVC::commitEditingStyle(platform::TableView* tableView,
                                          platform::TableViewCell::EditingStyle style,
                                          const IndexPath& indexPath) {
    // The conditions are tested again at the commit, since the choice may have changed after the
    // row was offered for editing.
    if (style != platform::TableViewCell::EditingStyle::Delete ||
        !canEditRow(tableView, indexPath)) {
        return;
    }
    deleteFontAtRow(indexPath.row());
}

void ReaderSettingsVC::deleteFontAtRow(int row) {
    // Copied because the erase below destroys the list's own entry while the font is still needed.
    const ReaderFont font = fonts_[size_t(row)];
    const IndexPath path(FontSection, row);
    platform::TableView* table = tableView();
    ReaderManager& reader = ReaderManager::sharedManager();
    // Told apart by id: a user font may be listed before a built-in one.
    if (font.isUserFont()) {
        // The record goes first: if the database refuses, the file, the loaded font and the row
        // all stay as they were.
        if (!RXDBManager::sharedInstance().deleteFont(font.sid())) {
            return;
        }
        reader.unloadFont(font);
        QFile::remove(font.fullPath());
        // The erase must come before deleteRows, as the table counts its rows from fonts_:
        // deleting one of 6 fonts, it has to find 5 afterwards.
        fonts_.erase(fonts_.begin() + row);
        table->deleteRows({path}, platform::TableView::RowAnimation::Automatic);
        return;
    }
    // A built-in font loses its file but keeps its row, where the download button comes back so
    // that it can be fetched again.
    reader.unloadFont(font);
    if (QFile::remove(font.fullPath())) {
        if (auto* cell = qobject_cast<ReaderDownloadCell*>(table->cellForRow(path))) {
            cell->setDownloadBtnShow(true);
        }
        table->reloadRows({path}, platform::TableView::RowAnimation::None);
    } else {
        RXExtention::dismissWithError(QString::fromUtf8(kDeleteFailedMessage));
    }
    // Reached whether or not the file could be removed, as the font has been unloaded in both
    // cases.
    reader.applyFZFontsChanges(font);
}

std::optional<qreal> ReaderSettingsVC::heightForRow(platform::TableView*, const IndexPath&) {
    return byIdiom(kPhoneRowHeight, kPadRowHeight);
}

std::optional<qreal> ReaderSettingsVC::heightForHeader(platform::TableView*, int section) {
    // The missing title is what marks a section as untitled, so giving the Wi-Fi section a title
    // would also raise its header.
    if (titleForSection(section).isEmpty()) {
        return byIdiom(kPhoneUntitledHeaderHeight, kPadUntitledHeaderHeight);
    }
    return byIdiom(kPhoneTitledHeaderHeight, kPadTitledHeaderHeight);
}

std::optional<qreal> ReaderSettingsVC::heightForFooter(platform::TableView*, int) {
    return kFooterHeight;
}

// A section header of the reader's kind over the table's own colour; `title` empty for the
// footers and the untitled section.
RXSectionHeader* ReaderSettingsVC::sectionHeader(platform::TableView* tableView,
                                                 const QString& title) {
    auto* header = qobject_cast<RXSectionHeader*>(
        tableView->dequeueReusableHeaderFooterView(QLatin1String(kHeaderIdentifier)));
    if (!header) {
        return nullptr;
    }
    header->setBackgroundColor(Qt::transparent);
    header->setBottomAlign(true);
    // Headers and footers share one reusable class, so an empty title has to be set too, to clear
    // the text of an earlier use.
    header->textLabel()->setText(title);
    header->textLabel()->setTextColor(readerColor(Key::ReaderColorKeySecondaryText));
    return header;
}

platform::View* ReaderSettingsVC::viewForHeader(platform::TableView* tableView, int section) {
    return sectionHeader(tableView, titleForSection(section));
}

platform::View* ReaderSettingsVC::viewForFooter(platform::TableView* tableView, int) {
    return sectionHeader(tableView, QString());
}

void ReaderSettingsVC::willDisplayCell(platform::TableView*, platform::TableViewCell* cell,
                                       const IndexPath& indexPath) {
    // A reused cell still carries the flag of its former row, so the mark is set again each time a
    // row is about to show.
    if (auto* row = qobject_cast<ReaderDownloadCell*>(cell)) {
        row->setLocked(isLockedRow(indexPath));
    }
}

IndexPath ReaderSettingsVC::willSelectRow(platform::TableView*, const IndexPath& indexPath) {
    if (indexPath.section() == FontSection) {
        const std::optional<ReaderFont> font = fontAtIndex(indexPath.row());
        // An empty path refuses the selection: a font whose file is absent cannot be chosen by
        // tapping its row.
        if (!font || !font->hasDownloaded()) {
            return {};
        }
    }
    return indexPath;
}

void ReaderSettingsVC::didSelectRow(platform::TableView* tableView, const IndexPath& indexPath) {
    switch (indexPath.section()) {
    case FontSection:
        if (const std::optional<ReaderFont> font = fontAtIndex(indexPath.row())) {
            // Only noted here; the manager receives the font in dismiss.
            selectedFontID_ = font->sid();
            remarkSection(FontSection);
        }
        break;
    case WifiSection:
        // This row acts as a button, so it does not stay selected.
        tableView->deselectRow(indexPath, true);
        openWIFIUpload();
        break;
    case AnimationSection:
        // Set on the manager before remarking, because isLockedRow reads the type back from there.
        ReaderManager::sharedManager().setTpAnimationType(indexPath.row());
        remarkSection(AnimationSection);
        break;
    default:
        break;
    }
}

// With multiple selection allowed, a tap on a selected row arrives as a deselection; an empty path
// refuses it.
IndexPath ReaderSettingsVC::willDeselectRow(platform::TableView*, const IndexPath& indexPath) {
    // The chosen row keeps its mark: another row is chosen instead.
    if (isLockedRow(indexPath)) {
        return {};
    }
    return indexPath;
}
