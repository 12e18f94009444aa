/*
 * Shows a one-row table whose button starts the download of the offline dictionaries and follows
 * its progress. Whether anything is missing or running is kept by the shared
 * WordDictionaryManager, and the screen copies that state onto the button when the row is made,
 * after presenting, and on each callback. It registers as the manager's delegate when it is about
 * to appear and withdraws when it disappears or is destroyed, so callbacks reach it only in
 * between. The row and the section header are made once and handed out again on later table
 * requests.
 */
#include "reader-tools/DictionaryDownLoadVC.h"

#include "app/NKNavigationController.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Application.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationBar.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "reader-tools/NavigationItem+ReaderLeftBackBtn.h"
#include "reader-tools/ReaderDownloadCell.h"
#include "reader-tools/WordDictionaryManager.h"
#include "ui/FakeSectionTitleView.h"
#include "ui/PopupNavigationBar.h"
#include "ui/RXExtention.h"
#include "util/NetworkUtil.h"

#include <QtGui/QTextCharFormat>

#include <algorithm>
#include <cmath>

namespace {

using Key = ReaderManager::ReaderColorKey;

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

// Picks the phone or the tablet value for the current device; the paired constants below go
// through it.
qreal byIdiom(qreal phone, qreal pad) {
    return isPad() ? pad : phone;
}

constexpr qreal kPhoneRowHeight = 44;
constexpr qreal kPadRowHeight = 48;
constexpr qreal kHeaderHeight = 52;
constexpr qreal kPhoneBottomInset = 32;
constexpr qreal kPadBottomInset = 48;
constexpr qreal kPhoneLabelX = 16;
constexpr qreal kPadLabelX = 24;
constexpr qreal kLabelWidth = 220;
constexpr qreal kPhoneLeadFont = 14;
constexpr qreal kPadLeadFont = 16;
constexpr qreal kPhoneTailFont = 12;
constexpr qreal kPadTailFont = 14;
constexpr int kLeadGrey = 51;
constexpr int kTailGrey = 165;

QColor readerColor(qint64 key) {
    return ReaderManager::sharedManager().colorWithKey(key);
}

// One grey level fills all three channels, so 51 gives the dark lead text and 165 the paler tail.
// These greys are fixed and do not come from ReaderManager as the table's fill colour does.
QTextCharFormat runFormat(qreal fontSize, int grey) {
    QTextCharFormat format;
    format.setFont(platform::systemFont(fontSize));
    format.setForeground(QColor(grey, grey, grey));
    return format;
}

} // namespace

DictionaryDownLoadVC::DictionaryDownLoadVC(platform::TableView::Style, QObject* parent)
    : ViewController(parent) {
    setExtendedLayoutIncludesOpaqueBars(true);
    setEdgesForExtendedLayout(EdgeBottom);
}

// Covers a screen destroyed without viewWillDisappear having run, which would otherwise stay
// registered with the manager.
DictionaryDownLoadVC::~DictionaryDownLoadVC() {
    stopListening();
}

DictionaryDownLoadVC* DictionaryDownLoadVC::presentFrom(platform::ViewController* presenting,
                                                        bool start, bool animated) {
    if (!presenting) {
        return nullptr;
    }
    // The lookup popup that asked for the screen closes first: a screen presents one at a time.
    if (platform::ViewController* shownNow = presenting->presentedViewController()) {
        // Only a popover is closed. It goes without animation, ahead of the new presentation;
        // anything else on show is left as it is.
        if (shownNow->modalPresentationStyle() == ModalPresentationStyle::Popover) {
            presenting->dismissViewControllerAnimated(false);
        }
    }
    auto* screen = new DictionaryDownLoadVC;
    // A guarded pointer, because the screen may be gone by the time presenting returns; the check
    // further down and the returned value then see null.
    QPointer<DictionaryDownLoadVC> shown(screen);
    auto* navigation = new NKNavigationController(screen);
    navigation->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    // On refusal the navigation controller is released here and no download is started, even if
    // start was asked for.
    if (!presenting->presentViewController(navigation, animated)) {
        navigation->deleteLater();
        return nullptr;
    }
    WordDictionaryManager& manager = WordDictionaryManager::sharedInstance();
    // A run already going is left to continue instead of being queued a second time.
    if (start && !manager.isDownloading()) {
        manager.startDownloadDictionarysQueue();
    }
    if (shown) {
        // The row may have been built during presenting, before the run was started just above, so
        // its button is brought up to date here. If the row is not on screen yet the lookup gives
        // null and nothing is changed.
        showManagerState(shown->cellNeedRefrsh());
    }
    return shown;
}

platform::TableView* DictionaryDownLoadVC::tableView() const {
    return table_;
}

// The table itself is the screen's view. table_ is set only here, which is why tableView() gives
// null earlier and cellNeedRefrsh checks for it.
void DictionaryDownLoadVC::loadView() {
    auto* table = new platform::TableView(QRectF(), platform::TableView::Style::Grouped);
    table->setDataSource(this);
    table->setDelegate(this);
    table_ = table;
    setView(table);
}

void DictionaryDownLoadVC::viewDidLoad() {
    ViewController::viewDidLoad();
    styleNavigationBar();
    // The status bar is shown for this screen; dismiss() hides it again on phones.
    platform::Application::shared().setStatusBarHidden(
        false, platform::Application::StatusBarAnimation::Slide);
    ReaderLeftBackBtn::setupLeftBackBtnWithSel(
        *navigationItem(), [this](platform::Control*, platform::Event*) { dismiss(); }, this);
    setTitle(QString::fromUtf8(kTitle));

    platform::TableView* table = tableView();
    table->setBackgroundColor(readerColor(Key::ReaderColorKeyFill));
    table->setBackgroundView(nullptr);
    table->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    // Only the bottom inset is replaced, with 32 on phones or 48 on tablets; the other three sides
    // keep what the table had.
    platform::EdgeInsets inset = table->contentInset();
    inset.bottom = byIdiom(kPhoneBottomInset, kPadBottomInset);
    table->setContentInset(inset);
    table->setRowHeight(byIdiom(kPhoneRowHeight, kPadRowHeight));
    table->reloadData();
}

void DictionaryDownLoadVC::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Again here: the navigation controller puts its own bar picture in place once it loads.
    styleNavigationBar();
    // Registered on each appearance, since viewWillDisappear gives the registration up.
    WordDictionaryManager::sharedInstance().setDelegate(this);
}

void DictionaryDownLoadVC::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    stopListening();
}

void DictionaryDownLoadVC::stopListening() {
    WordDictionaryManager& manager = WordDictionaryManager::sharedInstance();
    // Withdraws only its own registration, so a listener that has taken over in the meantime is
    // not cut off.
    if (manager.delegate() == this) {
        manager.setDelegate(nullptr);
    }
}

// Does nothing outside a navigation controller. The background picture needs a PopupNavigationBar,
// while the title colour is set on whatever bar there is.
void DictionaryDownLoadVC::styleNavigationBar() {
    platform::NavigationController* navigation = navigationController();
    if (!navigation) {
        return;
    }
    if (auto* bar = qobject_cast<PopupNavigationBar*>(navigation->navigationBar())) {
        bar->setBGImage(ReaderManager::imageNamed(QLatin1String(kBarBackgroundImage),
                                                  Key::ReaderColorKeyBackground));
    }
    navigation->navigationBar()->setTitleColor(readerColor(Key::ReaderColorKeyText));
}

void DictionaryDownLoadVC::dismiss() {
    // Undoes the status bar change from viewDidLoad, but only on phones and only while the view is
    // in a window. The dismissal itself runs in every case.
    if (!isPad() && isViewLoaded() && view()->window()) {
        platform::Application::shared().setStatusBarHidden(
            true, platform::Application::StatusBarAnimation::Slide);
    }
    dismissViewControllerAnimated(true);
}

// ---- The row ----

platform::StyledText DictionaryDownLoadVC::setCellAttributedText() {
    const QString text = QString::asprintf(
        kRowTextFormat, WordDictionaryManager::sharedInstance().getNeedDownLoadDictionarySize());
    platform::StyledText styled(text);
    // The format's first eight characters, "汉英·英汉·汉汉", take the lead style. With a size of 7.68
    // the whole text has 17 characters, so the tail run covers the remaining 9. Changing
    // kRowTextFormat means checking kRowTextLeadLength too.
    styled.addFormat(0, kRowTextLeadLength,
                     runFormat(byIdiom(kPhoneLeadFont, kPadLeadFont), kLeadGrey));
    styled.addFormat(kRowTextLeadLength, int(text.size()) - kRowTextLeadLength,
                     runFormat(byIdiom(kPhoneTailFont, kPadTailFont), kTailGrey));
    return styled;
}

// Asks the table and not cell_, so callers get null while the row is off screen or the view is not
// loaded, and must test for it.
ReaderDownloadCell* DictionaryDownLoadVC::cellNeedRefrsh() const {
    platform::TableView* table = tableView();
    if (!table) {
        return nullptr;
    }
    return qobject_cast<ReaderDownloadCell*>(table->cellForRow(platform::IndexPath(0, 0)));
}

void DictionaryDownLoadVC::showManagerState(ReaderDownloadCell* cell) {
    if (!cell) {
        return;
    }
    const WordDictionaryManager& manager = WordDictionaryManager::sharedInstance();
    DownloadBtn* button = cell->downloadBtn();
    // Everything present wins over a run that is still finishing.
    if (manager.failDictionarys().empty()) {
        button->setTitle(QString::fromUtf8(kDoneTitle));
    } else if (manager.isDownloading()) {
        button->setTitle(QString::fromUtf8(kWaitingTitle));
    } else {
        // Something is missing and nothing is running: the button stays as it was made and can
        // still be tapped.
        return;
    }
    button->setCType(kInactiveType);
    button->setEnabled(false);
}

void DictionaryDownLoadVC::onTapDownload(RXSimpleDownloadCell* cell) {
    // Checked before the button is touched, so that after the error message the user can tap
    // again.
    if (!NetworkUtil::IsEnableNetwork()) {
        RXExtention::dismissWithError(QString::fromUtf8(kNoNetworkMessage));
        return;
    }
    // The button is disabled before the run starts, which keeps a second tap from asking for
    // another. A null cell skips this step but the download still starts.
    if (cell) {
        DownloadBtn* button = cell->downloadBtn();
        button->setTitle(QString::fromUtf8(kWaitingTitle));
        button->setCType(kInactiveType);
        button->setEnabled(false);
    }
    WordDictionaryManager::sharedInstance().startDownloadDictionarysQueue();
}

void DictionaryDownLoadVC::requestDictionaryProgress(const DictionaryDownloadRequest*,
                                                     double progressUpdated) {
    if (ReaderDownloadCell* cell = cellNeedRefrsh()) {
        DownloadBtn* button = cell->downloadBtn();
        button->setCType(kInactiveType);
        // The manager reports a fraction and the button takes percent: 0.42 becomes 42. The
        // request is ignored because the progress already covers the whole set.
        button->setDownloadProgress(progressUpdated * 100);
    }
}

void DictionaryDownLoadVC::dictionaryDownloadFinish(
    WordDictionaryManager* manager, const std::vector<std::shared_ptr<WordDictionaryModel>>&,
    const std::vector<std::shared_ptr<WordDictionaryModel>>&) {
    ReaderDownloadCell* cell = cellNeedRefrsh();
    if (!cell) {
        return;
    }
    // The two lists passed in are not used; the manager is asked what is still missing, the same
    // test showManagerState makes. A null manager falls back to the shared one.
    const WordDictionaryManager& state =
        manager ? *manager : WordDictionaryManager::sharedInstance();
    DownloadBtn* button = cell->downloadBtn();
    if (!state.failDictionarys().empty()) {
        // With at least one dictionary missing, the button returns to its download type, active
        // and enabled, so another tap can start a new run.
        button->setBtnType(DownloadBtn::TypeDownload);
        button->setCType(kActiveType);
        button->setEnabled(true);
    } else {
        button->setTitle(QString::fromUtf8(kDoneTitle));
        button->setCType(kInactiveType);
        button->setEnabled(false);
    }
}

// ---- The table ----

int DictionaryDownLoadVC::numberOfSections(platform::TableView*) {
    return 1;
}

int DictionaryDownLoadVC::numberOfRows(platform::TableView*, int) {
    return 1;
}

platform::TableViewCell* DictionaryDownLoadVC::cellForRow(platform::TableView* tableView,
                                                          const platform::IndexPath&) {
    // Built on the first request and reused while it lives. cell_ is a guarded pointer, so if the
    // cell has been deleted it reads null and a new one is made.
    if (!cell_) {
        auto* cell = new ReaderDownloadCell(platform::TableViewCell::CellStyle::Subtitle,
                                            QString::fromUtf8(kCellIdentifier));
        const qreal height = byIdiom(kPhoneRowHeight, kPadRowHeight);
        // The row has its height before its button is made, so the button lays its title out
        // in the row's height from the start.
        cell->setFrame(QRectF(0, 0, tableView ? tableView->bounds().width() : 0, height));
        auto* label =
            new platform::Label(QRectF(byIdiom(kPhoneLabelX, kPadLabelX), 0, kLabelWidth, height));
        label->setBackgroundColor(Qt::transparent);
        label->setAttributedText(setCellAttributedText());
        // Never narrower than the text: the tablet's larger fonts need a little more than 220.
        QRectF frame = label->frame();
        // The measured width is rounded up so a fraction cannot clip the last character: 231.4
        // gives 232, while 190 stays at kLabelWidth, 220.
        frame.setWidth(std::max(kLabelWidth, std::ceil(label->sizeThatFits(QSizeF()).width())));
        label->setFrame(frame);
        cell->contentView()->addSubview(label);
        // Must come before showManagerState, which works on this button.
        cell->setDownloadBtnShow(true);
        // The cell is passed directly because the table does not have it yet, so cellNeedRefrsh
        // could not find it. This covers a screen opened during a run or with everything already
        // present.
        showManagerState(cell);
        cell_ = cell;
    }
    cell_->setDrawHeadLine(true);
    cell_->setSeparatorLineInset(0);
    cell_->setSeparatorLineTailInset(0);
    QPointer<DictionaryDownLoadVC> self(this);
    // The callback holds a guarded pointer, so a tap arriving after the screen is destroyed does
    // nothing.
    cell_->setCallBack([self](RXSimpleDownloadCell* tapped) {
        if (self) {
            self->onTapDownload(tapped);
        }
    });
    return cell_;
}

std::optional<qreal> DictionaryDownLoadVC::heightForRow(platform::TableView*,
                                                        const platform::IndexPath&) {
    // The same value as the table's rowHeight and the height the cell was built with; the three
    // must change together.
    return byIdiom(kPhoneRowHeight, kPadRowHeight);
}

std::optional<qreal> DictionaryDownLoadVC::heightForHeader(platform::TableView*, int) {
    return kHeaderHeight;
}

platform::View* DictionaryDownLoadVC::viewForHeader(platform::TableView*, int) {
    // Kept in a guarded pointer like the row, and made anew only if the earlier one was deleted.
    if (!header_) {
        auto* header = new FakeSectionTitleView(platform::TableViewCell::CellStyle::Subtitle);
        header->textLabel()->setText(QString::fromUtf8(kSectionTitle));
        header_ = header;
    }
    return header_;
}
