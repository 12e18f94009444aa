#pragma once
// The selection mark the reader's bookmark and note rows show in edit mode: a filled mark in
// the text colour when the row is selected, an empty one in the inactive colour otherwise.

class CustomDeleteConfirmCell;

class ReaderListSelectionMark {
public:
    static constexpr char kSelectedImageName[] = "Reader_Icon_List_Selected";
    static constexpr char kUnselectedImageName[] = "Reader_Icon_List_Unselected";

    // Puts the mark for the row's selection into its edit indicator, when it shows one.
    static void update(CustomDeleteConfirmCell& cell);
};
