/*
 * Reaches the microblog client through the shared ZOZuruDelegate and logs it out.
 */
#include "src/share/SharingMicroblogLogOut.h"

#include "src/share/ZOZuruDelegate.h"

void SharingMicroblogLogOut::logOutMicroblog() {
    ZOZuruDelegate::sharedInstance().sina().logOut();
}
