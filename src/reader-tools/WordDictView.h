#pragma once
// The lookup popup's view tree, built in code in its 300 x 130 content area: the word and the
// settings button across the top, the entry (or message) in a scroll area under them, where
// the download offer (a button and the size beside it) takes the entry's place while the
// dictionaries are missing, and along the bottom a remark with the three web dictionary
// buttons. The controller takes its outlets from here; the views belong to this tree.

#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/ScrollView.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>

class WordDictView : public platform::View {
    Q_OBJECT

public:
    static constexpr qreal kWidth = 300;
    static constexpr qreal kHeight = 130;
    static constexpr char kBaikeTitle[] = "百度百科";
    static constexpr char kYoudaoTitle[] = "有道词典";
    static constexpr char kIcibaTitle[] = "金山词霸";
    static constexpr char kDownloadTitle[] = "下载离线词典";
    static constexpr char kRemarkText[] = "网络释义";

    explicit WordDictView(const QRectF& frame = QRectF(0, 0, kWidth, kHeight));

    platform::Label* queryLbl() const { return queryLbl_; }
    platform::ScrollView* scrollView() const { return scrollView_; }
    platform::Label* interpretation() const { return interpretation_; }
    platform::Button* downLoadBtn() const { return downLoadBtn_; }
    platform::Label* downLoadSizeLbl() const { return downLoadSizeLbl_; }
    platform::Label* jinShanRemarkLbl() const { return jinShanRemarkLbl_; }
    platform::Button* baidDuBtn() const { return baidDuBtn_; }
    platform::Button* youDaoBtn() const { return youDaoBtn_; }
    platform::Button* jinShanBtn() const { return jinShanBtn_; }
    platform::Button* sheZhiBtn() const { return sheZhiBtn_; }

private:
    QPointer<platform::Label> queryLbl_;
    QPointer<platform::ScrollView> scrollView_;
    QPointer<platform::Label> interpretation_;
    QPointer<platform::Button> downLoadBtn_;
    QPointer<platform::Label> downLoadSizeLbl_;
    QPointer<platform::Label> jinShanRemarkLbl_;
    QPointer<platform::Button> baidDuBtn_;
    QPointer<platform::Button> youDaoBtn_;
    QPointer<platform::Button> jinShanBtn_;
    QPointer<platform::Button> sheZhiBtn_;
};
