#pragma once
// What the profile editor tells its owner after a save; optional.

#include <QtCore/QString>

namespace platform {
class Image;
}

class EditProfileDelegate {
public:
    virtual ~EditProfileDelegate() = default;
    // The new profile is already stored in the session manager when this comes.
    virtual void profileDidChanged(const QString& nickName, const platform::Image& avatarImg,
                                   qint32 sex, const QString& summary) {}
};
