#pragma once

#include "Source/security/UfrmBaseFormClass.h"
#include "vcl/Graphics.h"

#include <QList>

#include <memory>

class QTabWidget;
class TframeInsuranceRequiredClientDetails;
class TMWClientQuery;
class TVISRiskCheck;

// "<product> driver validation": one tab per driver of the check, the primary first, each
// green once its details are complete and yellow until then. OK saves when every driver is valid.
class TfrmVISRiskCheckDrivers : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    // The check is not owned.
    explicit TfrmVISRiskCheckDrivers(TVISRiskCheck* ARiskCheck, QWidget* AOwner = nullptr);
    ~TfrmVISRiskCheckDrivers() override;

    int ShowOnDriver(const QString& AClientNo);
    void Ok();
    // The colour the tab is drawn in.
    TColor TabColor(int AIndex) const;

    QTabWidget* pcDrivers;
    QList<TframeInsuranceRequiredClientDetails*> Frames;

private:
    TVISRiskCheck* m_check;
    std::unique_ptr<TMWClientQuery> m_licenceTypes;
    std::unique_ptr<TMWClientQuery> m_occupations;
};
