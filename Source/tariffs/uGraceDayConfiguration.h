#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"

#include <memory>
#include <optional>

class TGraceDayConfigurationTypeExtension;

VCL_DECLARE_EXCEPTION(EGraceDayConfiguration, EQuorvelBusinessObject)

// Named definitions of hire days that are not charged. Each record keeps its type's
// parameters in GRACE_DAY_CONFIGURATION_STRING, read and written by its type extension.
class TGraceDayConfiguration : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    explicit TGraceDayConfiguration(TqmBusinessComponent* AParent = nullptr, TComponent* AOwner = nullptr);
    ~TGraceDayConfiguration() override;

    static constexpr int TypeDayOfTheWeek = 0;
    static constexpr int TypeSpecialDate = 1;
    static constexpr int TypeDateRange = 2;
    static constexpr int TypePeriodic = 3;

    QString GetKeyFieldName() override { return QStringLiteral("GRACE_DAY_CONFIGURATION_ID"); }

    // With AOpen false the dataset becomes current unopened, to be opened with others.
    // EGraceDayConfiguration "Unable to load Grace Day Configuration: %s".
    void LoadAllGraceDayConfigurations(bool AOpen);
    // The configurations assigned to a related item. EGraceDayConfiguration "Unable to load
    // Grace Day Configuration: %s, %s , %s" (id, type, reason).
    void LoadAssignedGraceDayConfigurationsByRelatedItemID(const QString& ARelatedItemID,
                                                           const QString& ARelatedItemType, bool AOpen);

    // The extension of the current record's type, owned by the configuration. It re-reads the
    // string only when the record or the type changed since it last read it.
    // EGraceDayConfiguration for a type outside 0..3.
    TGraceDayConfigurationTypeExtension* GetTypeExtension();
    // A current record, a new one not yet posted included.
    bool HasCurrentRecord();

    QString GetGraceDayConfigurationName();
    QString GetGraceDayConfigDescription();
    int GetGraceDayConfigurationType();
    QString GetGraceDayConfigurationString();
    void SetGraceDayConfigurationName(const QString& AValue);
    void SetGraceDayConfigDescription(const QString& AValue);
    void SetGraceDayConfigurationType(int AValue);
    void SetGraceDayConfigurationString(const QString& AValue);

protected:
    void DoAfterAppend() override;
    // Refused while an assignment refers to the configuration; the record stays.
    void DoDelete() override;
    // Posts, then writes the extension's string form into the record when it differs.
    void DoPost() override;

private:
    std::unique_ptr<TGraceDayConfigurationTypeExtension> m_extension;
    std::optional<QString> m_extensionKey;
};
