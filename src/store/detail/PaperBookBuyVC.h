#pragma once
// The store's web page of a book's paper edition, opened logged in so the reader can buy it
// there. Pushed onto a stack it goes back; as the root of its own stack it closes: the slide
// panel it sits in is hidden, or else the stack is dismissed. Main thread.

#include "src/account/JointLoginThroughWebVC.h"

class PaperBookBuyVC : public JointLoginThroughWebVC {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "购买纸质书";
    static constexpr char kPageViewName[] = "图书详情_购买纸质书_iOS";

    // `initWithUrl:andTitle:slideParentVC:`.
    PaperBookBuyVC(const QString& url, const std::optional<QString>& title,
                   platform::ViewController* slideParentVC, QObject* parent = nullptr);
    ~PaperBookBuyVC() override;

    void back();
    void close();

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
};
