#pragma once

#include "vcl/DateTime.h"

// The "PU & Return Edit" dialog of the booking screens, registered by them in the composition
// root (TUIManagerRegistry): the pick-up and return moments in and out; true for OK.
class IPUReturnEdit
{
public:
    virtual ~IPUReturnEdit() = default;
    virtual bool EditPickupAndReturn(TDateTime& APickup, TDateTime& AReturn) = 0;
};
