/*
 * Imports balances and credit limits from a file picked by the user. ImportAccounts asks for the
 * file and ImportFile reads it line by line, adding each line that ParseImportLine accepts to the
 * import. SendImportTable passes the collected table to the server and unpacks the reply into the
 * counts and the error text.
 */
#include "AccountingInterface/CustomExport/uMNQAccountPostingController.h"

#include "AccountingInterface/uAccountsPostingServiceHelper.h"
#include "AccountingInterface/uClientDetails.h"
#include "AccountingInterface/uPostingConfiguration.h"
#include "Common/qmTextFiler.h"
#include "ui/Dialogs.h"
#include "vcl/StringList.h"

bool TMNQAccountPostingController::ExportAccount(TAccountDetails*)
{
    throw EMNQAccountPostingController(QStringLiteral("Client Export not yet supported by MNQ Export"));
}

void TMNQAccountPostingController::ImportAccounts(bool)
{
    TFileDialogRequest request;
    request.Filter = QStringLiteral("Text files|*.CSV;*.TXT;");
    // The configuration only supplies the folder the dialog starts in; with another kind of
    // configuration the dialog still opens.
    if (auto* configuration = dynamic_cast<TMNQPostingConfiguration*>(Configuration()))
        request.InitialDir = configuration->GetImportDirectory();
    const QString file = PromptForFileName(request);
    if (file.isEmpty())
        throw EMNQAccountPostingController(QStringLiteral("No File Selected"));
    ImportFile(file);
}

void TMNQAccountPostingController::ImportFile(const QString& AFileName)
{
    TqmTextFiler reader;
    reader.Open(AFileName);
    // One account object serves the whole file. A skipped line leaves it untouched and adds
    // nothing; an amount that cannot be read ends the import with an exception.
    std::unique_ptr<TClientDetails> account = NewAccountDetails();
    while (!reader.Eof()) {
        const QString line = reader.ReadLine();
        if (ParseImportLine(account.get(), line))
            AddImportedAccount(account.get());
    }
    reader.Close();
}

void TMNQAccountPostingController::SendImportTable(TDataSet* ATable, int& AChanged, int& ACreated, int& AUnchanged,
                                                   int& AErrors, QString& AErrorText)
{
    TakeReply(ServiceHelper()->UpdateAccountLimits(ATable), AChanged, ACreated, AUnchanged, AErrors, AErrorText);
}

bool TMNQAccountPostingController::ParseImportLine(TAccountDetails* AAccount, const QString& ALine)
{
    TStringList values;
    values.SetCommaText(ALine);
    // Both checks come before the first assignment, so a refused line changes nothing in the
    // account.
    if (values.Count() != 3)
        return false;
    const QString reference = values.Strings(0).trimmed();
    if (reference.isEmpty())
        return false;
    AAccount->ACRef = reference;
    AAccount->Balance = ImportAmount(values.Strings(1));
    AAccount->CreditLimit = ImportAmount(values.Strings(2));
    AAccount->Name = QStringLiteral("DUMMY");
    return true;
}
