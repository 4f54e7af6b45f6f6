-- The booking list's searchable rows: one per booking vehicle row, with the booking's, client's
-- and vehicle's columns the list shows and searches, the additional drivers' names and post
-- codes joined by blanks, and the row's next action for the daily diary (its day, time, kind
-- and site). Rebuilt by "srvBookingListDailyDiary" / "UPDATEBOOKLIST".
CREATE TABLE IF NOT EXISTS BOOKLIST_DAILYDIARY (
    "BookVehicleID"                 VARCHAR(10) NOT NULL PRIMARY KEY,
    "BookingNo"                     VARCHAR(10) NOT NULL,
    "Status"                        VARCHAR(15),
    "Rental No"                     VARCHAR(10),
    "Order Ref"                     VARCHAR(50),
    "RegistrationNo"                VARCHAR(20),
    CURRENT_REG_NO                  VARCHAR(20),
    "FleetID"                       VARCHAR(20),
    "PUDate"                        DATETIME,
    "PUTime"                        VARCHAR(8),
    "PUSite"                        VARCHAR(20),
    "ReturnDate"                    DATETIME,
    "ReturnTime"                    VARCHAR(8),
    "ReturnSite"                    VARCHAR(20),
    "Name"                          VARCHAR(60),
    "Client No"                     VARCHAR(10),
    "Account No"                    VARCHAR(10),
    "Contact Post Code"             VARCHAR(15),
    "Required Group"                VARCHAR(20),
    SUPPLIED_GROUP                  VARCHAR(20),
    "AddDriverNames"                VARCHAR(1000),
    "AddDriverPostCodes"            VARCHAR(1000),
    BOOKED_BY                       VARCHAR(28),
    BOOKED_ON                       DATETIME,
    "CResAssignStatus"              VARCHAR(1),
    EP_STATUS                       VARCHAR(10),
    "PR Current Mileage"            INTEGER,
    "CI Mileage"                    INTEGER,
    RENTAL_TOTAL                    CURRENCY,
    SUB_TOTAL                       CURRENCY,
    "Current Date"                  DATETIME,
    "Current Time"                  VARCHAR(8),
    CURRENTACTION                   VARCHAR(8),
    "Current Site"                  VARCHAR(20),
    "Current DELCOL Address"        VARCHAR(1000),
    "CResBooking"                   SMALLINT,
    job_exists                      SMALLINT,
    locked                          SMALLINT,
    outstanding_balance             CURRENCY,
    delivery_postcode               VARCHAR(50),
    collection_postcode             VARCHAR(50)
);
CREATE INDEX IF NOT EXISTS booklist_dailydiary_booking ON BOOKLIST_DAILYDIARY ("BookingNo");
CREATE INDEX IF NOT EXISTS booklist_dailydiary_current ON BOOKLIST_DAILYDIARY ("Current Site", "Current Date");
