#pragma once
// The gift page of a paid send-a-book order: the order's page on the order host, logged in for
// the current user, whose buttons ask the app through links of the app's scheme to pass the
// gift link on to a messaging-platform chat or timeline, a microblog post or a text message.
// The app builds each share with its own texts and picture and tells the points manager which
// order is being shared. Links of the app's scheme are obeyed only from the main frame of a page
// on the store's own hosts; any other such link is refused and does nothing. When the page
// becomes visible it takes the payment screen's place in the stack with the order list; leaving
// it tells the order lists to reload. Main thread.

#include "src/net/WithRXRequestTableViewController.h"
#include "src/ui/RXWebView.h"

#include "platform/components/WebView.h"
#include "platform/sdk/messaging/MessageComposer.h"

#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <optional>

class SendBookGiftVC : public WithRXRequestTableViewController,
                       public platform::WebViewDelegate,
                       public platform::MessageComposeDelegate {
    Q_OBJECT

public:
    static constexpr char kAppScheme[] = "zurozad.oruzoza";
    static constexpr char kPagePath[] = "/buySendBook/buySendBook_toPage.action";
    static constexpr char kPadClient[] = "ipad";
    static constexpr char kPhoneClient[] = "iphone";
    static constexpr char kShareUrlKey[] = "shareUrl";
    static constexpr char kBookNameKey[] = "bookName";
    static constexpr char kEbookIdKey[] = "ebookId";
    static constexpr char kTimeKey[] = "t";
    static constexpr char kWXSessionWord[] = "sendToWXSession";
    static constexpr char kWXTimelineWord[] = "sendToWXTimeline";
    static constexpr char kWeiboWord[] = "sendToWeibo";
    static constexpr char kSmsWord[] = "sendToSms";
    static constexpr char kWXSessionTitle[] = "微信好友";
    static constexpr char kWXTimelineTitle[] = "微信朋友圈";
    static constexpr char kWXTitle[] = "我买了本好书送给你，快来戳我领取吧！";
    static constexpr char kWXDescription[] =
        "红包已经out啦，我买了本好书送给你，你猜是哪本？快来戳我查看并领取吧！";
    static constexpr char kWeiboText[] =
        "红包已经out啦，我在Quiva阅读买了本好书送给你，你猜是哪本？快来戳我查看并领取吧！";
    static constexpr char kSmsTitle[] = "送书短信分享";
    static constexpr char kSmsBodyFormat[] =
        "红包已经out啦，我在Quiva阅读买了本电子书《%1》送给你，"
        "戳我领取就可以免费阅读啦：%2。我买你读就是这么任性！";
    static constexpr char kGiftImage[] = "Icon_sendBookGift.png";
    static constexpr char kNoSmsTitle[] = "提示";
    static constexpr char kNoSmsText[] = "设备没有短信功能";
    static constexpr char kOkTitle[] = "确定";
    static constexpr char kSentText[] = "发送成功";
    static constexpr char kInvalidWechatScript[] = "PageUtil.invalidWechatBtn()";
    static constexpr char kPageName[] = "图书详情_送书订单支付成功_iOS";
    static constexpr int kSendBookShare = 2;
    static constexpr int kNoShare = 0;
    static constexpr int kWeiboChannel = 1;
    static constexpr int kWXSessionScene = 0;
    static constexpr int kWXTimelineScene = 1;
    static constexpr int kMaxDescription = 200;
    static constexpr double kThumbQuality = 0.9;
    static constexpr int kBackgroundGrey = 242;

    // What an app-scheme link asks for.
    struct ShareLink {
        // The link names "shareUrl" as a text (possibly empty: no share asked for).
        bool hasShareUrl = false;
        QString shareUrl;
        QString bookName;
        qint64 ebookId = 0;
        qint64 t = 0;
    };
    // A web-page message for the messaging platform (its send request).
    struct WXWebPageMessage {
        QString title;
        QString description;
        QByteArray thumbData;
        QString webpageUrl;
        bool bText = false;
        int scene = 0;
    };
    enum class ShareAction { None, WXSession, WXTimeline, Weibo, Sms };

    // `initWithTitle:andOrderId:`.
    SendBookGiftVC(const QString& title, qint64 orderId, QObject* parent = nullptr);
    ~SendBookGiftVC() override;

    RXWebView* webView() const { return webView_; }
    const QString& vcTitle() const { return vcTitle_; }
    const QString& urlValue() const { return urlValue_; }
    const QString& shareUrl() const { return shareUrl_; }
    const QString& bookName() const { return bookName_; }
    qint64 orderId() const { return orderId_; }
    // The last message made for the messaging platform, whose client here takes none.
    const std::optional<WXWebPageMessage>& lastWXMessage() const { return lastWXMessage_; }

    // The gift page's address for the order on this device kind.
    static QString pageAddress(qint64 orderId, bool isPad);
    // Reads an app-scheme link: the query without its first five characters, percent-decoded,
    // as a JSON object; nothing when it is no object.
    static std::optional<ShareLink> parseShareLink(const QUrl& url);
    // The first action word found in the link's text.
    static ShareAction shareActionOf(const QString& linkText);
    // The message a share to the messaging platform sends.
    static WXWebPageMessage wxMessage(const QString& shareUrl, int scene);
    // The text message's body.
    static QString smsBody(const QString& bookName, const QString& shareUrl);

    // Replaces the payment screen in the stack by the order list.
    void processToOrderList();
    void onBackBtnPressed();
    void sendToSina();
    // `title`: "微信好友" or "微信朋友圈".
    void sendToWechatCircle(const QString& title);
    void sendBookToWx(int scene);
    void sendToSms();
    void showMessageView(const QStringList& recipients, const QString& title, const QString& body);
    void alertWithTitle(const QString& title, const QString& msg);

    bool webViewShouldStartLoadWithRequest(platform::WebView* webView,
                                           const platform::WebViewRequest& request,
                                           NavigationType navigationType) override;
    void webViewDidFinishLoad(platform::WebView* webView) override;
    void messageComposeDidFinish(platform::MessageComposeResult result) override;

    int numberOfRows(platform::TableView* tableView, int section) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void setupTopBar();
    // Whether the page may ask the app for anything: a main-frame navigation of a page on the
    // store's own hosts.
    static bool isTrustedSource(const platform::WebView* webView,
                                const platform::WebViewRequest& request);
    // The share state goes back to "none" when a text-message share ends.
    static void endSmsShare();

    QPointer<RXWebView> webView_;
    QString vcTitle_;
    QString urlValue_;
    QString shareUrl_;
    QString bookName_;
    qint64 orderId_ = 0;
    std::optional<WXWebPageMessage> lastWXMessage_;
};
