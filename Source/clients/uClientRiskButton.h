#pragma once

#include <QString>

#include <functional>
#include <memory>

class QPushButton;
class TClientRiskCheck;

// The "Risk Check" button of a client or driver window and the check behind it: the background
// check colours the button red (255) when it finds entries; a click checks at once and shows the
// entries, or "No risk information found for this client.".
class TClientRiskButton
{
public:
    explicit TClientRiskButton(QPushButton* AButton);
    ~TClientRiskButton();

    // The background check of a stored client, once.
    void Start(const QString& AClientNo);
    void Run(const QString& AClientNo);
    // The risk report page of the client at the site.
    void Report(const QString& AClientNo, const QString& ASiteID);
    // How the report page opens; the risk system's page unless replaced.
    std::function<void(const QString& AClientNo, const QString& ASiteID)> OpenReport;
    void Paint(bool AHasEntries);

private:
    TClientRiskCheck* CheckFor(const QString& AClientNo);

    QPushButton* m_button;
    std::unique_ptr<TClientRiskCheck> m_check;
};
