-- The installation's settings shared by every client: one row per key.
CREATE TABLE IF NOT EXISTS configuration (
    configuration_name  VARCHAR(200) NOT NULL PRIMARY KEY,
    configuration_value TEXT
);

-- The names of the settings that hold secrets: no client session reads or writes them.
CREATE TABLE IF NOT EXISTS configuration_secret (
    configuration_name  VARCHAR(200) NOT NULL PRIMARY KEY
);

-- The values of the secret settings, the server's own: never in configuration.
CREATE TABLE IF NOT EXISTS secret_setting (
    configuration_name  VARCHAR(200) NOT NULL PRIMARY KEY,
    configuration_value TEXT
);

-- The demonstration company's key: the portal's calls name the company by it.
INSERT INTO configuration (configuration_name, configuration_value) VALUES ('COMPANY_DETAILS_PKEY', 'QVDEMO-COMPANY-0001')
    ON CONFLICT (configuration_name) DO NOTHING;
INSERT INTO configuration (configuration_name, configuration_value) VALUES ('DISPLAY_QUICK_START_ON_STARTUP', 'False')
    ON CONFLICT (configuration_name) DO NOTHING;
INSERT INTO configuration (configuration_name, configuration_value) VALUES ('REMOTE_SUPPORT_APPLICATION_FILENAME', 'QuorvelQS.exe')
    ON CONFLICT (configuration_name) DO NOTHING;
INSERT INTO configuration (configuration_name, configuration_value) VALUES ('FOD_EDI_ENABLED', 'False')
    ON CONFLICT (configuration_name) DO NOTHING;
-- Where the demonstration company's Help > Website and Help > Updates lead.
INSERT INTO configuration (configuration_name, configuration_value) VALUES ('GENERAL_WEBSITE_ADDRESS', 'https://www.quorvel.example/')
    ON CONFLICT (configuration_name) DO NOTHING;
INSERT INTO configuration (configuration_name, configuration_value) VALUES ('GENERAL_UPDATES_ADDRESS', 'https://www.quorvel.example/updates/')
    ON CONFLICT (configuration_name) DO NOTHING;
-- The demonstration company's web bookings site, which the portal names to the client.
INSERT INTO configuration (configuration_name, configuration_value) VALUES ('QVLWEB2_BASE_ADDRESS', 'https://bookings.quorvel.example/')
    ON CONFLICT (configuration_name) DO NOTHING;
-- The demonstration company reports accidents to the broker network's claim service (the
-- server's stand-in names its addresses).
INSERT INTO configuration (configuration_name, configuration_value) VALUES ('PERSONAL_INJURY_CLAIM_REGISTERED', 'True')
    ON CONFLICT (configuration_name) DO NOTHING;
-- The demonstration company's "By Vehicle" chart is the grid chart (chart type 0).
INSERT INTO configuration (configuration_name, configuration_value) VALUES ('ALLOCATION_CHART_SERVICE_MODE', '1')
    ON CONFLICT (configuration_name) DO NOTHING;

INSERT INTO configuration_secret (configuration_name) VALUES ('Password') ON CONFLICT (configuration_name) DO NOTHING;
INSERT INTO configuration_secret (configuration_name) VALUES ('KTN_INVOICING_DBPASSWORD') ON CONFLICT (configuration_name) DO NOTHING;
INSERT INTO configuration_secret (configuration_name) VALUES ('WEB_BOOKING_PAYMENT_GATEWAY_VIEW_PASSWORD') ON CONFLICT (configuration_name) DO NOTHING;
INSERT INTO configuration_secret (configuration_name) VALUES ('POAK') ON CONFLICT (configuration_name) DO NOTHING;
INSERT INTO configuration_secret (configuration_name) VALUES ('PMAK') ON CONFLICT (configuration_name) DO NOTHING;
INSERT INTO configuration_secret (configuration_name) VALUES ('WEX_USER_API_KEY') ON CONFLICT (configuration_name) DO NOTHING;
INSERT INTO configuration_secret (configuration_name) VALUES ('WEX_COMPANY_SECRET') ON CONFLICT (configuration_name) DO NOTHING;
INSERT INTO configuration_secret (configuration_name) VALUES ('GOOGLE_MAPS_KEY') ON CONFLICT (configuration_name) DO NOTHING;
-- The access codes of the front screen's two guarded tools; unset, both stay refused.
INSERT INTO configuration_secret (configuration_name) VALUES ('ACCOUNTS_UPDATE_PASSWORD') ON CONFLICT (configuration_name) DO NOTHING;
INSERT INTO configuration_secret (configuration_name) VALUES ('RIVAL_SCORING_ACCESS_CODE') ON CONFLICT (configuration_name) DO NOTHING;
-- The password that lets a booking of a client on stop go ahead.
INSERT INTO configuration_secret (configuration_name) VALUES ('BOOKING_ON_STOP_OVERRIDE_PASSWORD') ON CONFLICT (configuration_name) DO NOTHING;
-- The key the company's bank details are enciphered under, made by the server.
INSERT INTO configuration_secret (configuration_name) VALUES ('COMPANY_BANK_DETAILS_KEY') ON CONFLICT (configuration_name) DO NOTHING;
-- Charges print on an account client's agreement unless its account says otherwise.
INSERT INTO configuration (configuration_name, configuration_value) VALUES ('RENTAL_AGREEMENT_PRINT_CHARGES_ON_ACCOUNT', '3')
    ON CONFLICT (configuration_name) DO NOTHING;
-- The demonstration layouts of the booking documents (beside the program; ".fr3" ones on the server).
INSERT INTO configuration (configuration_name, configuration_value) VALUES ('REPORT_INTERNAL_ADDITIONAL_DRIVER', 'AdditionalDriverForm.rav')
    ON CONFLICT (configuration_name) DO NOTHING;
INSERT INTO configuration (configuration_name, configuration_value) VALUES ('REPORT_INTERNAL_CHANGEOVERS', 'VehiclesAndExtensions.rav')
    ON CONFLICT (configuration_name) DO NOTHING;
INSERT INTO configuration (configuration_name, configuration_value) VALUES ('REPORT_INTERNAL_QUOTE', 'QuoteDetails.rav')
    ON CONFLICT (configuration_name) DO NOTHING;
INSERT INTO configuration (configuration_name, configuration_value) VALUES ('REPORT_INTERNAL_GREENCARD', 'CCGreenCard.rav')
    ON CONFLICT (configuration_name) DO NOTHING;
INSERT INTO configuration (configuration_name, configuration_value) VALUES ('REPORT_INTERNAL_CHECK_SHEET', 'booking\checksheet.fr3')
    ON CONFLICT (configuration_name) DO NOTHING;
