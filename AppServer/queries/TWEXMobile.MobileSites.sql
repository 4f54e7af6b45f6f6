select sd."Site ID" from "Site Details" sd where sd.mobile_enabled = -1
