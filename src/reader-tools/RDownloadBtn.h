#pragma once
// The reader's download button: its colour types take the reader's colours (0 the accent,
// 1 the text colour, 2 the inactive colour), read at every call.

#include "ui/DownloadBtn.h"

class RDownloadBtn : public DownloadBtn {
    Q_OBJECT

public:
    explicit RDownloadBtn(Type type = Type::Custom, const QRectF& frame = QRectF());

    std::map<int, QColor> colorScheme() const override;
};
