#pragma once
// The base of pages that may live in a slide-in panel: it puts the panel's close or back item
// in place and receives the actions of community post cells, so every list of posts opens
// posts, users, books, book searches and links, and likes posts, the same way.

#include "app/RightSlideChild.h"
#include "community/feed/TweetCellActionDelegate.h"
#include "net/WithRXRequestViewController.h"

class RightSlideViewController : public WithRXRequestViewController,
                                 public RightSlideChild,
                                 public TweetCellActionDelegate {
    Q_OBJECT

public:
    static constexpr int kBackgroundGrey = 252;

    explicit RightSlideViewController(QObject* parent = nullptr);
    ~RightSlideViewController() override;

protected:
    void viewDidLoad() override;
};
