#pragma once

#include "Source/security/UfrmQuorvelForm.h"

#include <memory>

class QLabel;
class QPushButton;
class TDataGrid;
class TDataSource;
class TMethodOfPayment;

// "Methods Of Payment": the user-defined methods; one that a payment has used can be neither
// changed nor deleted.
class TfrmMethodsOfPaymentList : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmMethodsOfPaymentList(QWidget* AOwner = nullptr);
    ~TfrmMethodsOfPaymentList() override;

    TModalResult ShowList();
    // Loads the methods when not loaded yet and shows the count.
    void Search();
    void NewMethod();
    void OpenMethod();
    void DeleteMethod();
    void UpdateActions();

    TMethodOfPayment* Methods() const { return m_methods.get(); }
    TDataGrid* grdListView;
    QPushButton *btnOpen, *btnNew, *btnDelete, *btnSearch, *btnClose;
    QLabel* StatusBar;

private:
    void ShowCount();
    bool OneSelected();
    QString SelectedName();
    // EPaymentManager when a payment has used the method; AChange: "modified" or "deleted".
    static void RefuseIfUsed(const QString& AName, const QString& AChange);

    std::unique_ptr<TMethodOfPayment> m_methods;
    std::unique_ptr<TDataSource> m_source;
};
