#pragma once

#include <QtPlugin>

// A module that walks the client's windows from inside as a person would, loaded at start only
// when the environment names one (QUORVEL_UI_DRIVER, the path of the module; the end-to-end
// test). It runs on the main thread from whatever event loop is running and ends the program
// when its road is done.
class IUiDriver
{
public:
    virtual ~IUiDriver() = default;
    // Called once before the program connects; the driver works from the event loop onwards.
    virtual void Start() = 0;
};

#define IUiDriver_iid "org.quorvel.UiDriver/1"
Q_DECLARE_INTERFACE(IUiDriver, IUiDriver_iid)
