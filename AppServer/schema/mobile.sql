-- The online portal's mobile jobs as its stand-in keeps them: the job types it offers an entity
-- kind at a stage (a type offered only as another's linked job has the stage LINKED), and the
-- jobs created for an entity (PENDING until a device takes them, then IN_PROGRESS, DONE).
CREATE TABLE IF NOT EXISTS portal_mobile_job_types (
    job_type                  VARCHAR(40) NOT NULL PRIMARY KEY,
    job_name                  VARCHAR(100) NOT NULL,
    entity_type               VARCHAR(10) NOT NULL,
    stage                     VARCHAR(20),
    rent_agreement            SMALLINT NOT NULL,
    assignable_to_guest       SMALLINT NOT NULL,
    expected_duration_minutes INTEGER NOT NULL,
    linked_job_type           VARCHAR(40),
    display_order             INTEGER NOT NULL
);

CREATE TABLE IF NOT EXISTS portal_mobile_jobs (
    job_id                    VARCHAR(38) NOT NULL PRIMARY KEY,
    company_id                VARCHAR(100) NOT NULL,
    entity_type               VARCHAR(10) NOT NULL,
    entity_id                 VARCHAR(150) NOT NULL,
    job_type                  VARCHAR(40) NOT NULL,
    job_name                  VARCHAR(100) NOT NULL,
    assigned_user_id          VARCHAR(100),
    assigned_email            VARCHAR(100),
    due                       VARCHAR(30),
    expected_duration_minutes INTEGER,
    scheme_id                 VARCHAR(38),
    linked_job_id             VARCHAR(38),
    status                    VARCHAR(20) NOT NULL,
    created_at                VARCHAR(30) NOT NULL
);

-- Mobile job types of the demonstration company.
INSERT INTO portal_mobile_job_types (job_type, job_name, entity_type, stage, rent_agreement, assignable_to_guest, expected_duration_minutes, linked_job_type, display_order)
    VALUES ('CHECK_OUT_INSPECTION', 'Check Out Inspection', 'BOOKING', 'CHECK_OUT', 0, 0, 30, 'RENT_AGREEMENT', 1) ON CONFLICT (job_type) DO NOTHING;
INSERT INTO portal_mobile_job_types (job_type, job_name, entity_type, stage, rent_agreement, assignable_to_guest, expected_duration_minutes, linked_job_type, display_order)
    VALUES ('CHECK_OUT_HANDOVER', 'Handover with Agreement', 'BOOKING', 'CHECK_OUT', -1, -1, 45, NULL, 2) ON CONFLICT (job_type) DO NOTHING;
INSERT INTO portal_mobile_job_types (job_type, job_name, entity_type, stage, rent_agreement, assignable_to_guest, expected_duration_minutes, linked_job_type, display_order)
    VALUES ('RENT_AGREEMENT', 'Rental Agreement Signing', 'BOOKING', 'LINKED', 0, -1, 15, NULL, 3) ON CONFLICT (job_type) DO NOTHING;
INSERT INTO portal_mobile_job_types (job_type, job_name, entity_type, stage, rent_agreement, assignable_to_guest, expected_duration_minutes, linked_job_type, display_order)
    VALUES ('CHECK_IN_INSPECTION', 'Check In Inspection', 'BOOKING', 'CHECK_IN', 0, 0, 30, NULL, 4) ON CONFLICT (job_type) DO NOTHING;
INSERT INTO portal_mobile_job_types (job_type, job_name, entity_type, stage, rent_agreement, assignable_to_guest, expected_duration_minutes, linked_job_type, display_order)
    VALUES ('EXTENSION_SIGNATURE', 'Extension Signature', 'BOOKING', 'EXTENSION', 0, -1, 10, NULL, 5) ON CONFLICT (job_type) DO NOTHING;
INSERT INTO portal_mobile_job_types (job_type, job_name, entity_type, stage, rent_agreement, assignable_to_guest, expected_duration_minutes, linked_job_type, display_order)
    VALUES ('VEHICLE_CHANGEOVER', 'Vehicle Changeover', 'BOOKING', 'CHANGEOVER', 0, 0, 60, NULL, 6) ON CONFLICT (job_type) DO NOTHING;
INSERT INTO portal_mobile_job_types (job_type, job_name, entity_type, stage, rent_agreement, assignable_to_guest, expected_duration_minutes, linked_job_type, display_order)
    VALUES ('VEHICLE_INSPECTION', 'Vehicle Inspection', 'VEHICLE', NULL, 0, 0, 30, NULL, 7) ON CONFLICT (job_type) DO NOTHING;

-- The properties each mobile inspection recorded, as the portal keeps them; the desktop client
-- compares a hire's check-out and check-in inspections through the portal's "changes".
CREATE TABLE IF NOT EXISTS portal_mobile_inspection_values (
    company_id                VARCHAR(100) NOT NULL,
    inspection_id             VARCHAR(100) NOT NULL,
    property_id               VARCHAR(100) NOT NULL,
    description               VARCHAR(255) NOT NULL,
    visible                   SMALLINT NOT NULL,
    property_value            VARCHAR(255),
    display_order             INTEGER NOT NULL,
    PRIMARY KEY (company_id, inspection_id, property_id)
);

-- DB1004 went out and came back with a mobile inspection: the fuel, the nearside wing and the
-- spare wheel changed on the way.
INSERT INTO portal_mobile_inspection_values (company_id, inspection_id, property_id, description, visible, property_value, display_order)
    VALUES ('QVDEMO-COMPANY-0001', 'INSP-DB1004-OUT', 'FUEL', 'Fuel level', -1, 'Full', 1) ON CONFLICT DO NOTHING;
INSERT INTO portal_mobile_inspection_values (company_id, inspection_id, property_id, description, visible, property_value, display_order)
    VALUES ('QVDEMO-COMPANY-0001', 'INSP-DB1004-OUT', 'NS_WING', 'Nearside front wing', -1, 'No damage', 2) ON CONFLICT DO NOTHING;
INSERT INTO portal_mobile_inspection_values (company_id, inspection_id, property_id, description, visible, property_value, display_order)
    VALUES ('QVDEMO-COMPANY-0001', 'INSP-DB1004-OUT', 'SPARE_WHEEL', 'Spare wheel', -1, 'Present', 3) ON CONFLICT DO NOTHING;
INSERT INTO portal_mobile_inspection_values (company_id, inspection_id, property_id, description, visible, property_value, display_order)
    VALUES ('QVDEMO-COMPANY-0001', 'INSP-DB1004-OUT', 'TYRES', 'Tyres', -1, 'Good', 4) ON CONFLICT DO NOTHING;
INSERT INTO portal_mobile_inspection_values (company_id, inspection_id, property_id, description, visible, property_value, display_order)
    VALUES ('QVDEMO-COMPANY-0001', 'INSP-DB1004-IN', 'FUEL', 'Fuel level', -1, '3/4', 1) ON CONFLICT DO NOTHING;
INSERT INTO portal_mobile_inspection_values (company_id, inspection_id, property_id, description, visible, property_value, display_order)
    VALUES ('QVDEMO-COMPANY-0001', 'INSP-DB1004-IN', 'NS_WING', 'Nearside front wing', -1, 'Scratched', 2) ON CONFLICT DO NOTHING;
INSERT INTO portal_mobile_inspection_values (company_id, inspection_id, property_id, description, visible, property_value, display_order)
    VALUES ('QVDEMO-COMPANY-0001', 'INSP-DB1004-IN', 'SPARE_WHEEL', 'Spare wheel', -1, 'Missing', 3) ON CONFLICT DO NOTHING;
INSERT INTO portal_mobile_inspection_values (company_id, inspection_id, property_id, description, visible, property_value, display_order)
    VALUES ('QVDEMO-COMPANY-0001', 'INSP-DB1004-IN', 'TYRES', 'Tyres', -1, 'Good', 4) ON CONFLICT DO NOTHING;

-- The tracking devices the portal knows of each vehicle, by the registration without blanks.
CREATE TABLE IF NOT EXISTS portal_vehicle_trackers (
    company_id                VARCHAR(100) NOT NULL,
    registration              VARCHAR(20) NOT NULL,
    tracker_id                VARCHAR(40) NOT NULL,
    tracker_name              VARCHAR(100),
    last_ping                 VARCHAR(30),
    last_position             VARCHAR(255),
    odometer                  INTEGER,
    distance_away             VARCHAR(100),
    PRIMARY KEY (company_id, registration, tracker_id)
);

-- DM24 ABC carries a fitted tracker and a plug-in one; DM24 XYZ one whose name was never set.
INSERT INTO portal_vehicle_trackers (company_id, registration, tracker_id, tracker_name, last_ping, last_position, odometer, distance_away)
    VALUES ('QVDEMO-COMPANY-0001', 'DM24ABC', 'TRK-1001', 'Fitted unit', '2026-12-18T16:45:10Z', '12 Market Street, Harbury', 12140, '0.4 miles from site') ON CONFLICT DO NOTHING;
INSERT INTO portal_vehicle_trackers (company_id, registration, tracker_id, tracker_name, last_ping, last_position, odometer, distance_away)
    VALUES ('QVDEMO-COMPANY-0001', 'DM24ABC', 'TRK-1002', 'OBD plug-in', '2026-12-18T16:40:02Z', '12 Market Street, Harbury', 12139, '0.4 miles from site') ON CONFLICT DO NOTHING;
INSERT INTO portal_vehicle_trackers (company_id, registration, tracker_id, tracker_name, last_ping, last_position, odometer, distance_away)
    VALUES ('QVDEMO-COMPANY-0001', 'DM24XYZ', 'TRK-2001', 'null', NULL, 'Northam depot yard', 30512, 'At site') ON CONFLICT DO NOTHING;
