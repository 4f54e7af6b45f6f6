#pragma once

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

} // namespace PersonalInjuryClaimContract
