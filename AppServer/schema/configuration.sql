-- The installation's settings shared by every client: one row per key.
CREATE TABLE IF NOT EXISTS configuration (
    configuration_name  VARCHAR(200) NOT NULL PRIMARY KEY,
    configuration_value TEXT
);

INSERT INTO configuration (configuration_name, configuration_value) VALUES ('DISPLAY_QUICK_START_ON_STARTUP', 'False')
    ON CONFLICT (configuration_name) DO NOTHING;
INSERT INTO configuration (configuration_name, configuration_value) VALUES ('REMOTE_SUPPORT_APPLICATION_FILENAME', 'QuorvelQS.exe')
    ON CONFLICT (configuration_name) DO NOTHING;
INSERT INTO configuration (configuration_name, configuration_value) VALUES ('FOD_EDI_ENABLED', 'False')
    ON CONFLICT (configuration_name) DO NOTHING;
