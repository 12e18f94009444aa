#pragma once
// A list row with a download button, or, without one, a check mark shown while the row is
// selected (font and dictionary pickers).

#include "ui/CustomDeleteConfirmCell.h"
#include "ui/DownloadBtn.h"

#include "platform/views/Button.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>

class RXSimpleDownloadCell : public CustomDeleteConfirmCell {
    Q_OBJECT

public:
    static constexpr const char* kCheckmarkImageName = "Reader_Icon_List_Checkmark";
    static constexpr const char* kDownloadTitle = "下载";
    static constexpr qreal kDownloadBtnWidth = 48;

    explicit RXSimpleDownloadCell(CellStyle style = CellStyle::Default,
                                  const QString& reuseIdentifier = QString());

    // A new button of the class this row's class uses; subclasses answer their own class.
    virtual std::unique_ptr<DownloadBtn> DownloadBtnClass(platform::Button::Type type,
                                                          const QRectF& frame) const;
    virtual platform::Image checkMarkImage() const;

    // Made on first use: 48 points wide, as high as the row, titled "下载".
    DownloadBtn* downloadBtn();
    // On: the button becomes the accessory view. Off: the button is dropped (a later use makes
    // a new one) and the accessory view removed.
    void setDownloadBtnShow(bool show);
    std::function<void(RXSimpleDownloadCell*)> callBack() const { return callBack_; }
    void setCallBack(std::function<void(RXSimpleDownloadCell*)> callBack) {
        callBack_ = std::move(callBack);
    }
    // The button's action: runs callBack() with the row.
    void onTapDownload(platform::Button* button);

    void setSelected(bool selected, bool animated) override;
    void prepareForReuse() override;

protected:
    void layoutSubviews() override;

private:
    QPointer<DownloadBtn> downloadBtn_;
    std::function<void(RXSimpleDownloadCell*)> callBack_;
};
