-- The vehicle catalogue: makes and models with their details, and stored pictures (JPEG with
-- a thumbnail) attached to another record by its key and kind ("MODEL" for a make and model).
-- Current makes and models have a GUID key of 36 or 38 characters; other keys are old rows.
CREATE TABLE IF NOT EXISTS "Make and Model" (
    "MakeModel No"       VARCHAR(38) NOT NULL PRIMARY KEY,
    UPDATEDAT            DATETIME,
    UPDATEDSITEID        VARCHAR(20),
    "Make"               VARCHAR(50) NOT NULL,
    "Model"              VARCHAR(50) NOT NULL,
    OL_Required          SMALLINT,
    ABICODE              INTEGER,
    REVISION             VARCHAR(38),
    BODY_STYLE           VARCHAR(28),
    TRANSMISSION         VARCHAR(15),
    ENGINE_SIZE          SMALLINT,
    NUMBER_OF_DOORS      SMALLINT,
    DRIVE_TYPE           VARCHAR(5),
    CATEGORY_DESCRIPTION VARCHAR(40),
    FUEL_TYPE            VARCHAR(20),
    ARCHIVED             INTEGER
);

CREATE TABLE IF NOT EXISTS IMAGES (
    IMAGE_ID          VARCHAR(38) NOT NULL PRIMARY KEY,
    RELATED_ITEM_ID   VARCHAR(38) NOT NULL,
    RELATED_ITEM_TYPE VARCHAR(20) NOT NULL,
    IMAGE             BLOB,
    IMAGE_THUMBNAIL   BLOB
);

CREATE INDEX IF NOT EXISTS IMAGES_RELATED_ITEM ON IMAGES (RELATED_ITEM_ID, RELATED_ITEM_TYPE);

INSERT INTO "Make and Model" ("MakeModel No", "Make", "Model", OL_Required, BODY_STYLE, TRANSMISSION, ENGINE_SIZE, NUMBER_OF_DOORS, DRIVE_TYPE, CATEGORY_DESCRIPTION, FUEL_TYPE, ARCHIVED)
    VALUES ('c47a0000-0000-4000-8000-000000000001', 'Corvan', 'Hatch 1.2', 0, 'HATCHBACK', 'MANUAL', 1200, 5, 'FWD', 'SMALL CAR', 'PETROL', 0) ON CONFLICT ("MakeModel No") DO NOTHING;
INSERT INTO "Make and Model" ("MakeModel No", "Make", "Model", OL_Required, BODY_STYLE, TRANSMISSION, ENGINE_SIZE, NUMBER_OF_DOORS, DRIVE_TYPE, CATEGORY_DESCRIPTION, FUEL_TYPE, ARCHIVED)
    VALUES ('c47a0000-0000-4000-8000-000000000002', 'Corvan', 'Estate 1.6', 0, 'ESTATE', 'AUTO', 1600, 5, 'FWD', 'FAMILY CAR', 'DIESEL', 0) ON CONFLICT ("MakeModel No") DO NOTHING;
INSERT INTO "Make and Model" ("MakeModel No", "Make", "Model", OL_Required, BODY_STYLE, TRANSMISSION, ENGINE_SIZE, NUMBER_OF_DOORS, DRIVE_TYPE, CATEGORY_DESCRIPTION, FUEL_TYPE, ARCHIVED)
    VALUES ('c47a0000-0000-4000-8000-000000000003', 'Tallis', 'Transit LWB', -1, 'PANEL VAN', 'MANUAL', 2200, 4, 'RWD', 'LARGE VAN', 'DIESEL', 0) ON CONFLICT ("MakeModel No") DO NOTHING;
