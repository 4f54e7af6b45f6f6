-- The insurance questions asked of drivers and bookings, and the answers given. Types: 1 the
-- six standard questions (fixed keys), 2 the insurance scheme's per driver, 3 the scheme's per
-- booking, 4 the hire company's own. Answers: 0 not answered, 1 yes, 2 no.
CREATE TABLE IF NOT EXISTS INSURANCE_QUESTIONS (
    INSURANCE_QUESTIONS_PKEY VARCHAR(38) NOT NULL PRIMARY KEY,
    QUESTION_TYPE            INTEGER NOT NULL DEFAULT 0,
    question_title           VARCHAR(60),
    QUESTION                 VARCHAR(500),
    QUESTION_SUCCESS_ANSWER  INTEGER NOT NULL DEFAULT 1,
    QUESTION_IS_ACTIVE       SMALLINT NOT NULL DEFAULT -1
);

-- One answer per question, booking and driver; CLIENT_NO is empty for the booking's own questions.
CREATE TABLE IF NOT EXISTS INSURANCE_QUESTION_ANSWERS (
    INSURANCE_QUESTION_ANSWER_PKEY VARCHAR(38) NOT NULL PRIMARY KEY,
    UPDATEDAT                      DATETIME,
    QUESTION_PKEY                  VARCHAR(38) NOT NULL,
    BOOKING_NO                     VARCHAR(10),
    CLIENT_NO                      VARCHAR(10),
    ANSWER                         INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS insurance_answers_booking ON INSURANCE_QUESTION_ANSWERS (BOOKING_NO, CLIENT_NO);
CREATE INDEX IF NOT EXISTS insurance_answers_client ON INSURANCE_QUESTION_ANSWERS (CLIENT_NO, UPDATEDAT);

INSERT INTO INSURANCE_QUESTIONS (INSURANCE_QUESTIONS_PKEY, QUESTION_TYPE, question_title, QUESTION, QUESTION_SUCCESS_ANSWER, QUESTION_IS_ACTIVE)
    VALUES ('00000000-0000-0000-0000-000000000001', 1, 'Physical/Mental Defects', 'Do you suffer from any physical or mental defect or infirmity, diabetes, epilepsy or a heart condition?', 2, -1) ON CONFLICT (INSURANCE_QUESTIONS_PKEY) DO NOTHING;
INSERT INTO INSURANCE_QUESTIONS (INSURANCE_QUESTIONS_PKEY, QUESTION_TYPE, question_title, QUESTION, QUESTION_SUCCESS_ANSWER, QUESTION_IS_ACTIVE)
    VALUES ('00000000-0000-0000-0000-000000000002', 1, 'Previous Convictions', 'Have you been convicted of any motoring offence in the last five years, or is a prosecution pending?', 2, -1) ON CONFLICT (INSURANCE_QUESTIONS_PKEY) DO NOTHING;
INSERT INTO INSURANCE_QUESTIONS (INSURANCE_QUESTIONS_PKEY, QUESTION_TYPE, question_title, QUESTION, QUESTION_SUCCESS_ANSWER, QUESTION_IS_ACTIVE)
    VALUES ('00000000-0000-0000-0000-000000000003', 1, 'Proposals Declined', 'Has any insurer ever declined a proposal, refused to renew or imposed special terms on your motor insurance?', 2, -1) ON CONFLICT (INSURANCE_QUESTIONS_PKEY) DO NOTHING;
INSERT INTO INSURANCE_QUESTIONS (INSURANCE_QUESTIONS_PKEY, QUESTION_TYPE, question_title, QUESTION, QUESTION_SUCCESS_ANSWER, QUESTION_IS_ACTIVE)
    VALUES ('00000000-0000-0000-0000-000000000004', 1, 'Accidents/Claims', 'Have you been involved in any motoring accident or made any claim in the last five years?', 2, -1) ON CONFLICT (INSURANCE_QUESTIONS_PKEY) DO NOTHING;
INSERT INTO INSURANCE_QUESTIONS (INSURANCE_QUESTIONS_PKEY, QUESTION_TYPE, question_title, QUESTION, QUESTION_SUCCESS_ANSWER, QUESTION_IS_ACTIVE)
    VALUES ('00000000-0000-0000-0000-000000000005', 1, 'Question 5', 'Have you held a full driving licence for less than two years?', 2, -1) ON CONFLICT (INSURANCE_QUESTIONS_PKEY) DO NOTHING;
INSERT INTO INSURANCE_QUESTIONS (INSURANCE_QUESTIONS_PKEY, QUESTION_TYPE, question_title, QUESTION, QUESTION_SUCCESS_ANSWER, QUESTION_IS_ACTIVE)
    VALUES ('00000000-0000-0000-0000-000000000006', 1, 'Question 6', 'Will the vehicle be driven outside the United Kingdom?', 2, -1) ON CONFLICT (INSURANCE_QUESTIONS_PKEY) DO NOTHING;
INSERT INTO INSURANCE_QUESTIONS (INSURANCE_QUESTIONS_PKEY, QUESTION_TYPE, question_title, QUESTION, QUESTION_SUCCESS_ANSWER, QUESTION_IS_ACTIVE)
    VALUES ('3f0c8a52-6e1b-4d7a-9b2e-5c4d1a7e8f01', 4, 'Towing', 'Will the vehicle be used for towing a trailer or caravan?', 2, -1) ON CONFLICT (INSURANCE_QUESTIONS_PKEY) DO NOTHING;
-- The insurance scheme's own demonstration questions: one per driver, one per booking.
INSERT INTO INSURANCE_QUESTIONS (INSURANCE_QUESTIONS_PKEY, QUESTION_TYPE, question_title, QUESTION, QUESTION_SUCCESS_ANSWER, QUESTION_IS_ACTIVE)
    VALUES ('8d2f6b10-4c3e-4f5a-9e21-7a6b5c4d3e21', 2, 'Disqualification', 'Have you been disqualified from driving in the last five years?', 2, -1) ON CONFLICT (INSURANCE_QUESTIONS_PKEY) DO NOTHING;
INSERT INTO INSURANCE_QUESTIONS (INSURANCE_QUESTIONS_PKEY, QUESTION_TYPE, question_title, QUESTION, QUESTION_SUCCESS_ANSWER, QUESTION_IS_ACTIVE)
    VALUES ('8d2f6b10-4c3e-4f5a-9e21-7a6b5c4d3e31', 3, 'Hire or reward', 'Will the vehicle carry goods or passengers for hire or reward?', 2, -1) ON CONFLICT (INSURANCE_QUESTIONS_PKEY) DO NOTHING;
