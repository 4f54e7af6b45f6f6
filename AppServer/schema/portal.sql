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
