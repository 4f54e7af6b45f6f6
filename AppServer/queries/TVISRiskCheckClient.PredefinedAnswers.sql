-- resolve_table: Additional Driver
-- resolve_keys: AddDrv No
-- dev_completed: -1
-- An additional driver's row on the booking, which carries the driver's one-letter answers.
select a."AddDrv No", a.UPDATEDAT, a."Booking No", a."Client No", a."Physical/Mental Defects", a."Previous Convictions", a."Proposals Declined", a."Accidents/Claims", a."Question 5", a."Question 6", a."MedicalConditionID" from "Additional Driver" a where a."Booking No" = :BookingNo and a."Client No" = :ClientNo
