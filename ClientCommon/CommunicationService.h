/*
 * Declares the data objects and the abstract interface through which a communication goes out and
 * its status comes back. A sendCommunicationRequestDTO carries one communicationDTO, with sender,
 * location and recipients nested in it, plus the template's ID and values; sendCommunication
 * answers with a sendCommunicationResponseDTO. The status calls answer with
 * communicationStatusDTO, alone or paired with a recipient's reference. Data classes name their
 * registry entry in SOAPKey, and renaming an optional property means changing both the field macro
 * and the Optional list.
 */
#pragma once

#include "vcl/InvokeRegistry.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The SOAP binding of the online network's communication service: it sends templated
// communications to recipients by a chosen method and reports each recipient's status.
// Document style, empty SOAP action, UTF-8. No feature of the program calls it yet; the
// binding fixes the contract.
namespace QvCommunication {

// Part of the contract: XML names are matched together with their namespace, so one changed
// character here makes every element a different one to the other side.
inline const QString Namespace = QStringLiteral("urn:quorvel:network:communication-service");

using Array_Of_string = QStringList;

// Element type of recipientReferences in the response. It holds the same two strings as
// templateValueDTO but stays a class of its own, since each is registered under its own XML name.
class entry : public TRemotable
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "CommunicationService.entry")
    Q_CLASSINFO("Optional", "key value")
    QV_REMOTABLE_FIELD(QString, key, setKey)
    QV_REMOTABLE_FIELD(QString, value, setValue)
public:
    using TRemotable::TRemotable;
};

class templateValueDTO : public TRemotable
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "CommunicationService.templateValueDTO")
    Q_CLASSINFO("Optional", "key value")
    QV_REMOTABLE_FIELD(QString, key, setKey)
    QV_REMOTABLE_FIELD(QString, value, setValue)
public:
    using TRemotable::TRemotable;
};

// One address in communicationDTO's toRecipients, paired with a reference; the cc and bcc lists
// are plain strings and carry none.
class toRecipientDTO : public TRemotable
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "CommunicationService.toRecipientDTO")
    Q_CLASSINFO("Optional", "address reference")
    QV_REMOTABLE_FIELD(QString, address, setAddress)
    QV_REMOTABLE_FIELD(QString, reference, setReference)
public:
    using TRemotable::TRemotable;
};

// The Optional list uses the C++ property name_, not the XML name that registration maps it to.
class locationDTO : public TRemotable
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "CommunicationService.locationDTO")
    Q_CLASSINFO("Optional", "id name_")
    QV_REMOTABLE_FIELD(QString, id, setId)
    QV_REMOTABLE_FIELD(QString, name_, setName_)
public:
    using TRemotable::TRemotable;
};

class hireCompanyDTO : public TRemotable
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "CommunicationService.hireCompanyDTO")
    Q_CLASSINFO("Optional", "id name_ phoneNumber")
    QV_REMOTABLE_FIELD(QString, id, setId)
    QV_REMOTABLE_FIELD(QString, name_, setName_)
    QV_REMOTABLE_FIELD(QString, phoneNumber, setPhoneNumber)
public:
    using TRemotable::TRemotable;
};

// Stands in communicationDTO as sentBy and nests the hire company as an object, which may be
// absent like the other properties.
class userDTO : public TRemotable
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "CommunicationService.userDTO")
    Q_CLASSINFO("Optional", "firstName hireCompany id lastName")
    QV_REMOTABLE_FIELD(QString, firstName, setFirstName)
    QV_REMOTABLE_FIELD(hireCompanyDTO*, hireCompany, setHireCompany)
    QV_REMOTABLE_FIELD(QString, id, setId)
    QV_REMOTABLE_FIELD(QString, lastName, setLastName)
public:
    using TRemotable::TRemotable;
};

// communicationPerToRecipient is the one property not listed as optional: a bool has no empty
// value that could mean "left out".
class communicationDTO : public TRemotable
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "CommunicationService.communicationDTO")
    Q_CLASSINFO(
        "Optional",
        "bccRecipients ccRecipients communicationMethod content fromAddress location sentBy subject toRecipients")
    QV_REMOTABLE_FIELD(QStringList, bccRecipients, setBccRecipients)
    QV_REMOTABLE_FIELD(QStringList, ccRecipients, setCcRecipients)
    QV_REMOTABLE_FIELD(QString, communicationMethod, setCommunicationMethod)
    QV_REMOTABLE_FIELD(bool, communicationPerToRecipient, setCommunicationPerToRecipient)
    QV_REMOTABLE_FIELD(QString, content, setContent)
    QV_REMOTABLE_FIELD(QString, fromAddress, setFromAddress)
    QV_REMOTABLE_FIELD(locationDTO*, location, setLocation)
    QV_REMOTABLE_FIELD(userDTO*, sentBy, setSentBy)
    QV_REMOTABLE_FIELD(QString, subject, setSubject)
    QV_REMOTABLE_FIELD(QList<toRecipientDTO*>, toRecipients, setToRecipients)
public:
    using TRemotable::TRemotable;
};

// All three properties are optional, so code that reads a request must be ready for an absent
// communication as well as an absent template.
class sendCommunicationRequestDTO : public TRemotable
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "CommunicationService.sendCommunicationRequestDTO")
    Q_CLASSINFO("Optional", "communication templateID templateValues")
    QV_REMOTABLE_FIELD(communicationDTO*, communication, setCommunication)
    QV_REMOTABLE_FIELD(QString, templateID, setTemplateID)
    QV_REMOTABLE_FIELD(QList<templateValueDTO*>, templateValues, setTemplateValues)
public:
    using TRemotable::TRemotable;
};

// recipientReferences is not in the Optional list, so unlike communicationReference it is not
// declared as a property that may be absent.
class sendCommunicationResponseDTO : public TRemotable
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "CommunicationService.sendCommunicationResponseDTO")
    Q_CLASSINFO("Optional", "communicationReference")
    QV_REMOTABLE_FIELD(QString, communicationReference, setCommunicationReference)
    QV_REMOTABLE_FIELD(QList<entry*>, recipientReferences, setRecipientReferences)
public:
    using TRemotable::TRemotable;
};

class communicationStatusDTO : public TRemotable
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "CommunicationService.communicationStatusDTO")
    Q_CLASSINFO("Optional", "id name_")
    QV_REMOTABLE_FIELD(QString, id, setId)
    QV_REMOTABLE_FIELD(QString, name_, setName_)
public:
    using TRemotable::TRemotable;
};

// Ties a status to the recipient reference it belongs to, so that one list can report on several
// recipients.
class recipientCommunicationStatusDTO : public TRemotable
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "CommunicationService.recipientCommunicationStatusDTO")
    Q_CLASSINFO("Optional", "recipientReference status")
    QV_REMOTABLE_FIELD(QString, recipientReference, setRecipientReference)
    QV_REMOTABLE_FIELD(communicationStatusDTO*, status, setStatus)
public:
    using TRemotable::TRemotable;
};

// "return" is a C++ keyword, hence the underscore; SOAPKey keeps the plain name the registry uses.
// The class adds no fields to its base.
class return_ : public recipientCommunicationStatusDTO
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "CommunicationService.return")
public:
    using recipientCommunicationStatusDTO::recipientCommunicationStatusDTO;
};

using Array_Of_toRecipientDTO = QList<toRecipientDTO*>;
using Array_Of_templateValueDTO = QList<templateValueDTO*>;
using recipientReferences = QList<entry*>;
// Serialised inline: the elements repeat inside the parent without a wrapping element.
using Array_Of_recipientCommunicationStatusDTO = QList<recipientCommunicationStatusDTO*>;

// Results belong to the caller.
class CommunicationService
{
public:
    // Virtual, so that deleting an implementation through this interface runs its own destructor.
    virtual ~CommunicationService() = default;
    // The operation names are repeated as strings in RegisterCommunicationServiceUnit, so a method
    // renamed here has to be renamed there too.
    virtual communicationStatusDTO* getRecipientStatus(const QString& arg0) = 0;
    virtual void setupCommunicationService() = 0;
    // QList does not delete what its pointers refer to, so the caller has to free the elements as
    // well.
    virtual Array_Of_recipientCommunicationStatusDTO getCommunicationStatuses(const QString& arg0) = 0;
    virtual void updateRecipientStatus(const QString& arg0, const QString& arg1) = 0;
    virtual sendCommunicationResponseDTO* sendCommunication(sendCommunicationRequestDTO* arg0) = 0;
};

} // namespace QvCommunication

// Registers the interface, its data classes and array types with the SOAP run time.
void RegisterCommunicationServiceUnit();
// To be called after the last use of the binding, since the registry no longer knows the types by
// their keys afterwards.
void UnregisterCommunicationServiceUnit();
