#pragma once
// The top bar's search button: the read-aloud button's look with the magnifier picture.

#include "reader-tools/ReaderAudioBtn.h"

class ReaderSearchBtn : public ReaderAudioBtn {
    Q_OBJECT

public:
    static constexpr char kSearchImageName[] = "Reader_Btn_Search";

    explicit ReaderSearchBtn(const QRectF& frame = QRectF());

    platform::Image btnImg() const override;
};
