/*
 * Holds grace day configurations as records whose settings are packed in a string that a
 * type-specific extension reads and writes. GetTypeExtension keeps one extension in step with the
 * current record's type and key. DoPost lets that extension write its string back into the record,
 * so edits made through the extension are stored with it. Deletion first asks the manager whether
 * the configuration is still assigned.
 */
#include "Source/tariffs/uGraceDayConfiguration.h"

#include "Common/uQuorvelDataProvider.h"
#include "Source/tariffs/uGraceDayConfigurationManager.h"
#include "Source/tariffs/uGraceDayConfigurationTypeExtension.h"
#include "memtable/DataSet.h"

namespace {

const QString NameField = QStringLiteral("GRACE_DAY_CONFIGURATION_NAME");
const QString DescriptionField = QStringLiteral("GRACE_DAY_CONFIG_DESCRIPTION");
const QString TypeField = QStringLiteral("GRACE_DAY_CONFIGURATION_TYPE");
const QString StringField = QStringLiteral("GRACE_DAY_CONFIGURATION_STRING");

} // namespace

TGraceDayConfiguration::TGraceDayConfiguration(TqmBusinessComponent* AParent, TComponent* AOwner)
    : TQuorvelBusinessObject(AParent, AOwner)
{}

TGraceDayConfiguration::~TGraceDayConfiguration() = default;

void TGraceDayConfiguration::LoadAllGraceDayConfigurations(bool AOpen)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds =
            p->SelectDataset(QStringLiteral("TGraceDayConfiguration.LoadAllGraceDayConfigurations"), QString(), false);
        // With AOpen false the query is only selected, which leaves opening it to the caller.
        if (AOpen)
            p->OpenWithParams(ds, {});
    } catch (const Exception& e) {
        throw EGraceDayConfiguration(QStringLiteral("Unable to load Grace Day Configuration: %1").arg(e.Message()));
    }
}

void TGraceDayConfiguration::LoadAssignedGraceDayConfigurationsByRelatedItemID(const QString& ARelatedItemID,
                                                                               const QString& ARelatedItemType,
                                                                               bool AOpen)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds =
            p->SelectDataset(QStringLiteral("TGraceDayConfiguration.LoadAssignedGraceDayConfigurationsByRelatedItemID"),
                             QString(), false);
        if (AOpen)
            p->OpenWithParams(ds, {ARelatedItemID, ARelatedItemType});
    } catch (const Exception& e) {
        throw EGraceDayConfiguration(QStringLiteral("Unable to load Grace Day Configuration: %1, %2 , %3")
                                         .arg(ARelatedItemID, ARelatedItemType, e.Message()));
    }
}

// Returns the extension for the current record, reading its string on first use. The object stays
// owned here and is replaced when the type changes, so callers should ask again rather than keep
// the pointer.
TGraceDayConfigurationTypeExtension* TGraceDayConfiguration::GetTypeExtension()
{
    const int type = GetGraceDayConfigurationType();
    if (type < TypeDayOfTheWeek || type > TypePeriodic)
        throw EGraceDayConfiguration(QStringLiteral(
            "Unable to validate GraceDayConfigurationTypeExtension, unknown GraceDayConfigurationType."));
    // An extension of the right type is reused across records. Moving between two TypePeriodic
    // records keeps the object and reads the string again because the key differs. A change to
    // another type makes a new one, and the reset key forces it to read even on the same record.
    if (!m_extension || m_extension->ConfigurationType() != type) {
        m_extension = TGraceDayConfigurationTypeExtension::Create(type, this);
        m_extensionKey.reset();
    }
    const QString key = GetPkey();
    if (m_extensionKey != key) {
        // Remembered only once read, so that a string that failed to read is read again.
        m_extension->ReadConfigurationString();
        m_extensionKey = key;
    }
    return m_extension.get();
}

bool TGraceDayConfiguration::HasCurrentRecord()
{
    // A record being inserted counts as current although the dataset may still be empty. IsActive
    // is tested first, so the state is read only from an open dataset.
    return !IsEmpty() || (IsActive() && GetDataset()->State() == dsInsert);
}

QString TGraceDayConfiguration::GetGraceDayConfigurationName()
{
    return GetFieldAsString(NameField);
}
QString TGraceDayConfiguration::GetGraceDayConfigDescription()
{
    return GetFieldAsString(DescriptionField);
}
int TGraceDayConfiguration::GetGraceDayConfigurationType()
{
    return GetFieldAsInteger(TypeField);
}
QString TGraceDayConfiguration::GetGraceDayConfigurationString()
{
    return GetFieldAsString(StringField);
}
void TGraceDayConfiguration::SetGraceDayConfigurationName(const QString& AValue)
{
    SetFieldAsString(NameField, AValue);
}

void TGraceDayConfiguration::SetGraceDayConfigDescription(const QString& AValue)
{
    SetFieldAsString(DescriptionField, AValue);
}

void TGraceDayConfiguration::SetGraceDayConfigurationType(int AValue)
{
    SetFieldValue(TypeField, AValue);
}

void TGraceDayConfiguration::SetGraceDayConfigurationString(const QString& AValue)
{
    SetFieldAsString(StringField, AValue);
}

// Gives a new record its key at once. GetTypeExtension tells records apart by key, so a new record
// has to differ from the one before it.
void TGraceDayConfiguration::DoAfterAppend()
{
    TQuorvelBusinessObject::DoAfterAppend();
    QString key;
    GeneratePkey(key);
    SetPkey(key);
}

void TGraceDayConfiguration::DoDelete()
{
    // Checked before the base deletes anything, so a configuration still assigned stays in place
    // and the caller gets the exception.
    if (!TGraceDayConfigurationManager::GetInstance()->CanDeleteGraceDayConfiguration(GetPkey()))
        throw EGraceDayConfiguration(
            QStringLiteral("Unable to delete grace day configuration \"%1\", it is currently assigned to one or "
                           "more entities.")
                .arg(GetGraceDayConfigurationName()));
    TQuorvelBusinessObject::DoDelete();
}

// Posts the record, then has the extension write its string, and posts again only if that reopened
// the record. An unchanged string leaves the dataset browsing, so one post is enough; a changed
// one takes two.
void TGraceDayConfiguration::DoPost()
{
    TQuorvelBusinessObject::DoPost();
    GetTypeExtension()->WriteConfigurationString();
    // A changed string leaves the record in edit mode again.
    const TDataSetState state = GetDataset()->State();
    // The second post calls the base directly; calling this DoPost again would run the extension's
    // write once more.
    if (state == dsEdit || state == dsInsert)
        TQuorvelBusinessObject::DoPost();
}
