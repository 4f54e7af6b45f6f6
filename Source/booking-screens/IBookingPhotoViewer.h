#pragma once

class TDataSet;

// The client windows' photo viewer as the booking window opens it: the current row's "Mug Shot"
// at a larger size. Registered in the composition root by the clients subsystem.
class IBookingPhotoViewer
{
public:
    virtual ~IBookingPhotoViewer() = default;
    virtual void ShowPhoto(TDataSet* APhoto) = 0;
};
