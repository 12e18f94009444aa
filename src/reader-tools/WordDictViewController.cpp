/*
 * Carries a word from selection to a shown entry. The static entry point records the anchor and
 * the word in the shared dictionary manager, decides between offer and lookup, and presents the
 * popup. Loading the view copies the tree's outlets and connects its buttons; then either the
 * offer appears or a lookup starts, whose callback fills the entry label. A refresh notification
 * makes that choice again and repeats the lookup. Taps on the buttons are passed to the delegate,
 * and those passed on also set a flag in the manager.
 */
#include "reader-tools/WordDictViewController.h"

#include "platform/core/NotificationCenter.h"
#include "platform/views/Image.h"
#include "platform/views/PopoverPresentationController.h"
#include "reader-tools/WordDictView.h"
#include "reader-tools/WordDictWebHosts.h"
#include "reader-tools/WordDictionaryManager.h"
#include "util/NetworkUtil.h"
#include "util/URICode.h"

#include <cmath>

namespace {

QColor grey(int level) {
    return QColor(level, level, level);
}

} // namespace

WordDictViewController::WordDictViewController(const QString& query, QObject* parent)
    : ViewController(parent)
    , query_(query) {
    setPreferredContentSize(QSizeF(kContentWidth, kContentHeight));
}

WordDictViewController::~WordDictViewController() {
    // Pairs with the registration made when the view loaded, which used this object as the
    // observer.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

WordDictViewController* WordDictViewController::showInPopover(
    platform::ViewController* presenting, platform::View* sourceView, const QRectF& rect,
    const QString& word, WordDictViewControllerDelegete* delegate, bool animated) {
    if (!presenting) {
        return nullptr;
    }
    WordDictionaryManager& manager = WordDictionaryManager::sharedInstance();
    manager.setFrameToShow(rect);
    manager.setQueryWord(word);
    auto* popup = new WordDictViewController(word);
    // Has to be set before presenting, because the loaded view reads it once to choose between the
    // offer and a lookup.
    popup->setIsShowDownLoadBtn(manager.isShowDownLoadView());
    popup->setDelegate(delegate);
    popup->setModalPresentationStyle(ModalPresentationStyle::Popover);
    platform::PopoverPresentationController* popover = popup->popoverPresentationController();
    popover->setSourceView(sourceView);
    popover->setSourceRect(rect);
    popover->setPermittedArrowDirections(platform::PopoverPresentationController::ArrowUp |
                                         platform::PopoverPresentationController::ArrowDown);
    // Presenting runs code outside this class that may delete the popup; the guarded pointer then
    // turns null, so neither the clean-up nor the return value touches a dead object.
    QPointer<WordDictViewController> shown(popup);
    if (!presenting->presentViewController(popup, animated)) {
        // Nobody claimed it: it goes with the next turn of the event loop.
        if (shown && !shown->parent()) {
            shown->deleteLater();
        }
        return nullptr;
    }
    return shown;
}

void WordDictViewController::loadView() {
    auto* view = new WordDictView(QRectF(0, 0, kContentWidth, kContentHeight));
    downLoadBtn_ = view->downLoadBtn();
    baidDuBtn_ = view->baidDuBtn();
    youDaoBtn_ = view->youDaoBtn();
    jinShanBtn_ = view->jinShanBtn();
    sheZhiBtn_ = view->sheZhiBtn();
    queryLbl_ = view->queryLbl();
    interpretation_ = view->interpretation();
    jinShanRemarkLbl_ = view->jinShanRemarkLbl();
    downLoadSizeLbl_ = view->downLoadSizeLbl();
    scrollView_ = view->scrollView();
    // The actions the view tree wires to its owner.
    for (platform::Button* web : {baidDuBtn_.data(), youDaoBtn_.data(), jinShanBtn_.data()}) {
        web->addTarget(this, &WordDictViewController::jumpToWebPageWithBaseUrl,
                       platform::Control::TouchUpInside);
    }
    for (platform::Button* download : {sheZhiBtn_.data(), downLoadBtn_.data()}) {
        download->addTarget(this, &WordDictViewController::showDictionaryDownloadProgress,
                            platform::Control::TouchUpInside);
    }
    setView(view);
}

void WordDictViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setSheZhiBtn();
    if (isShowDownLoadBtn_) {
        // No lookup runs in this branch, so the word has to be put in the label here; otherwise
        // the lookup's result does it.
        queryLbl_->setText(query_);
        showDownloadOffer(true);
        downLoadBtn_->setCornerRadius(kDownLoadBtnCornerRadius);
        downLoadBtn_->setBorderWidth(kDownLoadBtnBorderWidth);
        downLoadBtn_->setBorderColor(grey(kDownLoadBtnBorderGrey));
        QRectF size = downLoadSizeLbl_->frame();
        // Moves the size label off the button's edge: 12 + 104 + 5 = 121.
        size.moveLeft(downLoadBtn_->frame().right() + kDownLoadSizeGap);
        downLoadSizeLbl_->setFrame(size);
    } else {
        showDownloadOffer(false);
        lookUp();
    }
    // The callback holds a guarded pointer and checks it, so a notification delivered after the
    // popup is gone does nothing.
    QPointer<WordDictViewController> self(this);
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromUtf8(WordDictionaryManager::kDictionaryDownloadRefreshNotification), nullptr,
        [self](const platform::Notification&) {
            if (self) {
                self->dictionarySetUpSuccess();
            }
        },
        this);
}

void WordDictViewController::setSheZhiBtn() {
    const platform::Image image = platform::Image::named(QString::fromUtf8(kSettingImageName))
                                      .scaledToSize(QSizeF(kSettingImageSide, kSettingImageSide));
    QColor pressed(Qt::black);
    pressed.setAlphaF(kSettingHighlightedAlpha);
    sheZhiBtn_->setImage(image.tinted(Qt::black), platform::Control::StateNormal);
    sheZhiBtn_->setImage(image.tinted(pressed), platform::Control::StateHighlighted);
    // Splits the spare width evenly around the picture: (44 - 20) / 2 = 12 on each side. The top
    // and bottom insets stay as they were.
    const qreal side = (sheZhiBtn_->frame().width() - kSettingImageSide) / 2;
    platform::EdgeInsets insets = sheZhiBtn_->contentEdgeInsets();
    insets.left = side;
    insets.right = side;
    sheZhiBtn_->setContentEdgeInsets(insets);
}

// The offer (button and size) and the entry take turns in the middle of the popup.
void WordDictViewController::showDownloadOffer(bool show) {
    downLoadBtn_->setHidden(!show);
    downLoadSizeLbl_->setHidden(!show);
    interpretation_->setHidden(show);
    if (show) {
        // The size is asked for each time the offer is shown, so a refresh with dictionaries still
        // missing updates the number.
        downLoadSizeLbl_->setText(QString::asprintf(
            kDownloadSizeFormat,
            WordDictionaryManager::sharedInstance().getNeedDownLoadDictionarySize()));
    }
}

void WordDictViewController::lookUp() {
    QPointer<WordDictViewController> self(this);
    // Only the lookup uses lower case; the label and the web address keep the word as selected.
    // The result may arrive after the popup has closed, hence the guarded pointer.
    WordDictionaryManager::sharedInstance().query(query_.toLower(),
                                                  [self](const QString& text, int code) {
                                                      if (self) {
                                                          self->updateView(text, code);
                                                      }
                                                  });
}

void WordDictViewController::updateView(const QString& text, int withResultCode) {
    // Without a loaded view the outlets are null, so the result is dropped.
    if (!isViewLoaded()) {
        return;
    }
    if (!text.isEmpty()) {
        queryLbl_->setText(query_);
        // A code other than these two leaves the text colour as it was.
        if (withResultCode == WordDictionaryManager::kCodeEntry) {
            interpretation_->setTextColor(grey(kEntryGrey));
        } else if (withResultCode == WordDictionaryManager::kCodeMessage) {
            interpretation_->setTextColor(grey(kMessageGrey));
        }
        interpretation_->setTextAlignment(platform::TextAlignment::Left);
        interpretation_->setText(text);
        const qreal width = scrollView_->frame().width();
        const QSizeF fitted = interpretation_->sizeThatFits(QSizeF(width, 0));
        QRectF frame = interpretation_->frame();
        // The width stays that of the scroll area and only the height follows the text, rounded up
        // so that no part of the last line is cut. A fitted height of 95.2 becomes 96, and with
        // the label at the top the content exceeds the 60-point area and scrolls.
        frame.setSize(QSizeF(width, std::ceil(fitted.height())));
        interpretation_->setFrame(frame);
        scrollView_->setContentSize(QSizeF(width, frame.top() + frame.height()));
        return;
    }
    // An empty text means nothing was found; the wording depends on whether the network is
    // available.
    interpretation_->setText(QString::fromUtf8(NetworkUtil::IsEnableNetwork()
                                                   ? WordDictionaryManager::kOnlineMissMessage
                                                   : WordDictionaryManager::kOfflineMissMessage));
    QRectF frame = interpretation_->frame();
    // Centres the label by its current height: at its initial 60 in a 60-point area, the top is 0.
    // Rounding down keeps it on a whole point.
    frame.moveTop(std::floor((scrollView_->frame().height() - frame.height()) / 2));
    interpretation_->setFrame(frame);
    interpretation_->setTextAlignment(platform::TextAlignment::Center);
}

void WordDictViewController::dictionarySetUpSuccess() {
    if (!isViewLoaded()) {
        return;
    }
    // The notification alone does not prove the dictionaries are complete, so the manager is asked
    // again. The lookup below runs either way; while the offer is up, its text goes into a hidden
    // label.
    const bool ready = WordDictionaryManager::sharedInstance().hasSetupDictionary();
    isShowDownLoadBtn_ = !ready;
    showDownloadOffer(!ready);
    lookUp();
}

void WordDictViewController::jumpToWebPageWithBaseUrl(platform::Button* sender) {
    WordDictViewControllerDelegete* delegate = delegate_.get();
    if (!delegate || !sender) {
        return;
    }
    QString base;
    if (sender == baidDuBtn_) {
        base = WordDictWebHosts::baikeWordSearch();
    } else if (sender == youDaoBtn_) {
        base = WordDictWebHosts::youdaoDict();
    } else if (sender == jinShanBtn_) {
        base = WordDictWebHosts::icibaRoot();
    } else {
        // An unknown sender leaves before the flag is set or the delegate is called.
        return;
    }
    WordDictionaryManager::sharedInstance().setIsShowPopoverViewAgian(true);
    // Escaping keeps characters such as a space or an ampersand in the word from being read as
    // part of the address.
    delegate->jumpToWebPageWithBaseUrl(base + URICode::escapeURIComponent(query_));
}

void WordDictViewController::showDictionaryDownloadProgress(platform::Button* sender) {
    WordDictViewControllerDelegete* delegate = delegate_.get();
    if (!delegate || !sender) {
        return;
    }
    if (sender == sheZhiBtn_) {
        delegate->needStartDownload(false);
    } else if (sender == downLoadBtn_) {
        delegate->needStartDownload(true);
    } else {
        return;
    }
    // After the delegate returns, only the shared manager is used and no member of the popup, so
    // it does not matter if the delegate closed it.
    WordDictionaryManager::sharedInstance().setIsShowPopoverViewAgian(true);
}
