#pragma once

// Shared by the exchange commands of the main window.

// Runs the work, then the finishing step, also when the work fails: the
// exports save what they have gathered before an error reaches the user.
template <typename TWork, typename TFinish>
void RunThenFinish(TWork&& work, TFinish&& finish)
{
    try {
        work();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}
