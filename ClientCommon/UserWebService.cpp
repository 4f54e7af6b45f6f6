/*
 * Tells the SOAP run time about the user service and can take it all back. Both functions work
 * from the same class list and key builder, so whatever is registered under a key is removed under
 * that key.
 */
#include "ClientCommon/UserWebService.h"

namespace {

const QString Service = QStringLiteral("UserWebService");
// Classes whose wire name equals their C++ name; one with a different wire name needs its own
// call.
const char* const Classes[] = {"quorvelRQ",          "loginTokenRQ", "alterPasswordRQ", "registerUserRQ",
                               "authenticatedToken", "userDTO",      "addressDTO",      "EQuorvelException"};

// Key("userDTO") gives "UserWebService.userDTO", which must equal the class's SOAPKey in the
// header.
QString Key(const char* AName)
{
    return Service + u'.' + QLatin1String(AName);
}

} // namespace

void RegisterUserWebServiceUnit()
{
    TInvokableRegistry& r = InvRegistry();
    r.RegisterInterface(
        {Service,
         QvNetworkUser::Namespace,
         QStringLiteral("UTF-8"),
         TSOAPStyle::RPC,
         QString(),
         {QStringLiteral("getLoginToken"), QStringLiteral("authenticateToken"), QStringLiteral("registerPerson"),
          QStringLiteral("alterPassword"), QStringLiteral("getUserDetails"), QStringLiteral("forgotPassword")}});
    r.RegisterXSClass(Key("Array_Of_string"), XMLSchemaNamespace, QStringLiteral("Array_Of_string"));
    for (const char* name : Classes)
        r.RegisterXSClass(Key(name), QvNetworkUser::Namespace, QLatin1String(name));
    // The extra argument is the wire name, shared with EQuorvelException; the separate key keeps
    // the two apart.
    r.RegisterXSClass(Key("EQuorvelException2"), QvNetworkUser::Namespace, QStringLiteral("EQuorvelException2"),
                      QStringLiteral("EQuorvelException"));
}

void UnregisterUserWebServiceUnit()
{
    TInvokableRegistry& r = InvRegistry();
    r.UnregisterInterface(Service);
    r.UnregisterClass(Key("Array_Of_string"));
    for (const char* name : Classes)
        r.UnregisterClass(Key(name));
    r.UnregisterClass(Key("EQuorvelException2"));
}
