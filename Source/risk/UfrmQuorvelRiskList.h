#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QAction;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QWidget;
class TRiskGetList;

// An early search screen of the portal's driver-risk register: the search runs in the
// background and its reply, or the failure, goes into the memo.
class TfrmQuorvelRiskList : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    static constexpr int TimeOutMs = 20000;

    explicit TfrmQuorvelRiskList(QWidget* AOwner = nullptr);
    ~TfrmQuorvelRiskList() override;

    // The risk list's address: the portal's, the company, "risk/riskList" and the filled
    // search fields as query parameters.
    QString SearchURL() const;
    void Search();
    TRiskGetList* RiskGetList();

    QAction* actShowSearch;
    QTableWidget* grdRisks;
    QWidget* pnlSearch;
    QComboBox* cmbType;
    QComboBox* cmbVisibility;
    QDateEdit* edtFromDate;
    QDateEdit* edtToDate;
    QLineEdit* edtKeywords;
    QPushButton* btnSearch;
    QPlainTextEdit* mmoReply;

private:
    TRiskGetList* m_riskGetList = nullptr;
};

// Opens the screen non-modally; it frees itself when closed.
TfrmQuorvelRiskList* ShowQuorvelRiskList(QWidget* AOwner);
