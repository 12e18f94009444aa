#pragma once
// The points of a share the partner service took, by the points manager's kind of the share
// under way (shareTpye): an ordinary share claims its points, a borrowed book's share claims
// them for the book (shareBookId), a send-a-book order's share marks the order shared
// ("isSendOrder_id_%lld" of sentOrderId); other kinds earn nothing. Both the microblog's and
// the messaging platform's answers settle through here. Main thread only.

class ShellManagers;

class ShareReward {
public:
    static constexpr char kSendOrderKeyFormat[] = "isSendOrder_id_%lld";
    // The kinds of shareTpye.
    static constexpr int kOrdinaryShare = 0;
    static constexpr int kBorrowedBookShare = 1;
    static constexpr int kSendBookOrderShare = 2;

    // Claims the reward of the kind under way through `managers` (the caller checks that a
    // user is logged in); leaves the kind as it is.
    static void settle(ShellManagers& managers);
};
