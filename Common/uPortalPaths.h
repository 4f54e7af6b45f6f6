/*
 * Keeps the fixed texts for building portal requests and reading replies: two header names, the
 * error member, and then each group name followed by the names that go with it. The pairing of
 * group and function exists only in this layout, so a caller must combine the right two constants.
 * Being inline constexpr arrays, they are shared by all including units, and sizeof counts the
 * terminating zero.
 */
#pragma once

// The online portal's REST paths. A URL is the portal address (WEX_REST_SERVICE_URL), the
// company id, then the group and the function: <address><company id>/<group>/<function>.
// A reply that is a JSON object with the member "errorMessage" is an error.

inline constexpr char PORTAL_COMPANY_ID_HEADER[] = "companyId:";
// The colon is part of the text, as in the company header, so the value can follow directly to
// form a header line.
inline constexpr char PORTAL_API_KEY_HEADER[] = "apiKey:";
inline constexpr char PORTAL_ERROR_MEMBER[] = "errorMessage";

// For company id 42, getQuoteSummary in this group gives the address followed by
// 42/booking/getQuoteSummary. The pattern puts no separator between address and id, so the address
// has to bring its own trailing slash.
inline constexpr char PORTAL_BOOKING_GROUP[] = "booking";
inline constexpr char PORTAL_ADD_FUEL_CHARGE[] = "addFuelCharge";
inline constexpr char PORTAL_FORCE_UPDATE_OF_WEX_DATA[] = "forceUpdateOfWEXData";
inline constexpr char PORTAL_GET_BOOKING_EXTENSION_QUOTE[] = "getBookingExtensionQuote";
inline constexpr char PORTAL_GET_QUOTE_SUMMARY[] = "getQuoteSummary";
inline constexpr char PORTAL_UPDATE_BOOKING_QUOTE[] = "updateBookingQuote";

inline constexpr char PORTAL_SETTINGS_GROUP[] = "settings";
inline constexpr char PORTAL_ENQUIRY_ENABLED[] = "enquiryEnabled";

inline constexpr char PORTAL_LOGIN_GROUP[] = "login";
// The lower-case l in "Getlogin" belongs to the path; changing it would name a different function
// wherever paths are case sensitive.
inline constexpr char PORTAL_AUTHENTICATE_USER_AND_GET_LOGIN_TOKEN[] = "authenticateUserAndGetloginToken";
inline constexpr char PORTAL_LOGIN_TOKEN[] = "loginToken";
inline constexpr char PORTAL_LOGIN_TOKEN_PARAMS[] = "loginTokenParams";
inline constexpr char PORTAL_GET_QVLWEB_URL[] = "getQvlwebUrl";

inline constexpr char PORTAL_PORTAL_GROUP[] = "portal";
// Same text as PORTAL_CREATE_USER below; only the group tells them apart, portal/createUser here
// and user/createUser there.
inline constexpr char PORTAL_CREATE_PORTAL_USER[] = "createUser";

inline constexpr char PORTAL_USER_GROUP[] = "user";
inline constexpr char PORTAL_AUTHENTICATE_USER[] = "authenticateUser";
inline constexpr char PORTAL_GET_USERNAMES_BY_PRIVILEGE[] = "getUsernamesByPrivilege";
inline constexpr char PORTAL_GET_USERS_FOR_COMPANY[] = "getUsersForCompany";
inline constexpr char PORTAL_GET_USER[] = "getUser";
inline constexpr char PORTAL_CREATE_USER[] = "createUser";
inline constexpr char PORTAL_UPDATE_USER[] = "updateUser";
inline constexpr char PORTAL_CHANGE_PASSWORD[] = "changePassword";

inline constexpr char PORTAL_RISK_GROUP[] = "risk";
inline constexpr char PORTAL_RECORD_USER_RISK_RESPONSE[] = "recordUserRiskResponse";
inline constexpr char PORTAL_RISK_CHECK_BOOKING[] = "riskCheckBooking";
inline constexpr char PORTAL_RISK_CHECK_CLIENT[] = "riskCheckClient";

inline constexpr char PORTAL_BROKER_GROUP[] = "broker";
inline constexpr char PORTAL_GET_SCHEME_DETAILS_FOR_BOOKING[] = "getSchemeDetailsForBooking";
inline constexpr char PORTAL_GET_SUPPLIER_AND_LOCATION_NAME[] = "getSupplierAndLocationName";
inline constexpr char PORTAL_REMOVE_BOOKING_FROM_SUPPLIER[] = "removeBookingFromSupplier";
