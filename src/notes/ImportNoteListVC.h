#pragma once
// The notes of one imported author in an EPUB book, read-only: the base list without editing
// or empty state. Pushed inside the notes panel it shows the reader's back button, which
// returns to the screen below. The screen that pushes it sets its title and delegate. Main
// thread only.

#include "notes/EpubNoteListVC.h"

class ImportNoteListVC : public EpubNoteListVC {
    Q_OBJECT

public:
    using EpubNoteListVC::EpubNoteListVC;
    ~ImportNoteListVC() override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    // The reader's back button, when the list is above another screen of its panel.
    void addBackButtonWhenPushed();
};
