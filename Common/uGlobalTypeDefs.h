#pragma once

// Enumerations shared across the program; the member order is stored and compared.
enum TDisplayDBDataFieldSourceType { fstNone, fstBookVehicle, fstAttribute, fstVehicle };
enum TComboBoxType { cbtUnknown, cbtMultiSelect, cbtFixedList, cbtEditFixedList };
enum TInsuranceQuestionType { iqtUnknown, iqtQuorvel, iqtVISDriver, iqtVISBooking, iqtUser };
