#pragma once

#include <functional>

// Runs a button's action; an error is shown to the user instead of reaching the event loop.
void RunShowingErrors(const std::function<void()>& AAction);
