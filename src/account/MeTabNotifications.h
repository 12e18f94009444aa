#pragma once
// The app-wide events the "me" tab and the profile editor observe or post that no other
// subsystem has declared yet.

// The profile was saved: screens showing it read it again from the session manager.
inline constexpr char QVMsgListNeedRefershProfile[] = "QVMsgListNeedRefershProfile";
// The user's read cards changed (no object).
inline constexpr char QVMsgUserChangeZestCard[] = "QVMsgUserChangeZestCard";
// The wallet balance changed; the object is a number: a new balance when above 0, else the
// amount paid made negative.
inline constexpr char QV_MSG_USER_CHANGE_BALANCE[] = "QV_MSG_USER_CHANGE_BALANCE";
// The current user followed or unfollowed someone.
inline constexpr char kDidFollowUserNotification[] = "Did follow user notification";
inline constexpr char kDidUnfollowUserNotification[] = "Did unfollow user notification";
