/*
 * Enters the communication service's interface and data types in the SOAP registry and takes them
 * out again. Both functions build their keys with Key and walk the same two name lists, so a name
 * added to a list is registered and unregistered alike. The class keys repeat the SOAPKey class
 * info in the header, so a rename has to change both places.
 */
#include "ClientCommon/CommunicationService.h"

namespace {

const QString Service = QStringLiteral("CommunicationService");
const char* const Classes[] = {
    "communicationDTO",
    "sendCommunicationRequestDTO",
    "sendCommunicationResponseDTO",
    "templateValueDTO",
    "entry",
    "toRecipientDTO",
    "locationDTO",
    "userDTO",
    "hireCompanyDTO",
    "communicationStatusDTO",
    "recipientCommunicationStatusDTO",
    "return",
};
const char* const Arrays[] = {"Array_Of_toRecipientDTO", "Array_Of_templateValueDTO", "recipientReferences",
                              "Array_Of_recipientCommunicationStatusDTO"};

// Joins service and type name: "entry" becomes "CommunicationService.entry", which keeps it apart
// from an equally named type of another service.
QString Key(const char* AName)
{
    return Service + u'.' + QLatin1String(AName);
}

} // namespace

void RegisterCommunicationServiceUnit()
{
    TInvokableRegistry& r = InvRegistry();
    r.RegisterInterface({Service,
                         QvCommunication::Namespace,
                         QStringLiteral("UTF-8"),
                         TSOAPStyle::Document,
                         QString(),
                         {QStringLiteral("getRecipientStatus"), QStringLiteral("setupCommunicationService"),
                          QStringLiteral("getCommunicationStatuses"), QStringLiteral("updateRecipientStatus"),
                          QStringLiteral("sendCommunication")}});
    // Registered outside the lists because its namespace is XML Schema's and not the service's
    // own.
    r.RegisterXSClass(Key("Array_Of_string"), XMLSchemaNamespace, QStringLiteral("Array_Of_string"));
    for (const char* name : Arrays)
        r.RegisterXSClass(Key(name), QvCommunication::Namespace, QLatin1String(name));
    for (const char* name : Classes)
        r.RegisterXSClass(Key(name), QvCommunication::Namespace, QLatin1String(name));
    // The C++ property is name_, while the XML element is name.
    for (const char* name : {"locationDTO", "hireCompanyDTO", "communicationStatusDTO"})
        r.RegisterExternalPropName(Key(name), QStringLiteral("name_"), QStringLiteral("name"));
    r.RegisterSerializeOptions(Key("Array_Of_recipientCommunicationStatusDTO"), true);
}

void UnregisterCommunicationServiceUnit()
{
    TInvokableRegistry& r = InvRegistry();
    r.UnregisterInterface(Service);
    r.UnregisterClass(Key("Array_Of_string"));
    for (const char* name : Arrays)
        r.UnregisterClass(Key(name));
    for (const char* name : Classes)
        r.UnregisterClass(Key(name));
}
