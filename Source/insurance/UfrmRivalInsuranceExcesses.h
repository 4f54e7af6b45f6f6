#pragma once

#include "Source/security/UfrmBaseFormClass.h"
#include "vcl/Currency.h"

#include <memory>

class QLabel;
class QLineEdit;
class TDataGrid;
class TDataSource;
class TkbmMemTable;

// "Rival Insurance Excesses": the drivers' scores and the recommended excesses, or the note to
// phone Rival when they cannot be calculated.
class TfrmRivalInsuranceExcesses : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmRivalInsuranceExcesses(QWidget* AOwner = nullptr);
    ~TfrmRivalInsuranceExcesses() override;

    // The table is not owned.
    void Present(const QString& ABasisDriverName, bool ACannotCalculate, TkbmMemTable* ADriverScores,
                 Currency ADamageExcess, Currency ATheftExcess);
    Currency DamageExcess() const { return m_damage; }
    Currency TheftExcess() const { return m_theft; }

    TDataGrid* grdScores;
    QWidget* pnlTop;
    QLabel* lblCannotCalculate;
    QLineEdit* edDamage;
    QLineEdit* edTheft;
    QLineEdit* edBasedOn;

private:
    std::unique_ptr<TDataSource> m_source;
    Currency m_damage, m_theft;
};
