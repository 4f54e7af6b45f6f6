/*
 * Shows a tab of details for each driver of a risk check and closes with OK only once the check
 * accepts them. The constructor opens two lookups, which the frames share, and binds a frame to
 * each driver's own dataset and questions manager. Tab positions, Frames and TabColor use the same
 * index, with the primary driver at 0, so the order in which tabs are added matters to colouring
 * and to ShowOnDriver. Ok runs the check's validation first and its save second, and a refusal
 * keeps the window open.
 */
#include "UfrmVISRiskCheckDrivers.h"

#include "fraInsuranceRequiredClientDetails.h"
#include "uVISRiskCheck.h"

#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uValidationResult.h"
#include "Common/uVISSettingsConfigGroup.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>

namespace {

// Tabs filled with a colour of their own behind the caption.
class TColouredTabBar : public QTabBar
{
public:
    TColouredTabBar(std::function<TColor(int)> AColour, QWidget* AParent)
        : QTabBar(AParent), m_colour(std::move(AColour))
    {}

protected:
    // Replaces the base class painting completely, so fill, outline and caption are all drawn
    // here. The caption comes last because the fill would otherwise cover it.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (int i = 0; i < count(); ++i) {
            QStyleOptionTab option;
            initStyleOption(&option, i);
            // The fill leaves one pixel free on the left, top and right but reaches the bottom
            // edge: a tab 100 wide and 30 high gets a fill of 98 by 29.
            painter.fillRect(option.rect.adjusted(1, 1, -1, 0), TColorToQColor(m_colour(i)));
            // Only the current tab gets an outline. A one-pixel pen draws one pixel beyond the
            // rectangle's width and height, so the rectangle is one smaller than the fill to stay
            // within it.
            if (i == currentIndex())
                painter.drawRect(option.rect.adjusted(1, 1, -2, -1));
            style()->drawControl(QStyle::CE_TabBarTabLabel, &option, &painter, this);
        }
    }

private:
    // Asked again at each paint instead of storing colours, so a repaint picks up a driver's
    // changed state.
    std::function<TColor(int)> m_colour;
};

class TDriverTabs : public QTabWidget
{
public:
    TDriverTabs(std::function<TColor(int)> AColour, QWidget* AParent) : QTabWidget(AParent)
    {
        // The tab bar setter is protected in QTabWidget, which is why this subclass exists. Qt
        // requires the bar to be set before the first tab is added.
        setTabBar(new TColouredTabBar(std::move(AColour), this));
    }
};

// The query is created without an owner, so the returned pointer is what keeps it alive.
std::unique_ptr<TMWClientQuery> OpenLookup(const char* AName)
{
    std::unique_ptr<TMWClientQuery> query(QuorvelDataLayer()->CreateQuery(nullptr, QString::fromLatin1(AName)));
    QuorvelDataLayer()->OpenQuery(query.get(), {}, true, 0);
    return query;
}

} // namespace

TfrmVISRiskCheckDrivers::TfrmVISRiskCheckDrivers(TVISRiskCheck* ARiskCheck, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner),
      m_check(ARiskCheck),
      m_licenceTypes(OpenLookup("TfrmInsuranceConfirmationDetail.LicenceType")),
      m_occupations(OpenLookup("TfrmVISRiskCheckDrivers.Occupation"))
{
    setObjectName(QStringLiteral("frmVISRiskCheckDrivers"));
    SetCaption(QuorvelConfigManager()->VISSettingsConfigGroup()->GetVISProductName()
               + QStringLiteral(" driver validation"));
    pcDrivers = new TDriverTabs([this](int AIndex) { return TabColor(AIndex); }, this);
    pcDrivers->setObjectName(QStringLiteral("pcDrivers"));
    // With the primary driver first, additional driver k lands on tab k + 1, which ShowOnDriver
    // counts on.
    QList<TVISRiskCheckClient*> drivers{m_check->PrimaryDriver()};
    drivers.append(m_check->AdditionalDrivers());
    for (TVISRiskCheckClient* driver : std::as_const(drivers)) {
        auto* frame = new TframeInsuranceRequiredClientDetails(pcDrivers);
        frame->Bind(driver->ClientDataset(), m_licenceTypes.get(), m_occupations.get(), driver->QuestionsManager());
        pcDrivers->addTab(frame, driver->GetFullName());
        Frames << frame;
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcDrivers, 1);
    layout->addLayout(buttons);
    resize(680, 760);
    connect(ok, &QPushButton::clicked, this, [this] { Ok(); });
    connect(cancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

TfrmVISRiskCheckDrivers::~TfrmVISRiskCheckDrivers()
{
    // The frames let go of the lookups before these are freed.
    for (TframeInsuranceRequiredClientDetails* frame : std::as_const(Frames))
        delete frame;
    Frames.clear();
}

TColor TfrmVISRiskCheckDrivers::TabColor(int AIndex) const
{
    // An index with no frame gives null and therefore yellow. That can occur while the constructor
    // runs, because a tab is added just before its frame joins Frames.
    TframeInsuranceRequiredClientDetails* frame = Frames.value(AIndex);
    return frame && frame->IsComplete() ? clMoneyGreen : clYellow;
}

int TfrmVISRiskCheckDrivers::ShowOnDriver(const QString& AClientNo)
{
    // A client number that matches nobody falls back to tab 0, the primary driver.
    int tab = 0;
    const TTVISRiskCheckClientArray& additional = m_check->AdditionalDrivers();
    if (m_check->PrimaryDriver()->ClientNo() != AClientNo)
        for (int k = 0; k < additional.size(); ++k)
            if (additional[k]->ClientNo() == AClientNo) {
                // Tab 0 is taken by the primary driver, so a match at additional[1] selects tab 2.
                tab = k + 1;
                break;
            }
    pcDrivers->setCurrentIndex(tab);
    return DialogPresenter().ShowModalForm(*this);
}

void TfrmVISRiskCheckDrivers::Ok()
{
    TValidationResult result;
    m_check->ValidateDrivers(result);
    if (!result.Ok) {
        ShowMessage(result.Message);
        return;
    }
    // Saving precedes the modal result, so a save that raises does not close the window as OK.
    m_check->SaveDriverDetails();
    SetModalResult(mrOk);
}
