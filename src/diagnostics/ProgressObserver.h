// Lets tests see every progress report (message and fraction) without a device to draw on.
#pragma once

#include <functional>
#include <string>

using ProgressObserver = std::function<void(const std::string& message, float fraction)>;

// Null clears the observer.
void SetProgressObserverForTesting(ProgressObserver observer);
