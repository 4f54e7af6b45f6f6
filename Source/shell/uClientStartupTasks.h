#pragma once

#include "vcl/Registration.h"

#include <QString>

#include <functional>

// The desktop client's start-up tasks: the event engine, fed by the messaging client, and the
// tasks that start with it (registered by the subsystems above this layer, such as the
// allocation chart's data engine).
class TClientStartupTasks
{
public:
    using TStartTask = std::function<void(const QString& ANodeID)>;
    using TStopTask = std::function<void()>;

    // Gives the engine the messaging client's connector (connecting it to the hub when the
    // server connection names one) and a new node id, and starts it; then starts each task with
    // the engine's node id, in the order they were added. A task that fails is logged and the
    // others start all the same.
    static void Start();
    // Stops the tasks (the last added first), then the engine.
    static void Stop();

    // AName names the task in the log. The task is removed when the token goes.
    static TRegistration AddTask(const QString& AName, TStartTask AStart, TStopTask AStop);
};
