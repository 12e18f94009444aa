#pragma once
// Keyboard shortcuts of a screen: a key with its modifiers and what it does. A screen installs
// its commands in KeyCommands while it shows; key presses that no text editor takes run the
// command of the most recently installed owner that has one for the key.

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <vector>

namespace platform {

class KeyCommand {
public:
    // `key` is a Qt::Key; the keypad modifier never counts.
    KeyCommand(int key, Qt::KeyboardModifiers modifierFlags, std::function<void()> action);

    int input() const { return input_; }
    Qt::KeyboardModifiers modifierFlags() const { return modifierFlags_; }
    bool matches(int key, Qt::KeyboardModifiers modifiers) const;
    void perform() const;

private:
    int input_;
    Qt::KeyboardModifiers modifierFlags_;
    std::function<void()> action_;
};

class KeyCommands {
public:
    static KeyCommands& shared();

    // Puts the owner's commands above every other owner's, replacing its earlier ones. They
    // go away with the owner.
    void setCommands(QObject* owner, std::vector<KeyCommand> commands);
    void removeCommands(const QObject* owner);
    // Runs the matching command of the topmost owner that has one; true when one ran.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    // Forgets every owner's commands (tests).
    void reset() { entries_.clear(); }

    KeyCommands() = default;
    KeyCommands(const KeyCommands&) = delete;
    KeyCommands& operator=(const KeyCommands&) = delete;

private:
    struct Entry {
        QPointer<QObject> owner;
        std::vector<KeyCommand> commands;
    };
    void dropGoneOwners();

    std::vector<Entry> entries_;
};

} // namespace platform
