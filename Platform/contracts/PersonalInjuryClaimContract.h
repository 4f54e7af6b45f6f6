#pragma once

#include "contracts/ServiceContract.h"

// The broker network's accident-claim service, over HTTP(S): a claim document
// ("PersonalInjuryClaimXML", elements only) is POSTed as the body to the claim-logging path;
// a reply whose text holds the word "success" says the claim was logged. The two document
// pages are plain HTML. The client takes the whole addresses from its settings; the server's
// stand-in serves these paths.
namespace PersonalInjuryClaimContract {

inline constexpr char LogClaimPath[] = "/accident/claim/logclaim";
inline constexpr char FaqPath[] = "/accidentclaim/content/docs/faq.html";
inline constexpr char SellingNotesPath[] = "/accidentclaim/content/docs/selling_notes.html";

inline constexpr char RootElement[] = "PersonalInjuryClaimXML";
// The word of a reply that accepts the claim (compared without regard to case).
inline constexpr char SuccessWord[] = "success";

// "PERSONAL_INJURY_CLAIM_SERVICE" "TAKE_FOR_SENDING": the right to post one stored, unsent
// claim, for a sender named by a key of its own (one per running client). The reply is
// [true] when the sender holds it now for LeaseMinutes, [false] while another sender holds it,
// or when the claim is not stored, or already sent. So a claim is posted by one client at a time.
namespace TakeForSending {
inline constexpr TServiceFunction Call{"PERSONAL_INJURY_CLAIM_SERVICE", "TAKE_FOR_SENDING"};
enum class Arg { ClaimKey, Sender, Count };
enum class Reply { Taken, Count };
inline QVariantList Args(const QString& AClaimKey, const QString& ASender)
{
    return Packed<Arg>({{Arg::ClaimKey, AClaimKey}, {Arg::Sender, ASender}});
}
} // namespace TakeForSending
// Longer than one POST (60 s) with its two saves.
inline constexpr int LeaseMinutes = 5;

} // namespace PersonalInjuryClaimContract
