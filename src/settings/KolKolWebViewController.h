#pragma once
// The online customer-service chat: the chat service's page, opened logged in (the jump
// token of the base screen). Its back item hides the slide panel it sits in, or else pops the
// page. The opener builds the address (chatAddress). Main thread.

#include "src/account/JointLoginThroughWebVC.h"

#include <QtCore/QUrl>

class KolKolWebViewController : public JointLoginThroughWebVC {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "Quiva客服";
    static constexpr char kChatPath[] = "/chat/index.action";
    static constexpr char kVenderIdKey[] = "venderId";
    static constexpr char kVenderId[] = "1";
    static constexpr char kEntryKey[] = "entry";
    static constexpr char kEntry[] = "reader_self_qv";
    static constexpr char kOrderIdKey[] = "orderId";
    static constexpr char kBookIdKey[] = "pid";
    static constexpr char kPageViewFormat[] = "%1_iOS";

    // `initWithUrl:andTitle:slideParentVC:`.
    KolKolWebViewController(const QString& url, const std::optional<QString>& title,
                            platform::ViewController* slideParentVC, QObject* parent = nullptr);
    ~KolKolWebViewController() override;

    // The chat service's "/chat/index.action" with "venderId=1&entry=reader_self_qv" and then
    // "orderId" (an order's number, when not empty) or else "pid" (a book's id, when not
    // empty). The chat service is the host the package's setup names, else the store
    // gateway's host; always over HTTPS, since the page carries the login.
    static QUrl chatAddress(const QString& orderId, const QString& bookId);

    void setupTopBar();
    void onBackBtnPressed();

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    QString pageViewName() const;
};
