/*
 * Keeps a stack of owners' shortcuts in a vector, newest at the back, and answers a key press by
 * searching it from the back. Installing and removing both purge entries whose owner has been
 * destroyed, as does each key press, so a dead owner's action is never run.
 */
#include "platform/views/KeyCommand.h"

#include <algorithm>

namespace platform {

KeyCommand::KeyCommand(int key, Qt::KeyboardModifiers modifierFlags, std::function<void()> action)
    : input_(key)
    , modifierFlags_(modifierFlags & ~Qt::KeypadModifier)
    , action_(std::move(action)) {}

bool KeyCommand::matches(int key, Qt::KeyboardModifiers modifiers) const {
    // The constructor strips the keypad flag too, so Ctrl+5 from the keypad equals a stored
    // Ctrl+5, while Ctrl+Shift+5 does not.
    return key == input_ && (modifiers & ~Qt::KeypadModifier) == modifierFlags_;
}

void KeyCommand::perform() const {
    if (action_) {
        action_();
    }
}

KeyCommands& KeyCommands::shared() {
    static KeyCommands commands;
    return commands;
}

void KeyCommands::dropGoneOwners() {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const Entry& entry) { return entry.owner.isNull(); }),
                   entries_.end());
}

void KeyCommands::setCommands(QObject* owner, std::vector<KeyCommand> commands) {
    // Removing first keeps one entry per owner and moves a reinstalling owner to the top; a null
    // owner installs nothing.
    removeCommands(owner);
    if (owner != nullptr) {
        entries_.push_back({owner, std::move(commands)});
    }
}

void KeyCommands::removeCommands(const QObject* owner) {
    dropGoneOwners();
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [owner](const Entry& entry) { return entry.owner == owner; }),
                   entries_.end());
}

bool KeyCommands::handleKey(int key, Qt::KeyboardModifiers modifiers) {
    dropGoneOwners();
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
        const auto match = std::find_if(
            entry->commands.begin(), entry->commands.end(),
            [&](const KeyCommand& command) { return command.matches(key, modifiers); });
        // Within one owner the first match wins, and it counts as handled even if its action is
        // empty.
        if (match != entry->commands.end()) {
            // A copy: the command may replace its owner's commands while it runs.
            const KeyCommand command = *match;
            // The action may change entries_, so neither iterator may be used after this call.
            command.perform();
            return true;
        }
    }
    return false;
}

} // namespace platform
