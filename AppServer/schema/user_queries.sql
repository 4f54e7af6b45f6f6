-- The users' own stored queries ("Custom Data Export"): the list window saves them through the
-- resolver; the server runs their text read-only. A leading "@:client_id" or "@:vehicle_id"
-- offers the query on the client or vehicle window; "@VIEWER=PIVOT" shows it in the pivot cube.
CREATE TABLE IF NOT EXISTS user_defined_queries (
    USER_DEFINED_QUERY_ID       VARCHAR(38) NOT NULL PRIMARY KEY,
    QUERY_NAME                  VARCHAR(100) NOT NULL,
    QUERY_DESCRIPTION           VARCHAR(250),
    QUERY_TEXT                  TEXT,
    Category                    VARCHAR(50)
);

-- The pivot arrangements a user kept for a query, one per name (a multi-stream of one part).
CREATE TABLE IF NOT EXISTS user_query_pivot_configurations (
    QUERY_NAME                  VARCHAR(100) NOT NULL,
    CONFIGURATION_NAME          VARCHAR(100) NOT NULL,
    CONFIGURATION               BLOB,
    PRIMARY KEY (QUERY_NAME, CONFIGURATION_NAME)
);

-- The demonstration company's pivot: its fleet by site and group.
INSERT INTO user_defined_queries (USER_DEFINED_QUERY_ID, QUERY_NAME, QUERY_DESCRIPTION, QUERY_TEXT, Category)
    VALUES ('{6F1D2C3B-5A4E-4B7C-9D8E-0F1A2B3C4D5E}', 'Fleet by site and group',
    'The vehicles of each site, group by group, in the pivot cube',
    'SELECT "Current Site" AS "Site", "Group", "Make", "Model", "Registration No" FROM "Vehicle" /* @VIEWER=PIVOT */',
    'Fleet') ON CONFLICT DO NOTHING;
