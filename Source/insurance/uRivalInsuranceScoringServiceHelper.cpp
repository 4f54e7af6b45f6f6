/*
 * Sends the scheme's scoring and validation requests to the server and unpacks the replies into
 * the caller's variables. Each method packs its arguments with the contract, makes the call and
 * treats the reply as a list read by named positions. The success entry is checked before anything
 * else is copied, and both scoring calls share ReadScores for this. Success only means that the
 * reply can be used: it may still carry a refusal.
 */
#include "uRivalInsuranceScoringServiceHelper.h"

#include "Common/uQuorvelDataLayer.h"
#include "contracts/RivalScoringContract.h"
#include "memtable/kbmMemTable.h"
#include "vcl/Variants.h"

#include <QBuffer>

namespace {

namespace Contract = RivalScoringContract;

// The outputs of a scoring reply, only when it succeeded.
bool ReadScores(const QVariantList& AReply, TkbmMemTable* ATable, QString* ABasisDriverName, Currency& ADamageExcess,
                Currency& ATheftExcess, bool& ACannotCalculate, QString& ARefusal)
{
    using R = Contract::ScoreReply;
    // This check stays ahead of the assignments, so a failed reply changes neither the outputs nor
    // the score table.
    if (!At(AReply, R::Ok).toBool())
        return false;
    // A null pointer means the caller does not want the basis driver.
    if (ABasisDriverName)
        *ABasisDriverName = At(AReply, R::BasisDriver).toString();
    ADamageExcess = VarAsCurrency(At(AReply, R::DamageExcess));
    ATheftExcess = VarAsCurrency(At(AReply, R::TheftExcess));
    ACannotCalculate = At(AReply, R::CannotCalculate).toBool();
    ARefusal = At(AReply, R::Refusal).toString();
    // Without a table the totals are still delivered and the call still counts as successful.
    if (!ATable)
        return true;
    // The buffer works on this array without copying it, so the array must outlive the load below.
    QByteArray bytes = At(AReply, Contract::ScoreReply::Scores).toByteArray();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The score rows travel as one binary block, and the format used here must match the one the
    // server wrote them with.
    ATable->LoadFromStreamViaFormat(buffer, *TQuorvelDataLayer::BinaryStreamFormat());
    return true;
}

} // namespace

TRivalInsuranceScoringServiceHelper::TRivalInsuranceScoringServiceHelper()
{
    // Claim and the Release in the destructor form a pair around the object's life; GetInstance
    // relies on this registration.
    Claim(this);
}

TRivalInsuranceScoringServiceHelper::~TRivalInsuranceScoringServiceHelper()
{
    Release(this);
}

TRivalInsuranceScoringServiceHelper* RivalInsuranceScoringServiceHelper()
{
    return TRivalInsuranceScoringServiceHelper::GetInstance();
}

bool TRivalInsuranceScoringServiceHelper::ScoreBooking(const QString& ABookingNo, TkbmMemTable* ADriverScores,
                                                       QString& ABasisDriverName, Currency& ADamageExcess,
                                                       Currency& ATheftExcess, bool& ACannotCalculate,
                                                       QString& ARefusal)
{
    // A reply that is not a list turns into an empty one here.
    const QVariantList reply = Call(Contract::ScoreBooking::Call, Contract::ScoreBooking::Args(ABookingNo)).toList();
    return ReadScores(reply, ADriverScores, &ABasisDriverName, ADamageExcess, ATheftExcess, ACannotCalculate, ARefusal);
}

bool TRivalInsuranceScoringServiceHelper::TestScoring(const QString& ADriverName, int AEmploymentStatus, int AAge,
                                                      int AExperience, int AIdAgeMonths, int APaymentMethod,
                                                      bool ACdw, TkbmMemTable* ADriverScores, Currency& ADamageExcess,
                                                      Currency& ATheftExcess, bool& ACannotCalculate,
                                                      QString& ARefusal)
{
    // The reply's basis driver is not used: the test driver is the one named.
    const QVariantList reply =
        Call(Contract::TestScoring::Call, Contract::TestScoring::Args(ADriverName, AEmploymentStatus, AAge,
                                                                      AExperience, AIdAgeMonths, APaymentMethod, ACdw))
            .toList();
    // ReadScores skips the basis driver when given nullptr; the rest is unpacked just as for a
    // real booking.
    return ReadScores(reply, ADriverScores, nullptr, ADamageExcess, ATheftExcess, ACannotCalculate, ARefusal);
}

bool TRivalInsuranceScoringServiceHelper::ValidateRivalInsurance(
    const QString& ABookingNo, const QString& AClientNo, bool ATowing, bool AHireOrReward, bool AListedOccupation,
    const QString& ARegistrationNo, bool AClientNotDriver, QString& AMessage, bool& ARefused,
    bool& AAuthorisationRequired, Currency& AExcessIncrease)
{
    namespace V = Contract::ValidateRivalInsurance;
    using R = V::Reply;
    const QVariantList reply = Call(V::Call, V::Args(ABookingNo, AClientNo, ATowing, AHireOrReward, AListedOccupation,
                                                     ARegistrationNo, AClientNotDriver))
                                   .toList();
    // A refused booking passes this check when the call itself worked; the refusal arrives in
    // ARefused.
    if (!At(reply, R::Ok).toBool())
        return false;
    AMessage = At(reply, R::Message).toString();
    ARefused = At(reply, R::Refused).toBool();
    AAuthorisationRequired = At(reply, R::AuthorisationRequired).toBool();
    // The amount is converted to Currency, as the excesses in ReadScores are, so that money is not
    // handled as floating point.
    AExcessIncrease = VarAsCurrency(At(reply, R::ExcessIncrease));
    return true;
}
