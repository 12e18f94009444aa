/*
 * Builds a table screen for a reader side panel and runs its close and edit buttons. loadView
 * makes the table and viewDidLoad wires it; backBtn and editBtn make the buttons on demand and, on
 * a phone, pass them between screens through the panel's bar. setupbarItems wraps them in bar
 * items as the screen appears, though on a phone just when the bar is empty. A tap on the close
 * button and a two-finger swipe both end in backToReadView, unless a subclass overrides the tap.
 */
#include "reader-tools/BaseReadSideVC.h"

#include "app/ChildVCDirection.h"
#include "app/RXRightSlideChild.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/components/SidePanelController.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/PanGestureRecognizer.h"
#include "reader-tools/BackToReadToolBar.h"
#include "reader-tools/SSRNavigationController.h"
#include "ui/QVSegmentedViewController.h"
#include "ui/Tint.h"
#include "ui/VNThemeBtn.h"

#include <QtCore/QtMath>

#include <algorithm>

using Key = ReaderManager::ReaderColorKey;
using platform::BarButtonItem;
using platform::Button;
using Side = platform::SidePanelController::Side;

namespace {

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

QColor readerColor(qint64 key) {
    return ReaderManager::sharedManager().colorWithKey(key);
}

qreal buttonHeight() {
    return isPad() ? BaseReadSideVC::kPadButtonHeight : BaseReadSideVC::kPhoneButtonHeight;
}

} // namespace

double BaseReadSideVC::offsetForSlide() {
    return isPad() ? kPadOffsetForSlide : kPhoneOffsetForSlide;
}

BaseReadSideVC::BaseReadSideVC(platform::TableView::Style style, QObject* parent)
    : ViewController(parent)
    , style_(style) {
    setEdgesForExtendedLayout(EdgeBottom);
    setExtendedLayoutIncludesOpaqueBars(true);
}

// The table holds this screen as delegate and data source and may still exist here; clearing both
// keeps it from calling into a destroyed object.
BaseReadSideVC::~BaseReadSideVC() {
    if (tableView_) {
        tableView_->setDelegate(nullptr);
        tableView_->setDataSource(nullptr);
    }
}

platform::TableView* BaseReadSideVC::tableView() {
    loadViewIfNeeded();
    return tableView_;
}

SSRNavigationController* BaseReadSideVC::ssNavigationController() const {
    return qobject_cast<SSRNavigationController*>(navigationController());
}

BackToReadToolBar* BaseReadSideVC::toolbar() const {
    if (isPad()) {
        return nullptr;
    }
    SSRNavigationController* panel = ssNavigationController();
    return panel ? panel->btr_ToolBar() : nullptr;
}

void BaseReadSideVC::loadView() {
    // A plain root that tells the screen of its layouts, with the table filling it.
    ViewController::loadView();
    platform::View* root = view();
    auto* table = new platform::TableView(root->bounds(), style_);
    table->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    root->addSubview(table);
    tableView_ = table;
}

// ---- Buttons ----

void BaseReadSideVC::lookLikeClose(Button& button) {
    // Doubles as the way back from makeBackBtnToDeleteBtn: on a tablet the pictures return and the
    // word is emptied, on a phone the word and its colour are replaced.
    if (isPad()) {
        const platform::Image close = platform::Image::named(QString::fromLatin1(kCloseImage));
        const QColor accent = readerColor(Key::ReaderColorKeyAccent);
        QColor washed = accent;
        washed.setAlphaF(kHighlightedCloseAlpha);
        button.setImage(Tint::imageWithTintColor(close, accent), Button::StateNormal);
        button.setImage(Tint::imageWithTintColor(close, washed), Button::StateHighlighted);
        button.setTitle(QString(), Button::StateNormal);
    } else {
        button.setTitle(QString::fromUtf8(kCloseTitle), Button::StateNormal);
        button.setTitleColor(readerColor(Key::ReaderColorKeyText), Button::StateNormal);
    }
}

// The bar's button wins over this screen's own: the first screen to ask makes one and hands it to
// the bar, and later screens get that same object. backBtn_ can therefore be null or a different
// button, so use this method and not the field. Both holders are weak pointers, so once the button
// is destroyed the next call makes a new one.
Button* BaseReadSideVC::backBtn() {
    BackToReadToolBar* bar = toolbar();
    if (bar && bar->backBtn()) {
        return bar->backBtn();
    }
    if (!backBtn_) {
        const QRectF frame(0, 0, kButtonWidth, buttonHeight());
        Button* button = isPad() ? new Button(Button::Type::Custom, frame)
                                 : new VNThemeBtn(Button::Type::Custom, frame);
        button->setParent(this);
        button->titleLabel()->setFont(platform::systemFont(kButtonFontSize));
        lookLikeClose(*button);
        backBtn_ = button;
    }
    if (bar) {
        bar->setBackBtn(backBtn_);
    }
    return backBtn_;
}

Button* BaseReadSideVC::editBtn() {
    BackToReadToolBar* bar = toolbar();
    if (bar && bar->editBtn()) {
        return bar->editBtn();
    }
    if (!editBtn_) {
        auto* button = new Button(Button::Type::Custom, QRectF(0, 0, kButtonWidth, buttonHeight()));
        button->setParent(this);
        button->titleLabel()->setFont(platform::systemFont(kButtonFontSize));
        button->setTitle(QString::fromUtf8(kEditTitle), Button::StateNormal);
        button->setTitleColor(readerColor(Key::ReaderColorKeyText), Button::StateNormal);
        // Nothing in this class shows it again. A screen that allows editing must do so after the
        // base viewWillAppear, which hides it each time.
        button->setHidden(true);
        editBtn_ = button;
    }
    if (bar) {
        bar->setEditBtn(editBtn_);
    }
    return editBtn_;
}

void BaseReadSideVC::resetBackBtn() {
    lookLikeClose(*backBtn());
}

// Changes only the looks: a tap still runs onTapBackToRead, whatever the colour suggests. On a
// phone the button is shared, so the new title outlasts a change of screen until resetBackBtn
// runs.
void BaseReadSideVC::makeBackBtnToDeleteBtn() {
    Button* button = backBtn();
    if (isPad()) {
        button->setImage(platform::Image(), Button::StateNormal);
        button->setImage(platform::Image(), Button::StateHighlighted);
    }
    button->setTitle(QString::fromUtf8(kDeleteTitle), Button::StateNormal);
    button->setTitleColor(readerColor(Key::ReaderColorKeyDisabled), Button::StateNormal);
}

void BaseReadSideVC::setupbarItems() {
    auto* editItem = new BarButtonItem(editBtn());
    auto* closeItem = new BarButtonItem(backBtn());
    if (isPad()) {
        SSRNavigationController* panel = ssNavigationController();
        platform::ViewController* root = panel ? panel->segmentVC() : nullptr;
        if (!root) {
            root = this;
        }
        // The close button sits on the side next to the page.
        const bool fromLeft = panel && ChildVCDirection::slideDirection(*panel);
        platform::NavigationItem* item = root->navigationItem();
        // A panel that slid in from the left has the page on its right, so edit goes left and
        // close goes right; otherwise it is the reverse.
        item->setLeftBarButtonItem(fromLeft ? editItem : closeItem);
        item->setRightBarButtonItem(fromLeft ? closeItem : editItem);
        return;
    }
    if (BackToReadToolBar* bar = toolbar()) {
        bar->setItems({editItem,
                       new BarButtonItem(BarButtonItem::SystemItem::FlexibleSpace, nullptr),
                       closeItem});
        return;
    }
    // Outside a panel there is no bar to show them.
    delete editItem;
    delete closeItem;
}

// ---- Life cycle ----

void BaseReadSideVC::viewDidLoad() {
    ViewController::viewDidLoad();
    platform::TableView* table = tableView_;
    // The table asks for its rows at once: subclasses register their rows before this.
    table->setDataSource(this);
    table->setDelegate(this);
    table->setAllowsMultipleSelectionDuringEditing(true);
    table->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    table->setBackgroundColor(readerColor(Key::ReaderColorKeyBackground));
    view()->setBackgroundColor(readerColor(Key::ReaderColorKeyBackground));
    if (SSRNavigationController* panel = ssNavigationController()) {
        panel->dfPanGesture()->addTarget(this, &BaseReadSideVC::handleTwoFingerPanGesture);
    }
    platform::EdgeInsets inset = table->contentInset();
    inset.left = 0;
    inset.bottom = kTableBottomInset;
    inset.right = 0;
    table->setContentInset(inset);
}

void BaseReadSideVC::placeToolbar() {
    BackToReadToolBar* bar = toolbar();
    SSRNavigationController* panel = ssNavigationController();
    if (!bar || !panel) {
        return;
    }
    QRectF frame = bar->frame();
    // In a panel view 667 high, a bar 44 high gets its top at 623.
    frame.moveTop(panel->view()->bounds().height() - frame.height());
    bar->setFrame(frame);
    panel->view()->bringSubviewToFront(bar);
}

void BaseReadSideVC::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Again for a screen whose view loaded before it was put into the panel.
    if (SSRNavigationController* panel = ssNavigationController()) {
        panel->dfPanGesture()->addTarget(this, &BaseReadSideVC::handleTwoFingerPanGesture);
    }
    // The selection of the last visit goes.
    if (tableView_) {
        for (const platform::IndexPath& selected : tableView_->indexPathsForSelectedRows()) {
            tableView_->deselectRow(selected, animated);
        }
    }
    if (isPad()) {
        setupbarItems();
    } else {
        placeToolbar();
    }
    // Goes through editBtn(), so on a phone the shared button is hidden even if another screen
    // left it showing.
    editBtn()->setHidden(true);
}

void BaseReadSideVC::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (isPad()) {
        setupbarItems();
    } else {
        placeToolbar();
        BackToReadToolBar* bar = toolbar();
        // The bar keeps its items from one screen to the next, and they already carry the shared
        // buttons, so only an empty bar is filled.
        if (bar && bar->items().empty()) {
            setupbarItems();
        }
    }
    Button* close = backBtn();
    // Should the screen appear twice without disappearing in between, the check keeps its action
    // from being attached twice. The handler is a virtual function, so a subclass's
    // onTapBackToRead is what runs.
    const std::vector<QObject*> targets = close->allTargets();
    if (std::find(targets.begin(), targets.end(), this) == targets.end()) {
        close->addTarget(this, &BaseReadSideVC::onTapBackToRead, platform::Control::TouchUpInside);
    }
}

void BaseReadSideVC::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // Takes off just this screen's action. Left on a shared button, it would also run for taps
    // meant for the next screen.
    backBtn()->removeTarget(this, &BaseReadSideVC::onTapBackToRead,
                            platform::Control::TouchUpInside);
}

// ---- Closing ----

void BaseReadSideVC::onTapBackToRead(Button*) {
    backToReadView();
}

// A tablet panel is a slid-in sheet and a phone panel a side controller, so each has its own way
// out. With neither around the screen, the call does nothing.
void BaseReadSideVC::backToReadView() {
    SSRNavigationController* panel = ssNavigationController();
    if (isPad()) {
        if (panel) {
            RXRightSlideChild::closeSlideVC(*panel);
        }
        return;
    }
    if (auto* container = platform::SidePanelController::revealSideViewController(this)) {
        container->popViewControllerAnimated(true);
    }
}

// (90, 20) passes, as 90 > 20 and 110 > 80, and closes a panel that is not on the left; (-70, -20)
// closes one on the left. (50, 30) fails, since the sum must exceed 80 and not just reach it.
bool BaseReadSideVC::swipeClosesPanel(qreal dx, qreal dy, bool openOnLeft) {
    if (qAbs(dx) <= qAbs(dy) || qAbs(dx) + qAbs(dy) <= kSwipeDistance) {
        return false;
    }
    return (dx > 0 && !openOnLeft) || (dx < 0 && openOnLeft);
}

void BaseReadSideVC::handleTwoFingerPanGesture(platform::PanGestureRecognizer* recognizer) {
    if (recognizer->state() != platform::GestureRecognizer::State::Ended) {
        return;
    }
    const QPointF translation = recognizer->translationInView(recognizer->view());
    bool openOnLeft = false;
    if (isPad()) {
        // The slide-in sheet is not in the side-panel container: its entry edge tells the side.
        SSRNavigationController* panel = ssNavigationController();
        openOnLeft = panel && ChildVCDirection::slideDirection(*panel);
    } else if (auto* container = platform::SidePanelController::revealSideViewController(this)) {
        openOnLeft = container->sideOfOpenedController() == Side::Left;
    }
    // With no panel or container found, openOnLeft is still false, so a rightward swipe passes,
    // but backToReadView then finds nothing to close.
    if (swipeClosesPanel(translation.x(), translation.y(), openOnLeft)) {
        backToReadView();
    }
}

// ---- Table ----

int BaseReadSideVC::numberOfRows(platform::TableView*, int) {
    // With no rows, the nullptr from cellForRow is not asked for; a subclass that returns rows
    // must override cellForRow as well.
    return 0;
}

platform::TableViewCell* BaseReadSideVC::cellForRow(platform::TableView*,
                                                    const platform::IndexPath&) {
    return nullptr;
}
