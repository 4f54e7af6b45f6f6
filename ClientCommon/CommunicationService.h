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

inline const QString Namespace = QStringLiteral("urn:quorvel:network:communication-service");

using Array_Of_string = QStringList;

class entry : public TRemotable
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "CommunicationService.entry")
    Q_CLASSINFO("Optional", "key value")
    Q_PROPERTY(QString key READ key WRITE setKey)
    Q_PROPERTY(QString value READ value WRITE setValue)
public:
    using TRemotable::TRemotable;
    QString key() const { return m_key; }
    void setKey(const QString& AValue) { m_key = AValue; MarkSpecified("key"); }
    QString value() const { return m_value; }
    void setValue(const QString& AValue) { m_value = AValue; MarkSpecified("value"); }

private:
    QString m_key;
    QString m_value;
};

class templateValueDTO : public TRemotable
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "CommunicationService.templateValueDTO")
    Q_CLASSINFO("Optional", "key value")
    Q_PROPERTY(QString key READ key WRITE setKey)
    Q_PROPERTY(QString value READ value WRITE setValue)
public:
    using TRemotable::TRemotable;
    QString key() const { return m_key; }
    void setKey(const QString& AValue) { m_key = AValue; MarkSpecified("key"); }
    QString value() const { return m_value; }
    void setValue(const QString& AValue) { m_value = AValue; MarkSpecified("value"); }

private:
    QString m_key;
    QString m_value;
};

class toRecipientDTO : public TRemotable
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "CommunicationService.toRecipientDTO")
    Q_CLASSINFO("Optional", "address reference")
    Q_PROPERTY(QString address READ address WRITE setAddress)
    Q_PROPERTY(QString reference READ reference WRITE setReference)
public:
    using TRemotable::TRemotable;
    QString address() const { return m_address; }
    void setAddress(const QString& AValue) { m_address = AValue; MarkSpecified("address"); }
    QString reference() const { return m_reference; }
    void setReference(const QString& AValue) { m_reference = AValue; MarkSpecified("reference"); }

private:
    QString m_address;
    QString m_reference;
};

class locationDTO : public TRemotable
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "CommunicationService.locationDTO")
    Q_CLASSINFO("Optional", "id name_")
    Q_PROPERTY(QString id READ id WRITE setId)
    Q_PROPERTY(QString name_ READ name_ WRITE setName_)
public:
    using TRemotable::TRemotable;
    QString id() const { return m_id; }
    void setId(const QString& AValue) { m_id = AValue; MarkSpecified("id"); }
    QString name_() const { return m_name_; }
    void setName_(const QString& AValue) { m_name_ = AValue; MarkSpecified("name_"); }

private:
    QString m_id;
    QString m_name_;
};

class hireCompanyDTO : public TRemotable
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "CommunicationService.hireCompanyDTO")
    Q_CLASSINFO("Optional", "id name_ phoneNumber")
    Q_PROPERTY(QString id READ id WRITE setId)
    Q_PROPERTY(QString name_ READ name_ WRITE setName_)
    Q_PROPERTY(QString phoneNumber READ phoneNumber WRITE setPhoneNumber)
public:
    using TRemotable::TRemotable;
    QString id() const { return m_id; }
    void setId(const QString& AValue) { m_id = AValue; MarkSpecified("id"); }
    QString name_() const { return m_name_; }
    void setName_(const QString& AValue) { m_name_ = AValue; MarkSpecified("name_"); }
    QString phoneNumber() const { return m_phoneNumber; }
    void setPhoneNumber(const QString& AValue) { m_phoneNumber = AValue; MarkSpecified("phoneNumber"); }

private:
    QString m_id;
    QString m_name_;
    QString m_phoneNumber;
};

class userDTO : public TRemotable
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "CommunicationService.userDTO")
    Q_CLASSINFO("Optional", "firstName hireCompany id lastName")
    Q_PROPERTY(QString firstName READ firstName WRITE setFirstName)
    Q_PROPERTY(hireCompanyDTO* hireCompany READ hireCompany WRITE setHireCompany)
    Q_PROPERTY(QString id READ id WRITE setId)
    Q_PROPERTY(QString lastName READ lastName WRITE setLastName)
public:
    using TRemotable::TRemotable;
    QString firstName() const { return m_firstName; }
    void setFirstName(const QString& AValue) { m_firstName = AValue; MarkSpecified("firstName"); }
    hireCompanyDTO* hireCompany() const { return m_hireCompany; }
    void setHireCompany(hireCompanyDTO* AValue) { Own(m_hireCompany, AValue); MarkSpecified("hireCompany"); }
    QString id() const { return m_id; }
    void setId(const QString& AValue) { m_id = AValue; MarkSpecified("id"); }
    QString lastName() const { return m_lastName; }
    void setLastName(const QString& AValue) { m_lastName = AValue; MarkSpecified("lastName"); }

private:
    QString m_firstName;
    hireCompanyDTO* m_hireCompany = nullptr;
    QString m_id;
    QString m_lastName;
};

class communicationDTO : public TRemotable
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "CommunicationService.communicationDTO")
    Q_CLASSINFO("Optional", "bccRecipients ccRecipients communicationMethod content fromAddress location sentBy subject toRecipients")
    Q_PROPERTY(QStringList bccRecipients READ bccRecipients WRITE setBccRecipients)
    Q_PROPERTY(QStringList ccRecipients READ ccRecipients WRITE setCcRecipients)
    Q_PROPERTY(QString communicationMethod READ communicationMethod WRITE setCommunicationMethod)
    Q_PROPERTY(bool communicationPerToRecipient READ communicationPerToRecipient WRITE setCommunicationPerToRecipient)
    Q_PROPERTY(QString content READ content WRITE setContent)
    Q_PROPERTY(QString fromAddress READ fromAddress WRITE setFromAddress)
    Q_PROPERTY(locationDTO* location READ location WRITE setLocation)
    Q_PROPERTY(userDTO* sentBy READ sentBy WRITE setSentBy)
    Q_PROPERTY(QString subject READ subject WRITE setSubject)
    Q_PROPERTY(QList<toRecipientDTO*> toRecipients READ toRecipients WRITE setToRecipients)
public:
    using TRemotable::TRemotable;
    QStringList bccRecipients() const { return m_bccRecipients; }
    void setBccRecipients(const QStringList& AValue) { m_bccRecipients = AValue; MarkSpecified("bccRecipients"); }
    QStringList ccRecipients() const { return m_ccRecipients; }
    void setCcRecipients(const QStringList& AValue) { m_ccRecipients = AValue; MarkSpecified("ccRecipients"); }
    QString communicationMethod() const { return m_communicationMethod; }
    void setCommunicationMethod(const QString& AValue) { m_communicationMethod = AValue; MarkSpecified("communicationMethod"); }
    bool communicationPerToRecipient() const { return m_communicationPerToRecipient; }
    void setCommunicationPerToRecipient(bool AValue) { m_communicationPerToRecipient = AValue; }
    QString content() const { return m_content; }
    void setContent(const QString& AValue) { m_content = AValue; MarkSpecified("content"); }
    QString fromAddress() const { return m_fromAddress; }
    void setFromAddress(const QString& AValue) { m_fromAddress = AValue; MarkSpecified("fromAddress"); }
    locationDTO* location() const { return m_location; }
    void setLocation(locationDTO* AValue) { Own(m_location, AValue); MarkSpecified("location"); }
    userDTO* sentBy() const { return m_sentBy; }
    void setSentBy(userDTO* AValue) { Own(m_sentBy, AValue); MarkSpecified("sentBy"); }
    QString subject() const { return m_subject; }
    void setSubject(const QString& AValue) { m_subject = AValue; MarkSpecified("subject"); }
    QList<toRecipientDTO*> toRecipients() const { return m_toRecipients; }
    void setToRecipients(const QList<toRecipientDTO*>& AValue) { OwnAll(m_toRecipients, AValue); MarkSpecified("toRecipients"); }

private:
    QStringList m_bccRecipients;
    QStringList m_ccRecipients;
    QString m_communicationMethod;
    bool m_communicationPerToRecipient = false;
    QString m_content;
    QString m_fromAddress;
    locationDTO* m_location = nullptr;
    userDTO* m_sentBy = nullptr;
    QString m_subject;
    QList<toRecipientDTO*> m_toRecipients;
};

class sendCommunicationRequestDTO : public TRemotable
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "CommunicationService.sendCommunicationRequestDTO")
    Q_CLASSINFO("Optional", "communication templateID templateValues")
    Q_PROPERTY(communicationDTO* communication READ communication WRITE setCommunication)
    Q_PROPERTY(QString templateID READ templateID WRITE setTemplateID)
    Q_PROPERTY(QList<templateValueDTO*> templateValues READ templateValues WRITE setTemplateValues)
public:
    using TRemotable::TRemotable;
    communicationDTO* communication() const { return m_communication; }
    void setCommunication(communicationDTO* AValue) { Own(m_communication, AValue); MarkSpecified("communication"); }
    QString templateID() const { return m_templateID; }
    void setTemplateID(const QString& AValue) { m_templateID = AValue; MarkSpecified("templateID"); }
    QList<templateValueDTO*> templateValues() const { return m_templateValues; }
    void setTemplateValues(const QList<templateValueDTO*>& AValue) { OwnAll(m_templateValues, AValue); MarkSpecified("templateValues"); }

private:
    communicationDTO* m_communication = nullptr;
    QString m_templateID;
    QList<templateValueDTO*> m_templateValues;
};

class sendCommunicationResponseDTO : public TRemotable
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "CommunicationService.sendCommunicationResponseDTO")
    Q_CLASSINFO("Optional", "communicationReference")
    Q_PROPERTY(QString communicationReference READ communicationReference WRITE setCommunicationReference)
    Q_PROPERTY(QList<entry*> recipientReferences READ recipientReferences WRITE setRecipientReferences)
public:
    using TRemotable::TRemotable;
    QString communicationReference() const { return m_communicationReference; }
    void setCommunicationReference(const QString& AValue) { m_communicationReference = AValue; MarkSpecified("communicationReference"); }
    QList<entry*> recipientReferences() const { return m_recipientReferences; }
    void setRecipientReferences(const QList<entry*>& AValue) { OwnAll(m_recipientReferences, AValue); }

private:
    QString m_communicationReference;
    QList<entry*> m_recipientReferences;
};

class communicationStatusDTO : public TRemotable
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "CommunicationService.communicationStatusDTO")
    Q_CLASSINFO("Optional", "id name_")
    Q_PROPERTY(QString id READ id WRITE setId)
    Q_PROPERTY(QString name_ READ name_ WRITE setName_)
public:
    using TRemotable::TRemotable;
    QString id() const { return m_id; }
    void setId(const QString& AValue) { m_id = AValue; MarkSpecified("id"); }
    QString name_() const { return m_name_; }
    void setName_(const QString& AValue) { m_name_ = AValue; MarkSpecified("name_"); }

private:
    QString m_id;
    QString m_name_;
};

class recipientCommunicationStatusDTO : public TRemotable
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "CommunicationService.recipientCommunicationStatusDTO")
    Q_CLASSINFO("Optional", "recipientReference status")
    Q_PROPERTY(QString recipientReference READ recipientReference WRITE setRecipientReference)
    Q_PROPERTY(communicationStatusDTO* status READ status WRITE setStatus)
public:
    using TRemotable::TRemotable;
    QString recipientReference() const { return m_recipientReference; }
    void setRecipientReference(const QString& AValue) { m_recipientReference = AValue; MarkSpecified("recipientReference"); }
    communicationStatusDTO* status() const { return m_status; }
    void setStatus(communicationStatusDTO* AValue) { Own(m_status, AValue); MarkSpecified("status"); }

private:
    QString m_recipientReference;
    communicationStatusDTO* m_status = nullptr;
};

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
    virtual ~CommunicationService() = default;
    virtual communicationStatusDTO* getRecipientStatus(const QString& arg0) = 0;
    virtual void setupCommunicationService() = 0;
    virtual Array_Of_recipientCommunicationStatusDTO getCommunicationStatuses(const QString& arg0) = 0;
    virtual void updateRecipientStatus(const QString& arg0, const QString& arg1) = 0;
    virtual sendCommunicationResponseDTO* sendCommunication(sendCommunicationRequestDTO* arg0) = 0;
};

} // namespace QvCommunication

// Registers the interface, its data classes and array types with the SOAP run time.
void RegisterCommunicationServiceUnit();
void UnregisterCommunicationServiceUnit();
