#pragma once
// What the new-post composer tells the screen that opened it: a post, or a post of a book
// list, was published.

class AddNewTweetDelegate {
public:
    virtual ~AddNewTweetDelegate() = default;
    virtual void onDidAddNewTweet() {}
    virtual void onDidAddNewBooklistTweet() {}
};
