-- What the portal's user service stand-in keeps of each user besides the salted password
-- hash of portal_users (core.sql): the portal key, role, home site, contact details, flags and
-- privileges (comma-separated). Server tables: client statements cannot reach them.
CREATE TABLE IF NOT EXISTS portal_user_profiles (
    user_name          VARCHAR(100) NOT NULL PRIMARY KEY,
    user_id            VARCHAR(38) NOT NULL UNIQUE,
    role_id            VARCHAR(38),
    site_id            VARCHAR(20),
    email              VARCHAR(100),
    contact_phone      VARCHAR(30),
    mobile_user        BOOLEAN NOT NULL,
    restrict_home_site BOOLEAN NOT NULL,
    privileges         TEXT
);

-- The clients of each hire company that the online portal lets see the vehicle they have on
-- hire, invited from the client windows ("createUser" of the portal group).
CREATE TABLE IF NOT EXISTS portal_client_users (
    company_id       VARCHAR(50) NOT NULL,
    email_address    VARCHAR(100) NOT NULL,
    client_id        VARCHAR(100) NOT NULL,
    contact_phone_no VARCHAR(30),
    first_name       VARCHAR(50) NOT NULL,
    last_name        VARCHAR(50) NOT NULL,
    PRIMARY KEY (company_id, email_address)
);

-- The broker network's tariff schemes, by the key a broker booking carries (KTN_SCHEME_PKEY),
-- as the portal names them to the booking window.
CREATE TABLE IF NOT EXISTS portal_broker_schemes (
    scheme_key VARCHAR(38) NOT NULL PRIMARY KEY,
    name       VARCHAR(100) NOT NULL
);
INSERT INTO portal_broker_schemes (scheme_key, name) VALUES ('sch-north', 'Northern Network Scheme') ON CONFLICT (scheme_key) DO NOTHING;
