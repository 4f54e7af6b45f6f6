#pragma once

#include "vcl/InvokeRegistry.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The SOAP binding of the online network's user service: login tokens, their check, and
// the registration and upkeep of network users. RPC style, empty SOAP action, UTF-8. No
// feature of the program calls it yet; the binding fixes the contract.
namespace QvNetworkUser {

inline const QString Namespace = QStringLiteral("urn:quorvel:network:user-web-service");

using Array_Of_string = QStringList;

class quorvelRQ : public TRemotable
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "UserWebService.quorvelRQ")
    Q_PROPERTY(QString hireCompanyId READ hireCompanyId WRITE setHireCompanyId)
public:
    using TRemotable::TRemotable;
    QString hireCompanyId() const { return m_hireCompanyId; }
    void setHireCompanyId(const QString& AValue) { m_hireCompanyId = AValue; }

private:
    QString m_hireCompanyId;
};

class loginTokenRQ : public quorvelRQ
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "UserWebService.loginTokenRQ")
    Q_CLASSINFO("Optional", "companyId action")
    Q_PROPERTY(QString companyId READ companyId WRITE setCompanyId)
    Q_PROPERTY(QString username READ username WRITE setUsername)
    Q_PROPERTY(QString password READ password WRITE setPassword)
    Q_PROPERTY(QString action READ action WRITE setAction)
public:
    using quorvelRQ::quorvelRQ;
    QString companyId() const { return m_companyId; }
    void setCompanyId(const QString& AValue) { m_companyId = AValue; MarkSpecified("companyId"); }
    QString username() const { return m_username; }
    void setUsername(const QString& AValue) { m_username = AValue; }
    QString password() const { return m_password; }
    void setPassword(const QString& AValue) { m_password = AValue; }
    QString action() const { return m_action; }
    void setAction(const QString& AValue) { m_action = AValue; MarkSpecified("action"); }

private:
    QString m_companyId;
    QString m_username;
    QString m_password;
    QString m_action;
};

class alterPasswordRQ : public quorvelRQ
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "UserWebService.alterPasswordRQ")
    Q_CLASSINFO("Optional", "companyId")
    Q_PROPERTY(QString companyId READ companyId WRITE setCompanyId)
    Q_PROPERTY(QString username READ username WRITE setUsername)
    Q_PROPERTY(QString oldPassword READ oldPassword WRITE setOldPassword)
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword)
public:
    using quorvelRQ::quorvelRQ;
    QString companyId() const { return m_companyId; }
    void setCompanyId(const QString& AValue) { m_companyId = AValue; MarkSpecified("companyId"); }
    QString username() const { return m_username; }
    void setUsername(const QString& AValue) { m_username = AValue; }
    QString oldPassword() const { return m_oldPassword; }
    void setOldPassword(const QString& AValue) { m_oldPassword = AValue; }
    QString newPassword() const { return m_newPassword; }
    void setNewPassword(const QString& AValue) { m_newPassword = AValue; }

private:
    QString m_companyId;
    QString m_username;
    QString m_oldPassword;
    QString m_newPassword;
};

class addressDTO : public TRemotable
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "UserWebService.addressDTO")
    Q_CLASSINFO("Optional", "county line1 line2 postcode town")
    Q_PROPERTY(QString county READ county WRITE setCounty)
    Q_PROPERTY(QString line1 READ line1 WRITE setLine1)
    Q_PROPERTY(QString line2 READ line2 WRITE setLine2)
    Q_PROPERTY(QString postcode READ postcode WRITE setPostcode)
    Q_PROPERTY(QString town READ town WRITE setTown)
public:
    using TRemotable::TRemotable;
    QString county() const { return m_county; }
    void setCounty(const QString& AValue) { m_county = AValue; MarkSpecified("county"); }
    QString line1() const { return m_line1; }
    void setLine1(const QString& AValue) { m_line1 = AValue; MarkSpecified("line1"); }
    QString line2() const { return m_line2; }
    void setLine2(const QString& AValue) { m_line2 = AValue; MarkSpecified("line2"); }
    QString postcode() const { return m_postcode; }
    void setPostcode(const QString& AValue) { m_postcode = AValue; MarkSpecified("postcode"); }
    QString town() const { return m_town; }
    void setTown(const QString& AValue) { m_town = AValue; MarkSpecified("town"); }

private:
    QString m_county;
    QString m_line1;
    QString m_line2;
    QString m_postcode;
    QString m_town;
};

class userDTO : public TRemotable
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "UserWebService.userDTO")
    Q_CLASSINFO("Optional", "addressDTO dateOfBirth firstName lastName password status userEmail userId userName")
    Q_PROPERTY(QvNetworkUser::addressDTO* addressDTO READ addressDTO WRITE setAddressDTO)
    Q_PROPERTY(QDateTime dateOfBirth READ dateOfBirth WRITE setDateOfBirth)
    Q_PROPERTY(QString firstName READ firstName WRITE setFirstName)
    Q_PROPERTY(QString lastName READ lastName WRITE setLastName)
    Q_PROPERTY(QString password READ password WRITE setPassword)
    Q_PROPERTY(QString status READ status WRITE setStatus)
    Q_PROPERTY(QString userEmail READ userEmail WRITE setUserEmail)
    Q_PROPERTY(QString userId READ userId WRITE setUserId)
    Q_PROPERTY(QString userName READ userName WRITE setUserName)
public:
    using TRemotable::TRemotable;
    QvNetworkUser::addressDTO* addressDTO() const { return m_addressDTO; }
    void setAddressDTO(QvNetworkUser::addressDTO* AValue) { Own(m_addressDTO, AValue); MarkSpecified("addressDTO"); }
    QDateTime dateOfBirth() const { return m_dateOfBirth; }
    void setDateOfBirth(const QDateTime& AValue) { m_dateOfBirth = AValue; MarkSpecified("dateOfBirth"); }
    QString firstName() const { return m_firstName; }
    void setFirstName(const QString& AValue) { m_firstName = AValue; MarkSpecified("firstName"); }
    QString lastName() const { return m_lastName; }
    void setLastName(const QString& AValue) { m_lastName = AValue; MarkSpecified("lastName"); }
    QString password() const { return m_password; }
    void setPassword(const QString& AValue) { m_password = AValue; MarkSpecified("password"); }
    QString status() const { return m_status; }
    void setStatus(const QString& AValue) { m_status = AValue; MarkSpecified("status"); }
    QString userEmail() const { return m_userEmail; }
    void setUserEmail(const QString& AValue) { m_userEmail = AValue; MarkSpecified("userEmail"); }
    QString userId() const { return m_userId; }
    void setUserId(const QString& AValue) { m_userId = AValue; MarkSpecified("userId"); }
    QString userName() const { return m_userName; }
    void setUserName(const QString& AValue) { m_userName = AValue; MarkSpecified("userName"); }

private:
    QvNetworkUser::addressDTO* m_addressDTO = nullptr;
    QDateTime m_dateOfBirth;
    QString m_firstName;
    QString m_lastName;
    QString m_password;
    QString m_status;
    QString m_userEmail;
    QString m_userId;
    QString m_userName;
};

class registerUserRQ : public quorvelRQ
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "UserWebService.registerUserRQ")
    Q_CLASSINFO("Optional", "companyId userDTO roleIds sourceOfPartyName")
    Q_PROPERTY(QString companyId READ companyId WRITE setCompanyId)
    Q_PROPERTY(QvNetworkUser::userDTO* userDTO READ userDTO WRITE setUserDTO)
    Q_PROPERTY(QStringList roleIds READ roleIds WRITE setRoleIds)
    Q_PROPERTY(QString sourceOfPartyName READ sourceOfPartyName WRITE setSourceOfPartyName)
public:
    using quorvelRQ::quorvelRQ;
    QString companyId() const { return m_companyId; }
    void setCompanyId(const QString& AValue) { m_companyId = AValue; MarkSpecified("companyId"); }
    QvNetworkUser::userDTO* userDTO() const { return m_userDTO; }
    void setUserDTO(QvNetworkUser::userDTO* AValue) { Own(m_userDTO, AValue); MarkSpecified("userDTO"); }
    QStringList roleIds() const { return m_roleIds; }
    void setRoleIds(const QStringList& AValue) { m_roleIds = AValue; MarkSpecified("roleIds"); }
    QString sourceOfPartyName() const { return m_sourceOfPartyName; }
    void setSourceOfPartyName(const QString& AValue) { m_sourceOfPartyName = AValue; MarkSpecified("sourceOfPartyName"); }

private:
    QString m_companyId;
    QvNetworkUser::userDTO* m_userDTO = nullptr;
    QStringList m_roleIds;
    QString m_sourceOfPartyName;
};

class authenticatedToken : public TRemotable
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "UserWebService.authenticatedToken")
    Q_CLASSINFO("Optional", "tokenId userId valid")
    Q_PROPERTY(QString tokenId READ tokenId WRITE setTokenId)
    Q_PROPERTY(QString userId READ userId WRITE setUserId)
    Q_PROPERTY(bool valid READ valid WRITE setValid)
public:
    using TRemotable::TRemotable;
    QString tokenId() const { return m_tokenId; }
    void setTokenId(const QString& AValue) { m_tokenId = AValue; MarkSpecified("tokenId"); }
    QString userId() const { return m_userId; }
    void setUserId(const QString& AValue) { m_userId = AValue; MarkSpecified("userId"); }
    bool valid() const { return m_valid; }
    void setValid(bool AValue) { m_valid = AValue; MarkSpecified("valid"); }

private:
    QString m_tokenId;
    QString m_userId;
    bool m_valid = false;
};

// The service's fault, with its error code.
class EQuorvelException : public ERemotableException
{
public:
    EQuorvelException(const QString& AMessage, int AErrorCode = 0) : ERemotableException(AMessage), m_errorCode(AErrorCode) {}
    int errorCode() const { return m_errorCode; }
    void setErrorCode(int AValue) { m_errorCode = AValue; }

private:
    int m_errorCode;
};

// Known on the wire as "EQuorvelException".
class EQuorvelException2 : public EQuorvelException
{
public:
    using EQuorvelException::EQuorvelException;
};

// Results belong to the caller.
class UserWebService
{
public:
    virtual ~UserWebService() = default;
    virtual QString getLoginToken(loginTokenRQ* arg0) = 0;
    virtual authenticatedToken* authenticateToken(const QString& arg0) = 0;
    virtual QString registerPerson(registerUserRQ* arg0) = 0;
    virtual bool alterPassword(alterPasswordRQ* arg0) = 0;
    virtual QvNetworkUser::userDTO* getUserDetails(const QString& arg0, const QString& arg1, const QString& arg2, const QString& arg3) = 0;
    virtual bool forgotPassword(const QString& arg0, const QString& arg1, const QString& arg2) = 0;
};

} // namespace QvNetworkUser

// Registers the interface, its data classes, array types and faults with the SOAP run time.
void RegisterUserWebServiceUnit();
void UnregisterUserWebServiceUnit();
