#pragma once

#include "ui/DBCtrls.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TDataSource;

// A bound check box whose every press first asks AAllow (with the state it would take); a
// refused press changes nothing.
class TGuardedDBCheckBox : public TDBCheckBox
{
public:
    TGuardedDBCheckBox(QWidget* AParent, std::function<bool(bool ATicking)> AAllow)
        : TDBCheckBox(AParent), m_allow(std::move(AAllow))
    {}

protected:
    bool AllowToggle() override { return m_allow(!isChecked()); }

private:
    std::function<bool(bool)> m_allow;
};

// Bound controls of the vehicle-row windows (changeover, changeover details, brokered vehicle).
namespace VehicleRowControls {

TDBCheckBox* BoundCheck(QWidget* AParent, const char* AName, const QString& ACaption, TDataSource* ASource,
                        const char* AField);
TDBComboBox* BoundList(QWidget* AParent, const char* AName, const QStringList& AItems, TDataSource* ASource,
                       const char* AField);
TDBMemo* BoundMemo(QWidget* AParent, const char* AName, TDataSource* ASource, const char* AField);

} // namespace VehicleRowControls
