#pragma once
// The back button of the reader's side panels: a plain button of its own class, so that the
// reader can tell it apart and colour it with its own theme.

#include "platform/views/Button.h"

class VNThemeBtn : public platform::Button {
    Q_OBJECT

public:
    using Button::Button;
};
