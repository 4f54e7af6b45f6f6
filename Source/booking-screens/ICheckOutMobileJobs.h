#pragma once

#include "vcl/DateTime.h"

#include <QString>

#include <functional>

class TkbmMemTable;

// What the check-out and extension windows need of vehicle operations' mobile jobs: a check-out job for a
// booking and the booking's job list on the portal. Registered in the composition root.
class ICheckOutMobileJobs
{
public:
    virtual ~ICheckOutMobileJobs() = default;

    struct TJobRequest
    {
        QString BookingNo;
        QString SchemeKey; // the job's second id
        QString Stage;     // "CHECK_OUT"
        TDateTime Due;
        // NAME, EMAIL: who is told about the job; owned by the caller.
        TkbmMemTable* Recipients = nullptr;
        // Run with the linked request when the user confirms the job, before it is sent; a
        // failure there keeps the job from being created.
        QString LinkedRequest;
        std::function<void(const QString&)> OnConfirm;
    };
    struct TJobResult
    {
        bool Created = false;
        // The chosen job type, or its linked type, carries the rental agreement to the device.
        bool AgreementOnDevice = false;
    };
    // Offers the booking's job types at the stage; "There are no mobile jobs available" and no
    // job when there are none.
    virtual TJobResult CreateJob(const TJobRequest& ARequest) = 0;
    virtual void DisplayMobileJobList(const QString& ABookingNo) = 0;
};
