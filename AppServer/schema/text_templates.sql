-- The stored e-mail templates: any number per template type (TEMPLATE_IDENTIFIER), each a
-- document (QTextDocument HTML, pictures embedded) whose "<% GROUP.TAG %>" tags take the
-- booking's values when the server composes the e-mail.
CREATE TABLE IF NOT EXISTS EMAIL_TEMPLATE (
    TEMPLATE_ID                 VARCHAR(38) NOT NULL PRIMARY KEY,
    TEMPLATE_IDENTIFIER         VARCHAR(50) NOT NULL,
    TEMPLATE_NAME               VARCHAR(100),
    TEMPLATE_TEXT_BLOB          BLOB
);

-- The texts of earlier versions: a name and a text with {{Column}} tags. The server carries
-- each row over into EMAIL_TEMPLATE once, as a template of the type it names.
CREATE TABLE IF NOT EXISTS TEXT_TEMPLATE (
    TEXT_TEMPLATE_NAME          VARCHAR(50) NOT NULL PRIMARY KEY,
    TEXT_TEMPLATE_TEXT          TEXT
);

-- The quote e-mail of a booking, and the answers to a web booking.
INSERT INTO TEXT_TEMPLATE (TEXT_TEMPLATE_NAME, TEXT_TEMPLATE_TEXT) VALUES ('GENERAL_BOOKING_SUBJECT',
    'Your vehicle hire quote {{Booking No}}') ON CONFLICT DO NOTHING;
INSERT INTO TEXT_TEMPLATE (TEXT_TEMPLATE_NAME, TEXT_TEMPLATE_TEXT) VALUES ('GENERAL_BOOKING',
    'Dear {{Title}} {{Name2}} {{Name}},

Thank you for your enquiry. Your quote {{Booking No}} for a group {{Required Group}} vehicle
from {{Required CO Date}} {{Required CO Time}} to {{Required CI Date}} {{Required CI Time}} comes to {{Gross Total}}.

{{Site Name}}, telephone {{Telephone No}}') ON CONFLICT DO NOTHING;
INSERT INTO TEXT_TEMPLATE (TEXT_TEMPLATE_NAME, TEXT_TEMPLATE_TEXT) VALUES ('ACCEPT_WEB_BOOKING_SUBJECT',
    'Your booking {{Booking No}} is confirmed') ON CONFLICT DO NOTHING;
INSERT INTO TEXT_TEMPLATE (TEXT_TEMPLATE_NAME, TEXT_TEMPLATE_TEXT) VALUES ('ACCEPT_WEB_BOOKING',
    'Dear {{Title}} {{Name2}} {{Name}},

We are pleased to confirm booking {{Booking No}} from {{Required CO Date}} {{Required CO Time}} to {{Required CI Date}} {{Required CI Time}}.

{{Site Name}}, telephone {{Telephone No}}') ON CONFLICT DO NOTHING;
INSERT INTO TEXT_TEMPLATE (TEXT_TEMPLATE_NAME, TEXT_TEMPLATE_TEXT) VALUES ('REJECT_WEB_BOOKING_SUBJECT',
    'Your booking request {{Booking No}}') ON CONFLICT DO NOTHING;
INSERT INTO TEXT_TEMPLATE (TEXT_TEMPLATE_NAME, TEXT_TEMPLATE_TEXT) VALUES ('REJECT_WEB_BOOKING',
    'Dear {{Title}} {{Name2}} {{Name}},

We are sorry that we cannot take booking request {{Booking No}} for the dates asked.

{{Site Name}}, telephone {{Telephone No}}') ON CONFLICT DO NOTHING;

-- The senders of those e-mails when the signed-in site gives none.
INSERT INTO configuration (configuration_name, configuration_value) VALUES ('EMAIL_DEFAULT_FROM_EMAIL_ADDRESS',
    'bookings@quorvel-hire.example') ON CONFLICT DO NOTHING;
INSERT INTO configuration (configuration_name, configuration_value) VALUES ('EMAIL_WEB_BOOKINGS_FROM_EMAIL_ADDRESS',
    'web@quorvel-hire.example') ON CONFLICT DO NOTHING;
