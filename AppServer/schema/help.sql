-- The help site's page for each screen that has one: the address is appended to the help
-- base address after "?".
CREATE TABLE IF NOT EXISTS help_system (
    component_name VARCHAR(100) NOT NULL PRIMARY KEY,
    address        VARCHAR(255) NOT NULL
);
