#include "Source/booking/uBookingQuoteUIServiceHelper.h"

#include "Common/uBookingConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/booking/IBookingScreens.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"

#include <memory>

TBookingQuoteUIServiceHelper::TBookingQuoteUIServiceHelper() { Claim(this); }

TBookingQuoteUIServiceHelper::~TBookingQuoteUIServiceHelper() { Release(this); }

bool TBookingQuoteUIServiceHelper::RecreateBookingQuote(const TBookingQuoteRecreateArgs& AArgs, TDateTime AExtensionStart,
                                                        TkbmMemTable* AHeader, TkbmMemTable* ALines)
{
    const QVariantList reply = Call(QStringLiteral("RecreateBookingQuoteService"), QString(), QString(),
                                    TBookingQuoteServiceHelper::RecreateArguments(AArgs, QVariant::fromValue(AExtensionStart)))
                                   .toList();
    const bool ok = reply.value(0).toBool();
    int header = 1, lines = 2;
    TQuorvelConfigManager* config = QuorvelConfigManager();
    if (ok && reply.size() == 5 && config && config->BookingConfigGroup()->GetBookingAskWhetherToHonourOriginalRateOnExtension()) {
        std::unique_ptr<TkbmMemTable> tables[4];
        for (int i = 0; i < 4; ++i) {
            tables[i] = std::make_unique<TkbmMemTable>();
            TBookingQuoteServiceHelper::LoadElement(tables[i].get(), reply.value(i + 1));
        }
        auto gross = [](TkbmMemTable* ATable) {
            TField* f = ATable->Active() ? ATable->FindField(QStringLiteral("Gross Total")) : nullptr;
            if (!f)
                return Currency(0);
            ATable->First();
            return f->AsCurrency();
        };
        if (gross(tables[0].get()) != gross(tables[2].get())) {
            const int choice =
                TUIManagerRegistry::Require<IBookingScreens>()->ChooseQuote(tables[1].get(), tables[3].get(), AArgs.BookingNo);
            if (choice != IBookingScreens::ChooseRecalculatedQuote) {
                header = 3;
                lines = 4;
            }
        }
    }
    TBookingQuoteServiceHelper::LoadElement(AHeader, reply.value(header));
    TBookingQuoteServiceHelper::LoadElement(ALines, reply.value(lines));
    return ok;
}
