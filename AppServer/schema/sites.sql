-- The hire company's branches (sites) and which sites a site manages.
CREATE TABLE IF NOT EXISTS "Site Details" (
    "Site ID"                    VARCHAR(20) NOT NULL PRIMARY KEY,
    "Site Name"                  VARCHAR(100),
    CRes                         INTEGER,
    "Virtual"                    INTEGER,
    ARCHIVED                     INTEGER,
    EXCESS_REIMBURSEMENT_ENABLED INTEGER,
    BROKER_SCHEME_ID             VARCHAR(50),
    ADDRESS1                     VARCHAR(100),
    TOWN                         VARCHAR(60),
    POSTCODE                     VARCHAR(12),
    TELEPHONE                    VARCHAR(30)
);

CREATE TABLE IF NOT EXISTS SITE_MANAGE (
    SITE_MANAGE_ID  VARCHAR(38) NOT NULL PRIMARY KEY,
    UPDATEDAT       DATETIME,
    SITE_ID         VARCHAR(20) NOT NULL,
    MANAGED_SITE_ID VARCHAR(20) NOT NULL
);

INSERT INTO "Site Details" ("Site ID", "Site Name", CRes, "Virtual", ARCHIVED, EXCESS_REIMBURSEMENT_ENABLED, BROKER_SCHEME_ID, ADDRESS1, TOWN, POSTCODE, TELEPHONE)
    VALUES ('HQ', 'Head Office', -1, 0, 0, 0, '', '1 Station Road', 'Northam', 'NR1 1AA', '01632 960001')
    ON CONFLICT ("Site ID") DO NOTHING;
INSERT INTO "Site Details" ("Site ID", "Site Name", CRes, "Virtual", ARCHIVED, EXCESS_REIMBURSEMENT_ENABLED, BROKER_SCHEME_ID, ADDRESS1, TOWN, POSTCODE, TELEPHONE)
    VALUES ('NTH', 'Northam Branch', 0, 0, 0, -1, '', '12 Mill Lane', 'Northam', 'NR2 4BB', '01632 960002')
    ON CONFLICT ("Site ID") DO NOTHING;
INSERT INTO "Site Details" ("Site ID", "Site Name", CRes, "Virtual", ARCHIVED, EXCESS_REIMBURSEMENT_ENABLED, BROKER_SCHEME_ID, ADDRESS1, TOWN, POSTCODE, TELEPHONE)
    VALUES ('STH', 'Southby Branch', 0, 0, 0, 0, '', '3 Quay Street', 'Southby', 'SB3 7CC', '01632 960003')
    ON CONFLICT ("Site ID") DO NOTHING;
INSERT INTO "Site Details" ("Site ID", "Site Name", CRes, "Virtual", ARCHIVED, EXCESS_REIMBURSEMENT_ENABLED, BROKER_SCHEME_ID, ADDRESS1, TOWN, POSTCODE, TELEPHONE)
    VALUES ('WEB', 'Web Bookings', 0, -1, 0, 0, '', '', '', '', '')
    ON CONFLICT ("Site ID") DO NOTHING;
INSERT INTO "Site Details" ("Site ID", "Site Name", CRes, "Virtual", ARCHIVED, EXCESS_REIMBURSEMENT_ENABLED, BROKER_SCHEME_ID, ADDRESS1, TOWN, POSTCODE, TELEPHONE)
    VALUES ('OLD', 'Eastgate (closed)', 0, 0, -1, 0, '', '', 'Eastgate', '', '')
    ON CONFLICT ("Site ID") DO NOTHING;

INSERT INTO SITE_MANAGE (SITE_MANAGE_ID, UPDATEDAT, SITE_ID, MANAGED_SITE_ID)
    VALUES ('b9d1c6a2-5f3e-4c1a-9e0b-000000000001', 46000, 'HQ', 'NTH') ON CONFLICT (SITE_MANAGE_ID) DO NOTHING;
INSERT INTO SITE_MANAGE (SITE_MANAGE_ID, UPDATEDAT, SITE_ID, MANAGED_SITE_ID)
    VALUES ('b9d1c6a2-5f3e-4c1a-9e0b-000000000002', 46000, 'HQ', 'STH') ON CONFLICT (SITE_MANAGE_ID) DO NOTHING;
