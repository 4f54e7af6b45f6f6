#pragma once

// The desktop client's start-up tasks: the event engine, fed by the messaging client.
class TClientStartupTasks
{
public:
    // Gives the engine the messaging client's connector (connecting it to the hub when the
    // server connection names one) and a new node id, and starts it.
    static void Start();
    static void Stop();
};
