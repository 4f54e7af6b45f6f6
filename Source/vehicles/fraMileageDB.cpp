/*
 * Ties the mileage pair to a data field: the base box is data-bound, and a distance typed in the
 * other unit is converted and written to the field.
 */
#include "fraMileageDB.h"

#include "Source/vehicleops/uUnitConverter.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "ui/DBCtrls.h"
#include "ui/StdCtrls.h"

#include <QEvent>
#include <QScopeGuard>

TframeMileageDB::TframeMileageDB(QWidget* AParent) : TframeMileageBase(AParent), edtMileageBase(new TDBEdit(this))
{
    SetUp(edtMileageBase);
    // The converted box is already watched through SetUp; the base box needs this for its focus
    // events.
    edtMileageBase->installEventFilter(this);
}

void TframeMileageDB::edtMileageBaseChange()
{
    if (!ConversionAllowed())
        return;
    WriteQuietly(edtMileageConverted, RoundHalfEven(Converter()->Convert(TextValue(edtMileageBase->text()))));
}

void TframeMileageDB::ConvertedChanged()
{
    const int base = RoundHalfEven(Converter()->ConvertBack(TextValue(edtMileageConverted->text())));
    // Raised by hand because two writes follow, to the field and to the box, and neither may
    // trigger a conversion back.
    m_writing = true;
    const auto restore = qScopeGuard([this] { m_writing = false; });
    if (TField* field = edtMileageBase->Field()) {
        TDataSet* data = field->DataSet();
        // A field takes values only while its row is in edit or insert; a row being inserted is
        // left in that state.
        if (data->State() != dsEdit && data->State() != dsInsert)
            data->Edit();
        field->SetAsInteger(base);
    }
    edtMileageBase->setText(QString::number(base));
}

bool TframeMileageDB::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Entering either box puts the bound row into edit, so a distance typed reaches it.
    if (AEvent->type() == QEvent::FocusIn) {
        if (TField* field = edtMileageBase->Field()) {
            TDataSet* data = field->DataSet();
            if (data && data->State() == dsBrowse)
                data->Edit();
        }
    }
    return TframeMileageBase::eventFilter(AWatched, AEvent);
}
