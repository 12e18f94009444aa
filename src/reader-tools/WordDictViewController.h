#pragma once
// The word lookup popup: the selected word with its entry from the offline dictionaries or the
// online lookup, or, while a dictionary is missing, the offer to download them; three buttons
// open the word in outside web dictionaries and a settings button opens the download screen,
// both through the reading screen (the delegate). It follows the dictionaries' refresh
// notification, so the end of a download run turns the offer into the entry. Main thread only.

#include "reader-tools/WordDictViewControllerDelegete.h"

#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/ScrollView.h"
#include "platform/views/ViewController.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>

class WordDictViewController : public platform::ViewController {
    Q_OBJECT

public:
    static constexpr qreal kContentWidth = 300;
    static constexpr qreal kContentHeight = 130;
    static constexpr char kSettingImageName[] = "Btn_Bar_Setting";
    static constexpr qreal kSettingImageSide = 20;
    static constexpr qreal kSettingHighlightedAlpha = 0.25;
    static constexpr char kDownloadSizeFormat[] = "%.2fM";
    static constexpr qreal kDownLoadBtnCornerRadius = 4;
    static constexpr qreal kDownLoadBtnBorderWidth = 0.5;
    static constexpr int kDownLoadBtnBorderGrey = 191;
    static constexpr qreal kDownLoadSizeGap = 5;
    static constexpr int kEntryGrey = 51;
    static constexpr int kMessageGrey = 165;

    // `initWithQuery:`: the popup for `query` (the word as selected), 300 x 130 in a popover.
    explicit WordDictViewController(const QString& query, QObject* parent = nullptr);
    ~WordDictViewController() override;

    // What the reading screen's `showCurrPopoverWithFrameToShow:queryWord:` does: keeps the
    // rectangle and the word in the dictionary manager, makes the popup with the download
    // offer when a dictionary is missing, and presents it from `presenting` in a popover
    // pointing at `rect` of `sourceView`, arrow up or down. The popup, or nullptr when it could
    // not be presented.
    static WordDictViewController* showInPopover(platform::ViewController* presenting,
                                                 platform::View* sourceView, const QRectF& rect,
                                                 const QString& word,
                                                 WordDictViewControllerDelegete* delegate,
                                                 bool animated = true);

    QString query() const { return query_; }
    bool isShowDownLoadBtn() const { return isShowDownLoadBtn_; }
    // Set before the view loads.
    void setIsShowDownLoadBtn(bool show) { isShowDownLoadBtn_ = show; }
    WordDictViewControllerDelegete* delegate() const { return delegate_.get(); }
    void setDelegate(WordDictViewControllerDelegete* delegate) { delegate_.reset(delegate); }

    // Outlets of the view tree; nullptr before the view loads.
    platform::Button* downLoadBtn() const { return downLoadBtn_; }
    platform::Button* baidDuBtn() const { return baidDuBtn_; }
    platform::Button* youDaoBtn() const { return youDaoBtn_; }
    platform::Button* jinShanBtn() const { return jinShanBtn_; }
    platform::Button* sheZhiBtn() const { return sheZhiBtn_; }
    platform::Label* queryLbl() const { return queryLbl_; }
    platform::Label* interpretation() const { return interpretation_; }
    platform::Label* jinShanRemarkLbl() const { return jinShanRemarkLbl_; }
    platform::Label* downLoadSizeLbl() const { return downLoadSizeLbl_; }
    platform::ScrollView* scrollView() const { return scrollView_; }

    // A web dictionary button: the word as selected, percent-encoded, after the button's
    // address, to the delegate.
    void jumpToWebPageWithBaseUrl(platform::Button* sender);
    // The settings button opens the download screen, the download button opens it and starts.
    void showDictionaryDownloadProgress(platform::Button* sender);
    // The lookup's completion: `code` 1 an entry, 2 a message; an empty text shows the
    // message for a word the dictionaries do not have.
    void updateView(const QString& text, int withResultCode);
    // The dictionaries changed: the offer or the entry, then the word looked up again.
    void dictionarySetUpSuccess();

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void setSheZhiBtn();
    void showDownloadOffer(bool show);
    void lookUp();

    QString query_;
    bool isShowDownLoadBtn_ = false;
    platform::WeakDelegate<WordDictViewControllerDelegete> delegate_;
    QPointer<platform::Button> downLoadBtn_;
    QPointer<platform::Button> baidDuBtn_;
    QPointer<platform::Button> youDaoBtn_;
    QPointer<platform::Button> jinShanBtn_;
    QPointer<platform::Button> sheZhiBtn_;
    QPointer<platform::Label> queryLbl_;
    QPointer<platform::Label> interpretation_;
    QPointer<platform::Label> jinShanRemarkLbl_;
    QPointer<platform::Label> downLoadSizeLbl_;
    QPointer<platform::ScrollView> scrollView_;
};
