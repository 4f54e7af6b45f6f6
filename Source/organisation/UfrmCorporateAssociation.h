#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QCheckBox;
class QGroupBox;
class QPushButton;
class TCorporateAssociation;
class TCorporateAssociationReports;
class TDataGrid;
class TDataSource;
class TDBEdit;

// One corporate association with how its reports are delivered and the reports it gets.
class TfrmCorporateAssociation : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmCorporateAssociation(QWidget* AOwner = nullptr);
    ~TfrmCorporateAssociation() override;

    // Exception "ACorporateAssociation may not be nil" / "ACorporateAssociationReports may not be nil".
    int ShowAssociation(TCorporateAssociation* AAssociation, TCorporateAssociationReports* AReports);
    // The delivery code of the two boxes: both 3, only Email 1, only Fax 2, none 0.
    int DeliveryCode() const;
    // Yellow e-mail and fax editors while their box is ticked.
    void PaintDeliveryEditors();
    void Save();
    void Cancel();

    TDBEdit* edtName = nullptr;
    TDBEdit* edtTelephoneNo = nullptr;
    TDBEdit* edtFaxNo = nullptr;
    TDBEdit* edtEmailAddress = nullptr;
    TDBEdit* edtSuppliedID = nullptr;
    QGroupBox* gbMethodOfReportDelivery = nullptr;
    QCheckBox* chkEmail = nullptr;
    QCheckBox* chkFax = nullptr;
    TDataGrid* grdReports = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    TCorporateAssociation* m_association = nullptr;
    std::unique_ptr<TDataSource> m_source;
    std::unique_ptr<TDataSource> m_reports;
    std::unique_ptr<TDataSource> m_reportNames;
};
