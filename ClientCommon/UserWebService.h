/*
 * Declares the data classes, faults and abstract interface through which a client talks to the
 * user service. Requests derive from a common base that carries the hire company, and a
 * registration request nests a user, which in turn nests an address. The class infos and field
 * names are the contract with the run time: SOAPKey ties a class to its registration in the unit's
 * source file, and Optional lists fields by name. Renaming a field therefore means changing the
 * Optional text as well.
 */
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

// Used for the interface and for the registered classes, except the string array, which belongs to
// the XML Schema namespace.
inline const QString Namespace = QStringLiteral("urn:quorvel:network:user-web-service");

using Array_Of_string = QStringList;

// Base of the login, password and registration requests. It has no Optional list, so hireCompanyId
// is not declared optional.
class quorvelRQ : public TRemotable
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "UserWebService.quorvelRQ")
    QV_REMOTABLE_FIELD(QString, hireCompanyId, setHireCompanyId)
public:
    using TRemotable::TRemotable;
};

// The user name and password are left out of the Optional list; only the company and the action
// are in it.
class loginTokenRQ : public quorvelRQ
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "UserWebService.loginTokenRQ")
    Q_CLASSINFO("Optional", "companyId action")
    QV_REMOTABLE_FIELD(QString, companyId, setCompanyId)
    QV_REMOTABLE_FIELD(QString, username, setUsername)
    QV_REMOTABLE_FIELD(QString, password, setPassword)
    QV_REMOTABLE_FIELD(QString, action, setAction)
public:
    using quorvelRQ::quorvelRQ;
};

// Carries the old password beside the new one, and neither is declared optional, nor is the user
// name.
class alterPasswordRQ : public quorvelRQ
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "UserWebService.alterPasswordRQ")
    Q_CLASSINFO("Optional", "companyId")
    QV_REMOTABLE_FIELD(QString, companyId, setCompanyId)
    QV_REMOTABLE_FIELD(QString, username, setUsername)
    QV_REMOTABLE_FIELD(QString, oldPassword, setOldPassword)
    QV_REMOTABLE_FIELD(QString, newPassword, setNewPassword)
public:
    using quorvelRQ::quorvelRQ;
};

// Used as the nested address of userDTO; its five fields are all declared optional.
class addressDTO : public TRemotable
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "UserWebService.addressDTO")
    Q_CLASSINFO("Optional", "county line1 line2 postcode town")
    QV_REMOTABLE_FIELD(QString, county, setCounty)
    QV_REMOTABLE_FIELD(QString, line1, setLine1)
    QV_REMOTABLE_FIELD(QString, line2, setLine2)
    QV_REMOTABLE_FIELD(QString, postcode, setPostcode)
    QV_REMOTABLE_FIELD(QString, town, setTown)
public:
    using TRemotable::TRemotable;
};

// Serves in both directions: nested in registerUserRQ on the way out and returned by
// getUserDetails. The address type is written with its namespace because the field has the same
// name as its class and would otherwise hide it.
class userDTO : public TRemotable
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "UserWebService.userDTO")
    Q_CLASSINFO("Optional", "addressDTO dateOfBirth firstName lastName password status userEmail userId userName")
    QV_REMOTABLE_FIELD(QvNetworkUser::addressDTO*, addressDTO, setAddressDTO)
    QV_REMOTABLE_FIELD(QDateTime, dateOfBirth, setDateOfBirth)
    QV_REMOTABLE_FIELD(QString, firstName, setFirstName)
    QV_REMOTABLE_FIELD(QString, lastName, setLastName)
    QV_REMOTABLE_FIELD(QString, password, setPassword)
    QV_REMOTABLE_FIELD(QString, status, setStatus)
    QV_REMOTABLE_FIELD(QString, userEmail, setUserEmail)
    QV_REMOTABLE_FIELD(QString, userId, setUserId)
    QV_REMOTABLE_FIELD(QString, userName, setUserName)
public:
    using TRemotable::TRemotable;
};

// All four fields added here are declared optional, which leaves the inherited hireCompanyId as
// the one that is not. The user type is qualified for the same reason as the address in userDTO.
class registerUserRQ : public quorvelRQ
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "UserWebService.registerUserRQ")
    Q_CLASSINFO("Optional", "companyId userDTO roleIds sourceOfPartyName")
    QV_REMOTABLE_FIELD(QString, companyId, setCompanyId)
    QV_REMOTABLE_FIELD(QvNetworkUser::userDTO*, userDTO, setUserDTO)
    QV_REMOTABLE_FIELD(QStringList, roleIds, setRoleIds)
    QV_REMOTABLE_FIELD(QString, sourceOfPartyName, setSourceOfPartyName)
public:
    using quorvelRQ::quorvelRQ;
};

// Returned by authenticateToken as an object the caller must free. The verdict is in the valid
// field, so a returned object alone does not mean that the token was accepted.
class authenticatedToken : public TRemotable
{
    Q_OBJECT
    Q_CLASSINFO("SOAPKey", "UserWebService.authenticatedToken")
    Q_CLASSINFO("Optional", "tokenId userId valid")
    QV_REMOTABLE_FIELD(QString, tokenId, setTokenId)
    QV_REMOTABLE_FIELD(QString, userId, setUserId)
    QV_REMOTABLE_FIELD(bool, valid, setValid)
public:
    using TRemotable::TRemotable;
};

// The service's fault, with its error code.
class EQuorvelException : public ERemotableException
{
public:
    // The code is 0 when the fault is built from a message alone, so 0 cannot be told apart from a
    // code that was not given.
    EQuorvelException(const QString& AMessage, int AErrorCode = 0)
        : ERemotableException(AMessage), m_errorCode(AErrorCode)
    {}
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
    // Virtual, so that an implementation can be deleted through a pointer to this interface.
    virtual ~UserWebService() = default;
    // The method names from here on must match the list given to RegisterInterface; a new method
    // needs an entry there too.
    virtual QString getLoginToken(loginTokenRQ* arg0) = 0;
    virtual authenticatedToken* authenticateToken(const QString& arg0) = 0;
    virtual QString registerPerson(registerUserRQ* arg0) = 0;
    virtual bool alterPassword(alterPasswordRQ* arg0) = 0;
    // The four arguments share one type and are told apart by position only, so the compiler does
    // not notice a swap.
    virtual QvNetworkUser::userDTO* getUserDetails(const QString& arg0, const QString& arg1, const QString& arg2,
                                                   const QString& arg3) = 0;
    virtual bool forgotPassword(const QString& arg0, const QString& arg1, const QString& arg2) = 0;
};

} // namespace QvNetworkUser

// Registers the interface, its data classes, array types and faults with the SOAP run time.
void RegisterUserWebServiceUnit();
// Removes what the function above added, the interface first and then the classes.
void UnregisterUserWebServiceUnit();
