#include "uClientWindowFactory.h"

#include "UdmClient.h"
#include "UfrmClientAddDriver.h"
#include "UfrmClientAttachmentUpload.h"
#include "UfrmClientPersonal.h"
#include "UfrmCompanyClient.h"

TClientWindowFactory* TClientWindowFactory::GetInstance()
{
    static TClientWindowFactory instance;
    return &instance;
}

TForm* TClientWindowFactory::CreateClientWindow(const QString& AClassName, TdmClient* ADataModule, const QVariantMap& AArgs)
{
    if (AClassName == QLatin1String("TfrmClientAttachmentUpload"))
        return new TfrmClientAttachmentUpload(ADataModule, AArgs.value(QStringLiteral("FileName")).toString(),
                                              AArgs.value(QStringLiteral("Expiry")).value<TDateTime>());
    if (AClassName == QLatin1String("TfrmClientDetails")) {
        auto* form = new TfrmClientPersonal(ADataModule);
        form->SetNewClient(AArgs.value(QStringLiteral("IsNew")).toBool());
        if (AArgs.value(QStringLiteral("CheckAge")).toBool())
            form->SetValidation(AArgs.value(QStringLiteral("MinimumAge")).toInt());
        return form;
    }
    if (AClassName == QLatin1String("TfrmCompanyDetails")) {
        auto* form = new TfrmCompanyClient(ADataModule);
        form->SetNewClient(AArgs.value(QStringLiteral("IsNew")).toBool());
        return form;
    }
    if (AClassName == QLatin1String("TfrmAddDriverDetails")) {
        auto* form = new TfrmAddDriver(ADataModule, AArgs.value(QStringLiteral("IsNew")).toBool(),
                                       AArgs.value(QStringLiteral("BookingNo")).toString());
        form->SetDriverRowKey(AArgs.value(QStringLiteral("AddDrvNo")).toString());
        form->SetValidation(AArgs.value(QStringLiteral("MinimumAge")).toInt(), AArgs.value(QStringLiteral("CheckAge")).toBool());
        return form;
    }
    return nullptr;
}
