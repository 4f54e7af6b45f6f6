/*
 * Creates data-bound check boxes, lists and memos in one call each. The three public functions
 * make the control under its parent, leave name, source and field to Bound, then add what is
 * particular to their kind.
 */
#include "Source/booking-screens/uVehicleRowControls.h"

#include "ui/DBCtrls.h"

namespace VehicleRowControls {

namespace {

// Returns the control as its own type, not a base class, so callers can go straight on to setText
// or SetItems. The C strings are read as Latin-1.
template <class TControl>
TControl* Bound(TControl* AControl, const char* AName, TDataSource* ASource, const char* AField)
{
    AControl->setObjectName(QString::fromLatin1(AName));
    AControl->SetDataSource(ASource);
    AControl->SetDataField(QString::fromLatin1(AField));
    return AControl;
}

} // namespace

TDBCheckBox* BoundCheck(QWidget* AParent, const char* AName, const QString& ACaption, TDataSource* ASource,
                        const char* AField)
{
    auto* box = Bound(new TDBCheckBox(AParent), AName, ASource, AField);
    box->setText(ACaption);
    return box;
}

TDBComboBox* BoundList(QWidget* AParent, const char* AName, const QStringList& AItems, TDataSource* ASource,
                       const char* AField)
{
    auto* list = Bound(new TDBComboBox(AParent), AName, ASource, AField);
    list->SetItems(AItems);
    return list;
}

TDBMemo* BoundMemo(QWidget* AParent, const char* AName, TDataSource* ASource, const char* AField)
{
    auto* memo = Bound(new TDBMemo(AParent), AName, ASource, AField);
    memo->setMaximumHeight(60);
    return memo;
}

} // namespace VehicleRowControls
