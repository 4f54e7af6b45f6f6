#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QLabel;
class QPushButton;
class TDataGrid;
class TDataSource;
class TTariffTemplate;

// "Select Tariff Template": the template a new tariff starts from.
class TfrmSelectTariffTemplate : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmSelectTariffTemplate(QWidget* AOwner = nullptr);
    ~TfrmSelectTariffTemplate() override;

    int Execute(TTariffTemplate* ATemplates);
    // Closes with Cancel only when the user confirms.
    void CancelSelection();

    QLabel* lblPrompt = nullptr;
    TDataGrid* grdTemplates = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    void reject() override;

private:
    TTariffTemplate* m_templates = nullptr;
    std::unique_ptr<TDataSource> m_source;
    bool m_closing = false;
};
