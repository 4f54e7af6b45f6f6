#pragma once

#include <functional>

class QGridLayout;
class QHBoxLayout;
class TForm;
class QGroupBox;
class QTimeEdit;
class QWidget;
class TDBCheckBox;
class TDataSource;

// The groups an own-insurance row shows, in the client's and the booking's insurance windows:
// the insurer and the broker (company, contact, telephone, fax, extension) and the policy
// (number, start and end date with a time each, excess, cover notes for each booking).
// The controls a policy cannot do without carry Tag 1 for the window's mandatory marking.
struct TInsurancePolicyForm
{
    QGroupBox* Company = nullptr;
    QGroupBox* Broker = nullptr;
    QGroupBox* Policy = nullptr;
    QGridLayout* PolicyGrid = nullptr;
    QTimeEdit* StartTime = nullptr;
    QTimeEdit* EndTime = nullptr;
    TDBCheckBox* CoverNoteRequired = nullptr;

    static TInsurancePolicyForm Build(QWidget* AOwner, TDataSource* ASource, bool AUpperCase, bool ATimesMandatory);
    // The insurer beside the broker.
    QHBoxLayout* Parties() const;
    // "OK" (running AOk) and "Cancel" (closing with Cancel) at the right of a row.
    static QHBoxLayout* OkCancel(TForm* AForm, std::function<void()> AOk);
    // A time box; its Tag is 1 when mandatory.
    static QTimeEdit* NewTimeEdit(QWidget* AParent, const char* AName, bool AMandatory);
};
