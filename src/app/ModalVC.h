#pragma once
// The base of screens shown modally or as a semi-modal sheet (login, registration, account
// checks, writing a post, store search): its left item closes it the way it was shown: back
// inside its own navigation, the sheet it sits in, or the whole presented navigation.

#include "net/WithRXRequestViewController.h"

namespace platform {
struct Notification;
}

class ModalVC : public WithRXRequestViewController {
    Q_OBJECT

public:
    static constexpr int kBackgroundGrey = 252;

    explicit ModalVC(QObject* parent = nullptr);
    ~ModalVC() override;

    // Pops when the navigation holds more than this screen; else closes the semi-modal sheet
    // it sits in; else dismisses the presented navigation (once).
    virtual void dismiss();
    // A semi-modal sheet has been shown (phone only); a hook for subclasses.
    virtual void onDidShowModalView(const platform::Notification& notification);

protected:
    void viewDidLoad() override;
};
