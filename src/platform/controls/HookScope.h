#pragma once

#include <utility>

// Sets a process-wide hook (a std::function that tests use to answer a
// modal dialog) for the scope's lifetime and restores the previous one
// afterwards, so scopes nest.
template <typename Hook>
class THookScope {
public:
    THookScope(Hook& slot, Hook hook) : slot_(slot), previous_(std::exchange(slot, std::move(hook))) {}
    ~THookScope() { slot_ = std::move(previous_); }
    THookScope(const THookScope&) = delete;
    THookScope& operator=(const THookScope&) = delete;

private:
    Hook& slot_;
    Hook previous_;
};
