#pragma once
// What a user header tells its owner; every operation is optional.

class UserHeadViewDelegate {
public:
    virtual ~UserHeadViewDelegate() = default;
    // The avatar was tapped; `isVip` is the header's VIP flag.
    virtual void OnDidClickUserHeadView(bool isVip) {}
    virtual void OnDidClickSignInBtn() {}
    virtual void OnDidClickScoreRecord() {}
    virtual void OnDidClickConvertInfo() {}
};
