#pragma once

#include <QString>

class QObject;

// The security identity of a window, secured control or secured action: what the rights
// check reads to name the item ("frmBooking.LockVehicle") and to fill its audit row. The
// object's lifetime is not tied to this interface.
class ISecuredControl
{
public:
    virtual QObject* GetOwnerForm() = 0;
    virtual QString GetItemName() = 0;
    virtual QString GetCaption() = 0;
    virtual int GetFormNumber() = 0;
    virtual QString GetFullCaption() = 0;
    virtual QString GetFormCaption() = 0;
    virtual QString GetFormName() = 0;
    virtual QString GetReference() = 0;
    virtual QString GetTopicId() = 0;
    virtual QString GetTopic() = 0;
    virtual bool GetForceSecurity() = 0;
    virtual void SetForceSecurity(bool AValue) = 0;
    virtual bool GetForceNote() = 0;
    virtual void SetForceNote(bool AValue) = 0;
    virtual bool GetForceAudit() = 0;
    virtual void SetForceAudit(bool AValue) = 0;

protected:
    ~ISecuredControl() = default;
};

// The window that owns a secured thing: the outermost window among its owners (parents),
// or its immediate owner when none of them is a window.
QObject* SecuredOwnerForm(const QObject* AThing);
// The security identity of an object, nullptr when it has none.
ISecuredControl* SecuredIdentityOf(QObject* AObject);
