/*
 * Re-prices an extended booking and may let the user pick between two quotes for it. The reply
 * holds a recalculated quote and, when complete, one at the original rate; the two are compared in
 * temporary tables before the chosen one goes into the caller's tables.
 */
#include "Source/booking/uBookingQuoteUIServiceHelper.h"

#include "Common/uBookingConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/booking/IBookingScreens.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "contracts/BookingQuoteContract.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"

#include <memory>

TBookingQuoteUIServiceHelper::TBookingQuoteUIServiceHelper()
{
    Claim(this);
}

TBookingQuoteUIServiceHelper::~TBookingQuoteUIServiceHelper()
{
    Release(this);
}

bool TBookingQuoteUIServiceHelper::RecreateBookingQuote(const TBookingQuoteRecreateArgs& AArgs,
                                                        TDateTime AExtensionStart, TkbmMemTable* AHeader,
                                                        TkbmMemTable* ALines)
{
    using Reply = BookingQuoteContract::ExtensionQuoteReply;
    const QVariantList reply =
        Call(BookingQuoteContract::RecreateBookingQuote::Call,
             TBookingQuoteServiceHelper::RecreateArguments(AArgs, QVariant::fromValue(AExtensionStart)))
            .toList();
    const bool ok = At(reply, Reply::Ok).toBool();
    // The recalculated quote is the default; header and lines are switched together below so that
    // both come from the same quote.
    Reply header = Reply::Header, lines = Reply::Lines;
    TQuorvelConfigManager* config = QuorvelConfigManager();
    // Without a configuration manager, a successful reply and all of its parts, no question is
    // asked.
    if (ok && Complete<Reply>(reply) && config
        && config->BookingConfigGroup()->GetBookingAskWhetherToHonourOriginalRateOnExtension()) {
        std::unique_ptr<TkbmMemTable> tables[4];
        const Reply streams[4] = {Reply::Header, Reply::Lines, Reply::OriginalHeader, Reply::OriginalLines};
        for (int i = 0; i < 4; ++i) {
            tables[i] = std::make_unique<TkbmMemTable>();
            TBookingQuoteServiceHelper::LoadElement(tables[i].get(), At(reply, streams[i]));
        }
        auto gross = [](TkbmMemTable* ATable) {
            // A closed table or a missing field counts as 0, so two unreadable totals are equal
            // and bring up no question.
            TField* f = ATable->Active() ? ATable->FindField(QStringLiteral("Gross Total")) : nullptr;
            if (!f)
                return Currency(0);
            ATable->First();
            return f->AsCurrency();
        };
        // Totals of 120.00 and 100.00 open the chooser, two of 100.00 do not. The totals come from
        // the headers, while the chooser receives the line tables.
        if (gross(tables[0].get()) != gross(tables[2].get())) {
            const int choice = TUIManagerRegistry::Require<IBookingScreens>()->ChooseQuote(
                tables[1].get(), tables[3].get(), AArgs.BookingNo);
            if (choice != IBookingScreens::ChooseRecalculatedQuote) {
                header = Reply::OriginalHeader;
                lines = Reply::OriginalLines;
            }
        }
    }
    // Runs for a failed reply too, with whatever streams it holds.
    TBookingQuoteServiceHelper::LoadElement(AHeader, At(reply, header));
    TBookingQuoteServiceHelper::LoadElement(ALines, At(reply, lines));
    return ok;
}
