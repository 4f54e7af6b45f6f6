/*
 * Builds the two GDPR tabs of the client window and adds tag changes to the window's save.
 * CreatePage picks the page by tab name, and the page loads its data when it is first shown.
 * AddPageToSave then collects changes from a tag page that has been loaded; other pages add
 * nothing there.
 */
#include "uClientWindowPages.h"

#include "UdmGDPRConsent.h"
#include "dTags.h"
#include "fraClientConsent.h"
#include "fraClientTag.h"

#include "Source/clients/UdmClient.h"
#include "Source/clients/fClient.h"
#include "Source/clients/uShowErrors.h"
#include "memtable/DataSource.h"

#include <QPointer>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// A tab page whose content loads the first time the tab is shown.
class TLazyPage : public QWidget
{
public:
    TLazyPage(QWidget* AParent, std::function<void()> ALoad) : QWidget(AParent), m_load(std::move(ALoad)) {}

protected:
    void showEvent(QShowEvent* AEvent) override
    {
        QWidget::showEvent(AEvent);
        // A page can be shown many times. The function is taken out and cleared before it runs, so
        // the load happens once, even if it causes another show event or fails.
        if (m_load) {
            auto load = std::move(m_load);
            m_load = nullptr;
            RunShowingErrors(load);
        }
    }

private:
    std::function<void()> m_load;
};

class TTagPage : public TLazyPage
{
public:
    // The base is built before Frame and m_tags exist. The lambda may still use them because it
    // runs only on the first show, when it also reads the client number.
    TTagPage(QWidget* AParent, TfrmClient* AWindow)
        : TLazyPage(AParent, [this, AWindow] { Frame->Bind(m_tags.get(), AWindow->GetClientNo()); }),
          m_tags(std::make_unique<TdmTags>())
    {
        setObjectName(QStringLiteral("tsGDPRMarketing"));
        Frame = new TframeClientTag(this);
        (new QVBoxLayout(this))->addWidget(Frame);
    }
    TframeClientTag* Frame;

private:
    std::unique_ptr<TdmTags> m_tags;
};

class TConsentPage : public TLazyPage
{
public:
    TConsentPage(QWidget* AParent, TfrmClient* AWindow)
        : TLazyPage(AParent, [this, AWindow] { Frame->Load(m_consent.get(), AWindow->dsClient()->DataSet()); }),
          m_consent(std::make_unique<TdmGDPRConsent>())
    {
        setObjectName(QStringLiteral("tsGDPRDataManagement"));
        Frame = new TframeClientConsent(this);
        // The callback may be called after the window is gone; the guarded pointer is then null
        // and the result is dropped.
        QPointer<TfrmClient> window = AWindow;
        Frame->CloseWindow = [window](int AResult) {
            if (window)
                window->SetModalResult(TModalResult(AResult));
        };
        (new QVBoxLayout(this))->addWidget(Frame);
    }
    TframeClientConsent* Frame;

private:
    std::unique_ptr<TdmGDPRConsent> m_consent;
};

} // namespace

// Created on the first call and shared from then on; callers must not delete it.
TClientWindowPages* TClientWindowPages::GetInstance()
{
    static TClientWindowPages pages;
    return &pages;
}

// Null means that there is no page for this tab or kind of client. A page returned belongs to
// AParent.
QWidget* TClientWindowPages::CreatePage(const QString& ATab, TfrmClient* AWindow, QWidget* AParent)
{
    // The consent pages belong to private clients only.
    if (AWindow->ClientKind() != TdmClient::ckPrivate)
        return nullptr;
    if (ATab == QLatin1String("GDPR Marketing"))
        return new TTagPage(AParent, AWindow);
    if (ATab == QLatin1String("GDPR Data Management"))
        return new TConsentPage(AParent, AWindow);
    return nullptr;
}

void TClientWindowPages::AddPageToSave(QWidget* APage, TfrmClient*, TResolveBatch& ABatch)
{
    // A tab that was never opened is not bound and has nothing to save. The cast also passes over
    // null and other kinds of page.
    if (auto* tags = dynamic_cast<TTagPage*>(APage); tags && tags->Frame->Bound())
        tags->Frame->AddToSave(ABatch);
}
