/*
 * Turns a class name and a map of named arguments into a new client window. The insurance windows
 * are tried first, then the names handled here. An argument missing from the map reads as false,
 * 0, an empty string or a default date, so callers pass only what matters. The forms are returned
 * as plain pointers and the factory keeps no record of them. The insurance questions branch also
 * changes the data module, which takes over the questions module as a child.
 */
#include "uClientWindowFactory.h"

#include "UdmClient.h"
#include "UfrmAddDriverList.h"
#include "UfrmClientAddDriver.h"
#include "UfrmClientAttachmentUpload.h"
#include "UfrmClientPersonal.h"
#include "UfrmCompanyClient.h"
#include "UfrmClientInsuranceQuestions.h"
#include "UfrmClientLicencePicker.h"
#include "UfrmClientOccupationPicker.h"
#include "uClientInsuranceWindows.h"

#include "Source/insurance/UdmInsuranceQuestions.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

#include <memory>

TClientWindowFactory* TClientWindowFactory::GetInstance()
{
    static TClientWindowFactory instance;
    return &instance;
}

TForm* TClientWindowFactory::CreateClientWindow(const QString& AClassName, TdmClient* ADataModule,
                                                const QVariantMap& AArgs)
{
    // A null result only means that the name is not an insurance window, so the search goes on
    // below.
    if (TForm* insurance = CreateClientInsuranceWindow(AClassName, ADataModule, AArgs))
        return insurance;
    if (AClassName == QLatin1String("TfrmClientAttachmentUpload"))
        return new TfrmClientAttachmentUpload(ADataModule, AArgs.value(QStringLiteral("FileName")).toString(),
                                              AArgs.value(QStringLiteral("Expiry")).value<TDateTime>());
    if (AClassName == QLatin1String("TfrmClientDetails")) {
        auto* form = new TfrmClientPersonal(ADataModule);
        form->SetNewClient(AArgs.value(QStringLiteral("IsNew")).toBool());
        // MinimumAge counts only together with CheckAge: CheckAge true with MinimumAge 25 calls
        // SetValidation(25), while MinimumAge alone is ignored.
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
        // Unlike the personal window, this one receives both values whatever CheckAge says.
        form->SetValidation(AArgs.value(QStringLiteral("MinimumAge")).toInt(),
                            AArgs.value(QStringLiteral("CheckAge")).toBool());
        return form;
    }
    if (AClassName == QLatin1String("TfrmAddDriverList"))
        return new TfrmAddDriverList(ADataModule, AArgs.value(QStringLiteral("BookingNo")).toString(),
                                     AArgs.value(QStringLiteral("AddDrvNo")).toString(),
                                     AArgs.value(QStringLiteral("Level")).toInt());
    if (AClassName == QLatin1String("TfrmOccupationPicker"))
        return new TfrmClientOccuaptionPicker(ADataModule);
    if (AClassName == QLatin1String("TfrmLicenceTypePicker"))
        return new TfrmClientLicencePicker(ADataModule);
    if (AClassName == QLatin1String("TfrmInsuranceQuestions")) {
        // The questions of the driver's slot on the booking. The module outlives its window (a
        // base form closes itself when its module goes): the client module keeps the last one.
        delete ADataModule->findChild<TdmInsuranceQuestions*>(QString(), Qt::FindDirectChildrenOnly);
        // Held by the unique_ptr until the form exists, so an exception in between frees the
        // module. Name, answers and client number are filled in before the form is built on it.
        auto questions = std::make_unique<TdmInsuranceQuestions>();
        questions->PersonName = AArgs.value(QStringLiteral("Name")).toString();
        TDataSet* slot = ADataModule->qAddDriverDets();
        questions->SetAnswerDataSet(slot);
        // The field is read only from an open dataset; a closed one gives an empty client number.
        questions->SetClientNo(slot->Active() ? slot->FieldByName(QStringLiteral("Client No"))->AsString() : QString());
        auto* form = new TfrmClientInsuranceQuestions(questions.get());
        // From here the client module owns the questions, and as its direct child they are found
        // and deleted at the next opening.
        questions.release()->setParent(ADataModule);
        return form;
    }
    return nullptr;
}
